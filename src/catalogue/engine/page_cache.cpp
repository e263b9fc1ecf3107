/*
 * Keeps index pages in a fixed set of slots and finds them through a hash table, evicting the
 * oldest page of one of two recency lists when no slot is free. A lookup goes from id to place to
 * slot to bytes, and a hit moves the slot to the newest end of its list. Places, links, counts and
 * slot ids describe the same pages, so storing and forgetting change them together. ResetPageCache
 * lays all of it out; StorePage calls it if there are no slots yet.
 */
#include "catalogue/engine/page_cache.h"

namespace taplog {

namespace {

constexpr uint32_t kLeafList = 0;
constexpr uint32_t kBranchList = 1;

// File 1, page 2 gives 0x100000002. File 0 with page 0 would give 0, the mark of an empty place,
// so that pair must not be used.
uint64_t IdOf(uint32_t file, uint32_t page) { return (uint64_t(file) << 32) | page; }

// Masking can replace a modulo here only because the number of places is a power of two.
size_t HomeOf(const PageCache& cache, uint64_t id) {
  return size_t((id * 0x9E3779B97F4A7C15ull) >> 32) & (cache.places.size() - 1);
}

// The place holding id, or the empty place where it would go.
size_t PlaceOf(const PageCache& cache, uint64_t id) {
  const size_t mask = cache.places.size() - 1;
  size_t at = HomeOf(cache, id);
  while (cache.places[at].id != 0 && cache.places[at].id != id) at = (at + 1) & mask;
  return at;
}

// Empties a place, moving later entries of its probe run back so that no
// search stops short of them.
void ClearPlace(PageCache& cache, size_t hole) {
  const size_t mask = cache.places.size() - 1;
  size_t at = hole;
  for (;;) {
    at = (at + 1) & mask;
    if (cache.places[at].id == 0) break;
    size_t home = HomeOf(cache, cache.places[at].id);
    // The entry may fill the hole when its home is not after the hole on
    // the way round to where it sits.
    if (((at - home) & mask) >= ((at - hole) & mask)) {
      cache.places[hole] = cache.places[at];
      hole = at;
    }
  }
  cache.places[hole] = PageCache::Place{};
}

// Each list is a ring through its head slot, so the first and last pages need no special case.
void Unlink(PageCache& cache, uint32_t s) {
  PageCache::Slot& slot = cache.slots[s];
  cache.slots[slot.newer].older = slot.older;
  cache.slots[slot.older].newer = slot.newer;
}

void LinkNewest(PageCache& cache, uint32_t s) {
  uint32_t list = cache.slots[s].branch ? kBranchList : kLeafList;
  PageCache::Slot& head = cache.slots[list];
  PageCache::Slot& slot = cache.slots[s];
  slot.newer = list;
  slot.older = head.older;
  cache.slots[head.older].newer = s;
  head.older = s;
}

void CountIn(PageCache& cache, uint32_t s, int delta) {
  uint32_t& count = cache.slots[s].branch ? cache.branches : cache.leaves;
  count = uint32_t(int64_t(count) + delta);
}

// Takes a page out of its slot and out of the places.
void Evict(PageCache& cache, uint32_t s) {
  Unlink(cache, s);
  CountIn(cache, s, -1);
  // The place is looked up by the slot's id, so this has to come before the id is zeroed. The slot
  // is not put in freeSlots; that is left to the caller.
  ClearPlace(cache, PlaceOf(cache, cache.slots[s].id));
  cache.slots[s].id = 0;
}

uint32_t SlotForNewPage(PageCache& cache) {
  if (!cache.freeSlots.empty()) {
    uint32_t s = cache.freeSlots.back();
    cache.freeSlots.pop_back();
    return s;
  }
  // With 4096 pages the limit is 256: at 257 leaves the oldest leaf goes, at 256 the oldest branch
  // page.
  bool leafGoes = cache.branches == 0 || cache.leaves > cache.capacity / 16;
  uint32_t s = cache.slots[leafGoes ? kLeafList : kBranchList].newer;  // the oldest
  Evict(cache, s);
  return s;
}

uint8_t* BytesOf(PageCache& cache, uint32_t s) {
  return &cache.bytes[size_t(s - kFirstPageSlot) * kCachePageSize];
}

}  // namespace

void ResetPageCache(PageCache& cache, size_t capacity) {
  if (capacity < 8) capacity = 8;
  cache.capacity = capacity;
  cache.bytes.assign(capacity * kCachePageSize, 0);
  cache.slots.assign(capacity + kFirstPageSlot, PageCache::Slot{});
  cache.slots[kBranchList].branch = true;
  for (uint32_t list : {kLeafList, kBranchList}) cache.slots[list].newer = cache.slots[list].older = list;
  cache.freeSlots.clear();
  // Pushed from the highest down, so that slot 2 is the first to be popped.
  for (size_t s = capacity + kFirstPageSlot; s-- > kFirstPageSlot;) cache.freeSlots.push_back(uint32_t(s));
  // At least twice as many places as pages leaves half of them empty, which is what ends the probe
  // loops.
  size_t places = 16;
  while (places < 2 * capacity) places *= 2;
  cache.places.assign(places, PageCache::Place{});
  cache.leaves = cache.branches = 0;
  // Raised rather than zeroed, so that a count noted before the reset cannot match again.
  ++cache.changes;
  cache.positions.clear();
}

const uint8_t* FindPage(PageCache& cache, uint32_t file, uint32_t page) {
  if (cache.places.empty()) return nullptr;
  const PageCache::Place& place = cache.places[PlaceOf(cache, IdOf(file, page))];
  if (place.id == 0) return nullptr;
  uint32_t s = place.slot;
  uint32_t list = cache.slots[s].branch ? kBranchList : kLeafList;
  // Relinking moves no bytes, so a hit leaves `changes` alone and earlier pointers stay good.
  if (cache.slots[list].older != s) {
    Unlink(cache, s);
    LinkNewest(cache, s);
  }
  return BytesOf(cache, s);
}

bool CachedPage(PageCache& cache, uint32_t file, uint32_t page, uint8_t* out) {
  const uint8_t* found = FindPage(cache, file, page);
  if (found == nullptr) return false;
  std::memcpy(out, found, kCachePageSize);
  return true;
}

const uint8_t* StorePage(PageCache& cache, uint32_t file, uint32_t page, const uint8_t* data,
                         bool branch) {
  if (cache.slots.empty()) ResetPageCache(cache, kDefaultCachePages);
  ++cache.changes;
  const uint64_t id = IdOf(file, page);
  size_t at = PlaceOf(cache, id);
  uint32_t s;
  if (cache.places[at].id == id) {
    s = cache.places[at].slot;
    // Unlinked and counted out under the old kind, before branch is overwritten below.
    Unlink(cache, s);
    CountIn(cache, s, -1);
  } else {
    s = SlotForNewPage(cache);
    at = PlaceOf(cache, id);  // an eviction may have moved the places
    cache.places[at] = PageCache::Place{id, s};
    cache.slots[s].id = id;
  }
  cache.slots[s].branch = branch;
  CountIn(cache, s, +1);
  LinkNewest(cache, s);
  uint8_t* stored = BytesOf(cache, s);
  if (stored != data) std::memcpy(stored, data, kCachePageSize);
  return stored;
}

void ForgetPage(PageCache& cache, uint32_t file, uint32_t page) {
  if (cache.places.empty()) return;
  const PageCache::Place& place = cache.places[PlaceOf(cache, IdOf(file, page))];
  if (place.id == 0) return;
  // Copied out first, because Evict may overwrite the place that the reference names.
  uint32_t s = place.slot;
  Evict(cache, s);
  cache.freeSlots.push_back(s);
  ++cache.changes;
}

void ForgetFile(PageCache& cache, uint32_t file) {
  ++cache.changes;
  // Goes by slots, not places, since each eviction may shift places.
  for (uint32_t s = kFirstPageSlot; s < cache.slots.size(); ++s) {
    if (cache.slots[s].id != 0 && uint32_t(cache.slots[s].id >> 32) == file) {
      Evict(cache, s);
      cache.freeSlots.push_back(s);
    }
  }
  for (size_t i = 0; i < cache.positions.size(); ++i) {
    if (cache.positions[i].first == file) {
      cache.positions.erase(cache.positions.begin() + long(i));
      break;
    }
  }
}

size_t CachedPageCount(const PageCache& cache) { return size_t(cache.leaves) + cache.branches; }

IndexPosition& PositionOf(PageCache& cache, uint32_t file) {
  for (auto& [owner, position] : cache.positions)
    if (owner == file) return *position;
  // The position lives on the heap, so a returned reference survives growth of the vector.
  cache.positions.emplace_back(file, std::make_unique<IndexPosition>());
  return *cache.positions.back().second;
}

}  // namespace taplog
