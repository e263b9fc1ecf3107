// A bounded cache of 512-byte index pages, shared by every open index. Pages
// are known by (file id, page number); the least recently used page goes
// when the cache is full. The cache only remembers pages: the engine reads
// and writes the files itself and stores each page it read or wrote, so the
// cache never holds a page that differs from the file (write-through).
#pragma once

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace taplog {

constexpr int kCachePageSize = 512;
constexpr size_t kDefaultCachePages = 4096;  // 2 MB

struct PageCache {
  struct Slot {
    uint64_t id = 0;  // (file << 32) | page
    uint32_t newer = 0, older = 0;  // LRU list links (slot numbers, 0 = none)
    bool used = false;
  };
  size_t capacity = kDefaultCachePages;
  std::vector<uint8_t> bytes;  // slot s at s * 512 (slot 0 unused)
  std::vector<Slot> slots;     // slot 0 is the list head
  std::unordered_map<uint64_t, uint32_t> where;
  uint32_t freeSlots = 0;  // slots never used so far, counted from 1
};

// Empties the cache and sets how many pages it may hold (at least 8).
void ResetPageCache(PageCache& cache, size_t capacity);
// Copies the page into out and gives true when it is in the cache.
bool CachedPage(PageCache& cache, uint32_t file, uint32_t page, uint8_t* out);
void StorePage(PageCache& cache, uint32_t file, uint32_t page, const uint8_t* data);
void ForgetPage(PageCache& cache, uint32_t file, uint32_t page);
void ForgetFile(PageCache& cache, uint32_t file);

}  // namespace taplog
