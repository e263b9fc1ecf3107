// A bounded cache of 512-byte index pages, shared by every open index. Pages
// are known by (file id, page number). When the cache is full a page has to
// go: the least recently used leaf while leaves fill more than a sixteenth
// of the cache, else the least recently used branch page. Branch pages are
// passed on every way down and a leaf mostly by one walk or one screen of
// rows, so branches are the ones worth keeping.
//
// The cache only remembers pages: the engine reads and writes the files
// itself and stores each page it read or wrote, so the cache never holds a
// page that differs from the file (write-through). The engine stores only
// pages that passed its soundness check, so a page found here is used as it
// is, without a second look.
//
// Pages are handed out in place: a pointer from FindPage or StorePage stays
// good until the next StorePage, ForgetPage, ForgetFile or reset (any of
// which may reuse its slot; each counts in `changes`); a caller that reads
// other pages while it still needs one copies it first.
//
// Beside the pages of each file the cache keeps where that file's index
// stands (IndexPosition): the pages from the root down to the entry of the
// last positioning, so that NEXT and PRIOR go on from there without a search.
// A position is trusted only while the index's change count is the one noted
// with it; ForgetFile drops it together with the pages.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace taplog {

constexpr int kCachePageSize = 512;
constexpr size_t kDefaultCachePages = 4096;  // 2 MB
constexpr uint32_t kFirstPageSlot = 2;

// One step of a way down an index's tree.
struct TreeStep {
  uint32_t page = 0;
  uint32_t index = 0;  // branch: child taken; leaf: entry slot
};
using TreePath = std::vector<TreeStep>;  // root first, leaf last

struct IndexPosition {
  uint64_t generation = 0;  // the index's change count when path was noted
  TreePath path;            // empty: nothing noted
  TreePath spare;           // room for the next search, kept to save allocations
  // The leaf of path in place in the cache, good while the cache's change
  // count is still leafChanges.
  const uint8_t* leaf = nullptr;
  uint64_t leafChanges = 0;
};

struct PageCache {
  struct Slot {
    uint64_t id = 0;  // (file << 32) | page, 0 for a free slot
    uint32_t newer = 0, older = 0;  // links in the slot's LRU list
    bool branch = false;            // which of the two lists
  };
  struct Place {
    uint64_t id = 0;  // 0: empty
    uint32_t slot = 0;
  };
  size_t capacity = 0;
  std::vector<uint8_t> bytes;  // page slot s at (s - kFirstPageSlot) * 512
  // Slots 0 and 1 are the heads of the leaf and the branch list (head.older
  // is the newest, head.newer the oldest); pages use the slots from 2 on.
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<Place> places;  // open addressing (linear probing) by id
  uint32_t leaves = 0, branches = 0;
  // Counts what may move or overwrite a page in place (stores, forgetting,
  // resets), so that a pointer from FindPage can be kept while it is unchanged.
  uint64_t changes = 0;
  std::vector<std::pair<uint32_t, std::unique_ptr<IndexPosition>>> positions;  // by file id
};

// Empties the cache (positions too) and sets how many pages it may hold (at
// least 8).
void ResetPageCache(PageCache& cache, size_t capacity);
// The cached page, made the most recently used, or nullptr.
const uint8_t* FindPage(PageCache& cache, uint32_t file, uint32_t page);
// Copies the page into out and gives true when it is in the cache.
bool CachedPage(PageCache& cache, uint32_t file, uint32_t page, uint8_t* out);
// Stores a copy of data and gives the cached copy; branch says which kind of
// page it is.
const uint8_t* StorePage(PageCache& cache, uint32_t file, uint32_t page, const uint8_t* data,
                         bool branch = false);
void ForgetPage(PageCache& cache, uint32_t file, uint32_t page);
// Forgets the file's pages and its position.
void ForgetFile(PageCache& cache, uint32_t file);
size_t CachedPageCount(const PageCache& cache);
// The noted position of a file (an empty one when none is).
IndexPosition& PositionOf(PageCache& cache, uint32_t file);

}  // namespace taplog
