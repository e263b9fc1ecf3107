/*
 * Keeps pages in fixed slots, with a map from page id to slot and a circular list through the
 * slots in order of use. Slot 0 is the list's head and holds no page: its older link is the newest
 * slot, its newer link the oldest. A hit or a store moves the slot to the newest end, and a full
 * cache takes the slot at the oldest end.
 */
#include "catalogue/page_cache.h"

namespace taplog {

namespace {

uint64_t IdOf(uint32_t file, uint32_t page) { return (uint64_t(file) << 32) | page; }

void Unlink(PageCache& cache, uint32_t s) {
  PageCache::Slot& slot = cache.slots[s];
  cache.slots[slot.newer].older = slot.older;
  cache.slots[slot.older].newer = slot.newer;
}

// Puts slot s at the newest end of the list (head.older is the newest).
void LinkNewest(PageCache& cache, uint32_t s) {
  PageCache::Slot& head = cache.slots[0];
  PageCache::Slot& slot = cache.slots[s];
  slot.newer = 0;
  slot.older = head.older;
  cache.slots[head.older].newer = s;
  head.older = s;
}

void Drop(PageCache& cache, uint32_t s) {
  Unlink(cache, s);
  cache.where.erase(cache.slots[s].id);
  cache.slots[s].used = false;
  // Reuse the slot at once: put it at the oldest end as an empty slot.
  PageCache::Slot& head = cache.slots[0];
  PageCache::Slot& slot = cache.slots[s];
  slot.older = 0;
  slot.newer = head.newer;
  cache.slots[head.newer].older = s;
  head.newer = s;
}

}  // namespace

void ResetPageCache(PageCache& cache, size_t capacity) {
  if (capacity < 8) capacity = 8;
  cache.capacity = capacity;
  cache.bytes.assign((capacity + 1) * kCachePageSize, 0);
  cache.slots.assign(capacity + 1, PageCache::Slot{});
  cache.where.clear();
  cache.where.reserve(capacity);
  cache.freeSlots = 0;
}

bool CachedPage(PageCache& cache, uint32_t file, uint32_t page, uint8_t* out) {
  auto it = cache.where.find(IdOf(file, page));
  if (it == cache.where.end()) return false;
  uint32_t s = it->second;
  std::memcpy(out, &cache.bytes[size_t(s) * kCachePageSize], kCachePageSize);
  Unlink(cache, s);
  LinkNewest(cache, s);
  return true;
}

void StorePage(PageCache& cache, uint32_t file, uint32_t page, const uint8_t* data) {
  if (cache.slots.empty()) ResetPageCache(cache, cache.capacity);
  uint64_t id = IdOf(file, page);
  uint32_t s;
  auto it = cache.where.find(id);
  if (it != cache.where.end()) {
    s = it->second;
    Unlink(cache, s);
  } else if (cache.freeSlots < cache.capacity) {
    // freeSlots counts the slots handed out so far: at 3, the next new page gets slot 4. Dropped
    // slots wait in the list until this count reaches the capacity.
    s = ++cache.freeSlots;
  } else {
    s = cache.slots[0].newer;  // oldest
    Unlink(cache, s);
    // An emptied slot keeps its old id, and that page may since have been stored in another slot;
    // erasing by the id would then lose the live entry.
    if (cache.slots[s].used) cache.where.erase(cache.slots[s].id);
  }
  cache.slots[s].id = id;
  cache.slots[s].used = true;
  cache.where[id] = s;
  std::memcpy(&cache.bytes[size_t(s) * kCachePageSize], data, kCachePageSize);
  LinkNewest(cache, s);
}

void ForgetPage(PageCache& cache, uint32_t file, uint32_t page) {
  auto it = cache.where.find(IdOf(file, page));
  if (it != cache.where.end()) Drop(cache, it->second);
}

void ForgetFile(PageCache& cache, uint32_t file) {
  // Drop erases from the map, which would invalidate the iterator of a loop over it, so the slots
  // are collected first.
  std::vector<uint32_t> doomed;
  for (const auto& [id, s] : cache.where)
    if (uint32_t(id >> 32) == file) doomed.push_back(s);
  for (uint32_t s : doomed) Drop(cache, s);
}

}  // namespace taplog
