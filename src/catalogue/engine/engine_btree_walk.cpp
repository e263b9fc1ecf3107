// Reading the tree: page access through the cache, the descent that finds a
// place in (key, record number) order, and stepping from leaf to leaf.
#include "catalogue/engine/engine_btree.h"

#include <algorithm>
#include <cstring>

#include "catalogue/engine/engine_file.h"

namespace taplog {

using ndx::EntryChild;
using ndx::EntryKey;
using ndx::EntryRecord;
using ndx::IsBranch;
using ndx::Node;
using ndx::NodeCount;

// A tree whose branches have at least two children has at most
// log2(pages) + 1 levels; one more for slack.
int MaxDepth(const OpenIndexFile& index) {
  int depth = 1;
  for (uint32_t n = index.header.pageCount; n > 1; n >>= 1) ++depth;
  return depth + 1;
}

namespace {

// A page met twice on the way down means the pages form a loop.
bool OnPath(const TreePath& path, uint32_t page) {
  for (const TreeStep& step : path)
    if (step.page == page) return true;
  return false;
}

bool AtOrAfter(const uint8_t* key, uint32_t record, const KeyTarget& t) {
  int c = std::memcmp(key, t.key, t.length);
  if (c != 0) return c > 0;
  if (!t.withRecord) return !t.strict;
  return t.strict ? record > t.record : record >= t.record;
}

void FillEntry(const OpenIndexFile& index, const uint8_t* page, uint32_t slot, IndexEntry& entry) {
  entry.length = uint32_t(index.layout.keyLength);
  std::memcpy(entry.key, EntryKey(page, index.layout, slot), entry.length);
  entry.record = EntryRecord(page, index.layout, slot);
}

}  // namespace

int WriteNode(EngineState& state, OpenIndexFile& index, uint32_t page, const Node& node) {
  PageBuffer buf;
  ndx::EncodeNode(node, index.layout, buf.bytes);
  return WriteIndexPage(state, index, page, buf.bytes);
}

int ReadNode(EngineState& state, OpenIndexFile& index, uint32_t page, Node& node) {
  const uint8_t* view = nullptr;
  ENGINE_TRY(ViewIndexPage(state, index, page, view));
  node = ndx::DecodeNode(view, index.layout);
  return kStatusOk;
}

namespace {

// The last entry of the subtree under page; found is false when its last
// leaf is empty.
int LastEntryUnder(EngineState& state, OpenIndexFile& index, uint32_t page, int depthLeft,
                   uint8_t* key, uint32_t& record, bool& found) {
  for (int d = 0; d < depthLeft; ++d) {
    const uint8_t* view = nullptr;
    ENGINE_TRY(ViewIndexPage(state, index, page, view));
    uint32_t n = NodeCount(view);
    if (!IsBranch(view, index.layout)) {
      found = n > 0;
      if (found) {
        std::memcpy(key, EntryKey(view, index.layout, n - 1), index.layout.keyLength);
        record = EntryRecord(view, index.layout, n - 1);
      }
      return kStatusOk;
    }
    page = EntryChild(view, index.layout, n);
  }
  return kStatusIndexCorrupt;
}

// The child of a branch page that holds the first entry at or after the
// target: the first whose highest entry is at or after it (the trailing
// child when none is). Separators equal to the target key say nothing of
// record numbers, so among those the subtrees' last entries decide. Gives
// the child's slot (chosen) and page number (child); page may be a cached
// page in place, so it is copied before the subtrees are read.
int ChooseChild(EngineState& state, OpenIndexFile& index, const uint8_t* page,
                const KeyTarget& t, int depthLeft, uint32_t& chosen, uint32_t& child) {
  const ndx::Layout& layout = index.layout;
  uint32_t n = NodeCount(page);
  uint32_t lo = 0, hi = n;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (std::memcmp(EntryKey(page, layout, mid), t.key, t.length) >= 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  uint32_t first = lo;
  // Separators from first on are at or above the target key; unless the
  // first of them equals it, none does.
  if ((!t.withRecord && !t.strict) || first == n ||
      std::memcmp(EntryKey(page, layout, first), t.key, t.length) != 0) {
    chosen = first;
    child = EntryChild(page, layout, chosen);
    return kStatusOk;
  }
  hi = n;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (std::memcmp(EntryKey(page, layout, mid), t.key, t.length) > 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  uint32_t end = lo;
  if (!t.withRecord || first == end) {
    chosen = end;
    child = EntryChild(page, layout, chosen);
    return kStatusOk;
  }
  PageBuffer copy;
  std::memcpy(copy.bytes, page, ndx::kPageSize);
  uint8_t key[ndx::kMaxKeyLength];
  lo = first;
  hi = end;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    uint32_t record = 0;
    bool found = false;
    ENGINE_TRY(LastEntryUnder(state, index, EntryChild(copy.bytes, layout, mid), depthLeft, key,
                              record, found));
    if (found && AtOrAfter(key, record, t))
      hi = mid;
    else
      lo = mid + 1;
  }
  chosen = lo;
  child = EntryChild(copy.bytes, layout, chosen);
  return kStatusOk;
}

}  // namespace

int Descend(EngineState& state, OpenIndexFile& index, const KeyTarget& t, TreePath& path) {
  path.clear();
  const int maxDepth = MaxDepth(index);
  uint32_t page = index.header.rootPage;
  for (int depth = 0; depth < maxDepth; ++depth) {
    if (OnPath(path, page)) return kStatusIndexCorrupt;
    const uint8_t* view = nullptr;
    ENGINE_TRY(ViewIndexPage(state, index, page, view));
    uint32_t n = NodeCount(view);
    if (!IsBranch(view, index.layout)) {
      uint32_t lo = 0, hi = n;
      while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (AtOrAfter(EntryKey(view, index.layout, mid), EntryRecord(view, index.layout, mid), t))
          hi = mid;
        else
          lo = mid + 1;
      }
      path.push_back({page, lo});
      return kStatusOk;
    }
    uint32_t chosen = 0, child = 0;
    ENGINE_TRY(ChooseChild(state, index, view, t, maxDepth - depth, chosen, child));
    if (child == 0) return kStatusIndexCorrupt;
    path.push_back({page, chosen});
    page = child;
  }
  return kStatusIndexCorrupt;
}

namespace {

// From page down its first (leftmost) or last (rightmost) children to a
// leaf, adding the steps; the leaf step stands on its first or last slot.
// leaf is the leaf page afterwards (in place in the cache).
int DescendEdge(EngineState& state, OpenIndexFile& index, uint32_t page, bool leftmost,
                TreePath& path, const uint8_t*& leaf) {
  const size_t maxDepth = size_t(MaxDepth(index));
  for (;;) {
    if (path.size() >= maxDepth || page == 0 || OnPath(path, page)) return kStatusIndexCorrupt;
    const uint8_t* view = nullptr;
    ENGINE_TRY(ViewIndexPage(state, index, page, view));
    uint32_t n = NodeCount(view);
    if (!IsBranch(view, index.layout)) {
      path.push_back({page, leftmost || n == 0 ? 0 : n - 1});
      leaf = view;
      return kStatusOk;
    }
    uint32_t at = leftmost ? 0 : n;
    path.push_back({page, at});
    page = EntryChild(view, index.layout, at);
  }
}

// Moves from the leaf the path ends in to the first entry of the next leaf
// that has one.
int AdvanceLeaf(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry) {
  for (uint32_t guard = 0; guard < index.header.pageCount; ++guard) {
    path.pop_back();
    const uint8_t* view = nullptr;
    while (!path.empty()) {
      ENGINE_TRY(ViewIndexPage(state, index, path.back().page, view));
      if (path.back().index < NodeCount(view)) {
        ++path.back().index;
        break;
      }
      path.pop_back();
    }
    if (path.empty()) return kStatusEndOfIndex;
    uint32_t child = EntryChild(view, index.layout, path.back().index);
    const uint8_t* leaf = nullptr;
    ENGINE_TRY(DescendEdge(state, index, child, true, path, leaf));
    if (NodeCount(leaf) > 0) {
      FillEntry(index, leaf, 0, entry);
      return kStatusOk;
    }
  }
  return kStatusIndexCorrupt;
}

// Moves from the leaf the path ends in to the last entry of the leaf before
// it that has one.
int RetreatLeaf(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry) {
  for (uint32_t guard = 0; guard < index.header.pageCount; ++guard) {
    path.pop_back();
    while (!path.empty() && path.back().index == 0) path.pop_back();
    if (path.empty()) return kStatusEndOfIndex;
    --path.back().index;
    const uint8_t* view = nullptr;
    ENGINE_TRY(ViewIndexPage(state, index, path.back().page, view));
    if (path.back().index > NodeCount(view)) return kStatusIndexCorrupt;
    uint32_t child = EntryChild(view, index.layout, path.back().index);
    const uint8_t* leaf = nullptr;
    ENGINE_TRY(DescendEdge(state, index, child, false, path, leaf));
    uint32_t n = NodeCount(leaf);
    if (n > 0) {
      FillEntry(index, leaf, n - 1, entry);
      return kStatusOk;
    }
  }
  return kStatusIndexCorrupt;
}

}  // namespace

int SettleForward(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry) {
  const uint8_t* view = nullptr;
  ENGINE_TRY(ViewIndexPage(state, index, path.back().page, view));
  if (path.back().index < NodeCount(view)) {
    FillEntry(index, view, path.back().index, entry);
    return kStatusOk;
  }
  return AdvanceLeaf(state, index, path, entry);
}

int ViewIndexPage(EngineState& state, OpenIndexFile& index, uint32_t page,
                  const uint8_t*& view) {
  if (page < 1 || page >= index.header.pageCount) return kStatusIndexCorrupt;
  view = FindPage(state.cache, index.cacheId, page);
  if (view != nullptr) {
    ++state.counters.cacheHits;
    return kStatusOk;
  }
  PageBuffer buf;
  ENGINE_TRY(ReadAt(index.fd, uint64_t(page) * ndx::kPageSize, buf.bytes, ndx::kPageSize));
  ++state.counters.pageReads;
  if (!ndx::NodeLooksSound(buf.bytes, index.layout, index.header.pageCount))
    return kStatusIndexCorrupt;
  view = StorePage(state.cache, index.cacheId, page, buf.bytes, IsBranch(buf.bytes, index.layout));
  return kStatusOk;
}

int ReadIndexPage(EngineState& state, OpenIndexFile& index, uint32_t page, uint8_t* out) {
  const uint8_t* view = nullptr;
  ENGINE_TRY(ViewIndexPage(state, index, page, view));
  std::memcpy(out, view, ndx::kPageSize);
  return kStatusOk;
}

int WriteIndexPage(EngineState& state, OpenIndexFile& index, uint32_t page,
                   const uint8_t* data) {
  int status = WriteAt(index.fd, uint64_t(page) * ndx::kPageSize, data, ndx::kPageSize);
  if (status == kStatusOk) ++state.counters.pageWrites;
  // Only sound pages enter the cache; a page written ahead of the page count
  // that counts its children is read back from the file when next wanted.
  if (status == kStatusOk && ndx::NodeLooksSound(data, index.layout, index.header.pageCount))
    StorePage(state.cache, index.cacheId, page, data, IsBranch(data, index.layout));
  else
    ForgetPage(state.cache, index.cacheId, page);
  return status;
}

int WriteIndexCounts(EngineState& state, OpenIndexFile& index) {
  (void)state;
  uint8_t counts[8];
  ndx::EncodeHeaderCounts(index.header.rootPage, index.header.pageCount, counts);
  return WriteAt(index.fd, 0, counts, sizeof counts);
}

int SeekAtOrAfter(EngineState& state, OpenIndexFile& index, const KeyTarget& target,
                  TreePath& path, IndexEntry& entry) {
  ENGINE_TRY(Descend(state, index, target, path));
  return SettleForward(state, index, path, entry);
}

int SeekFirst(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry) {
  path.clear();
  const uint8_t* leaf = nullptr;
  ENGINE_TRY(DescendEdge(state, index, index.header.rootPage, true, path, leaf));
  if (NodeCount(leaf) > 0) {
    FillEntry(index, leaf, 0, entry);
    return kStatusOk;
  }
  return AdvanceLeaf(state, index, path, entry);
}

int SeekLast(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry) {
  path.clear();
  const uint8_t* leaf = nullptr;
  ENGINE_TRY(DescendEdge(state, index, index.header.rootPage, false, path, leaf));
  uint32_t n = NodeCount(leaf);
  if (n > 0) {
    FillEntry(index, leaf, n - 1, entry);
    return kStatusOk;
  }
  return RetreatLeaf(state, index, path, entry);
}

int StepNext(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry) {
  const uint8_t* view = nullptr;
  ENGINE_TRY(ViewIndexPage(state, index, path.back().page, view));
  uint32_t next = path.back().index + 1;
  if (next < NodeCount(view)) {
    path.back().index = next;
    FillEntry(index, view, next, entry);
    return kStatusOk;
  }
  return AdvanceLeaf(state, index, path, entry);
}

int StepPrior(EngineState& state, OpenIndexFile& index, TreePath& path, IndexEntry& entry) {
  const uint8_t* view = nullptr;
  ENGINE_TRY(ViewIndexPage(state, index, path.back().page, view));
  uint32_t slot = std::min(path.back().index, NodeCount(view));
  if (slot > 0) {
    path.back().index = slot - 1;
    FillEntry(index, view, slot - 1, entry);
    return kStatusOk;
  }
  return RetreatLeaf(state, index, path, entry);
}

}  // namespace taplog
