// The B-tree of an open index: search, stepping, insertion and removal over
// 512-byte pages read through the page cache. Internal to the engine.
//
// Entries are ordered by (key as unsigned bytes, record number). A branch
// entry's key is the highest key of its child's subtree (an upper bound after
// an interrupted change; the search copes with either). Every walk is bounded:
// a descent by the depth a tree of pageCount pages can have, a sideways step
// over empty leaves by pageCount, so a damaged file gives status 155 and never
// a loop.
//
// Writes go out in an order that keeps the file a sound tree after each one:
// new pages first, then the page count, then pages that lose entries, then
// their parents, then pages that gain entries; an interrupted change may lose
// entries (the catalogue rebuilds its indexes after an unclean end) but never
// leaves a page pointing at an unwritten or out-of-range page.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/engine/engine_state.h"

namespace taplog {

// TreeStep and TreePath (a way from the root down to an entry) are in
// page_cache.h, which keeps each open index's last one.

// An entry as found in a leaf: its key bytes (length of the index's key)
// and record number.
struct IndexEntry {
  uint8_t key[ndx::kMaxKeyLength];
  uint32_t length = 0;
  uint32_t record = 0;
  bool KeyIs(const std::string& other) const {
    return other.size() == length && std::memcmp(other.data(), key, length) == 0;
  }
  // Whether this entry sorts after (order > 0), at or before the given one.
  int CompareWith(const std::string& otherKey, uint32_t otherRecord) const {
    size_t common = std::min<size_t>(length, otherKey.size());
    int c = std::memcmp(key, otherKey.data(), common);
    if (c == 0 && length != otherKey.size()) c = length < otherKey.size() ? -1 : 1;
    if (c == 0) c = record < otherRecord ? -1 : record > otherRecord ? 1 : 0;
    return c;
  }
};

// What a search looks for: the first entry at or after (key, record), over
// the first `length` key bytes. withRecord false compares keys only (prefix
// search); strict asks for the first entry after it.
struct KeyTarget {
  const uint8_t* key = nullptr;
  size_t length = 0;
  bool withRecord = false;
  uint32_t record = 0;
  bool strict = false;
};

// Each gives 0 and fills path and entry, 123 when there is no such entry,
// or another status (155 for a damaged tree, a file status).
int SeekAtOrAfter(EngineState& state, OpenIndexFile& index, const KeyTarget& target,
                  TreePath& path, IndexEntry& entry);
int SeekFirst(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry);
int SeekLast(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry);
// From the entry the path stands on.
int StepNext(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry);
int StepPrior(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry);

// 0, 124 for an entry already there (or an equal key in a unique index).
int InsertEntry(EngineState& state, OpenIndexFile& index, const std::string& key,
                uint32_t record);
// 0, 122 when there is no entry with this key and record number.
int RemoveEntry(EngineState& state, OpenIndexFile& index, const std::string& key,
                uint32_t record);

// Page access, through the page cache; a page number outside the file or a
// page that cannot be read safely gives 155. A page is checked
// (ndx::NodeLooksSound) when it comes from the file; only sound pages enter
// the cache. ViewIndexPage gives the cached page in place, good until the
// next page access (see page_cache.h); ReadIndexPage copies it out.
int ViewIndexPage(EngineState& state, OpenIndexFile& index, uint32_t page, const uint8_t*& view);
int ReadIndexPage(EngineState& state, OpenIndexFile& index, uint32_t page, uint8_t* out);
int WriteIndexPage(EngineState& state, OpenIndexFile& index, uint32_t page, const uint8_t* data);
// Writes root page and page count (header bytes 0-7).
int WriteIndexCounts(EngineState& state, OpenIndexFile& index);

// Shared by the walking and the changing halves of the tree code.
#define ENGINE_TRY(expr)                      \
  do {                                        \
    int status_ = (expr);                     \
    if (status_ != kStatusOk) return status_; \
  } while (0)

struct PageBuffer {
  uint8_t bytes[ndx::kPageSize];
};
// The most levels a tree of the index's page count can have.
int MaxDepth(const OpenIndexFile& index);
int ReadNode(EngineState& state, OpenIndexFile& index, uint32_t page, ndx::Node& node);
int WriteNode(EngineState& state, OpenIndexFile& index, uint32_t page, const ndx::Node& node);
// Down to the leaf where the target belongs; the leaf step's slot is the
// first entry at or after the target in that leaf (it may be the count).
int Descend(EngineState& state, OpenIndexFile& index, const KeyTarget& target, TreePath& path);
// The entry at the path's leaf slot, or the next one when the slot is past
// the end of the leaf.
int SettleForward(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry);

}  // namespace taplog
