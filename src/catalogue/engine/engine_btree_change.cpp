// Changing the tree: insertion with page splits, removal with merges and
// sharing between neighbours, and giving unused pages back to the file, each
// with its writes in the order the header of engine_btree.h describes.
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

namespace {

// After the highest entry under path[level] changed to newMax: the lowest
// ancestor separator that stands for that subtree takes the new key.
int Tighten(EngineState& state, OpenIndexFile& index, const TreePath& path, int level,
            const std::string& newMax) {
  const int keyLength = index.layout.keyLength;
  for (int a = level - 1; a >= 0; --a) {
    Node node;
    ENGINE_TRY(ReadNode(state, index, path[a].page, node));
    if (node.leaf) return kStatusIndexCorrupt;
    uint32_t at = path[a].index;
    // A branch holds one key fewer than children, so its trailing child has no separator. With
    // keys 5 and 9, a path index of 0 or 1 finds its key here, while index 2 is the trailing
    // child: its highest entry is bounded by a separator further up, and the loop climbs on.
    if (at < node.Count(keyLength)) {
      if (node.keys.compare(size_t(at) * keyLength, keyLength, newMax) == 0) return kStatusOk;
      node.keys.replace(size_t(at) * keyLength, keyLength, newMax);
      return WriteNode(state, index, path[a].page, node);
    }
  }
  // The path takes the trailing child at every level above, so no separator bounds this subtree
  // and nothing needs rewriting.
  return kStatusOk;
}

// Size in the unit the page limits use: entries for a leaf, children for a branch. A full page is
// maxKeys entries or maxKeys + 1 children.
uint32_t SizeOf(const Node& node, int keyLength) {
  return node.leaf ? node.Count(keyLength) : uint32_t(node.children.size());
}

// Splits an overfull node in memory; the caller writes both halves and puts separator between them
// in the parent. A leaf's separator is a copy of the left half's last key, which stays in the
// leaf. A branch's separator moves up and is left out of both halves.
void SplitNode(const Node& node, int keyLength, bool rightEdge, Node& left, Node& right,
               std::string& separator) {
  left.leaf = right.leaf = node.leaf;
  if (node.leaf) {
    // With maxKeys 4 an overfull leaf has 5 entries: an even split keeps 3 and moves 2, a
    // right-edge split keeps 4 and moves 1.
    uint32_t count = node.Count(keyLength);
    // Appending at the right edge fills the left page, so ascending inserts
    // give full pages.
    uint32_t keep = rightEdge ? count - 1 : (count + 1) / 2;
    left.records.assign(node.records.begin(), node.records.begin() + keep);
    right.records.assign(node.records.begin() + keep, node.records.end());
    left.keys = node.keys.substr(0, size_t(keep) * keyLength);
    right.keys = node.keys.substr(size_t(keep) * keyLength);
    separator = left.keys.substr(size_t(keep - 1) * keyLength, keyLength);
    return;
  }
  // With maxKeys 4 an overfull branch has 6 children and 5 keys. An even split gives the left half
  // 3 children and keys 0-1, sends key 2 up, and gives the right half 3 children and keys 3-4. A
  // right-edge split keeps 4 children and leaves 2, since a branch needs two children to have a
  // key at all.
  uint32_t children = uint32_t(node.children.size());
  uint32_t keep = rightEdge ? children - 2 : children / 2;  // both halves keep >= 2
  left.children.assign(node.children.begin(), node.children.begin() + keep);
  right.children.assign(node.children.begin() + keep, node.children.end());
  left.keys = node.keys.substr(0, size_t(keep - 1) * keyLength);
  separator = node.keys.substr(size_t(keep - 1) * keyLength, keyLength);
  right.keys = node.keys.substr(size_t(keep) * keyLength);
}

// Joins two neighbours of the same kind in memory, without checking that the result fits a page;
// Redistribute relies on it to hold more than one page's worth.
Node Concatenate(const Node& left, const Node& right, const std::string& separator) {
  Node out;
  out.leaf = left.leaf;
  out.records = left.records;
  out.records.insert(out.records.end(), right.records.begin(), right.records.end());
  out.children = left.children;
  out.children.insert(out.children.end(), right.children.begin(), right.children.end());
  out.keys = left.keys;
  // The left branch's trailing child has no key of its own and needs one once other children
  // follow it. In a leaf the separator is no entry, so adding it would leave more keys than
  // records.
  if (!left.leaf) out.keys += separator;
  out.keys += right.keys;
  return out;
}

// Shares the entries of two neighbours evenly; separator is the key between
// them in their parent, newSeparator the one to put there instead.
void Redistribute(const Node& left, const Node& right, const std::string& separator, int keyLength,
                  Node& newLeft, Node& newRight, std::string& newSeparator) {
  Node all = Concatenate(left, right, separator);
  newLeft.leaf = newRight.leaf = left.leaf;
  if (left.leaf) {
    uint32_t total = all.Count(keyLength);
    uint32_t keep = (total + 1) / 2;
    newLeft.records.assign(all.records.begin(), all.records.begin() + keep);
    newRight.records.assign(all.records.begin() + keep, all.records.end());
    newLeft.keys = all.keys.substr(0, size_t(keep) * keyLength);
    newRight.keys = all.keys.substr(size_t(keep) * keyLength);
    newSeparator = newLeft.keys.substr(size_t(keep - 1) * keyLength, keyLength);
    return;
  }
  // Children 2 and 5 make 7 with 6 keys: the left page gets 3 children and keys 0-1, key 2 becomes
  // the new separator, and the right page gets 4 children and keys 3-5.
  uint32_t total = uint32_t(all.children.size());
  uint32_t keep = total / 2;
  newLeft.children.assign(all.children.begin(), all.children.begin() + keep);
  newRight.children.assign(all.children.begin() + keep, all.children.end());
  newLeft.keys = all.keys.substr(0, size_t(keep - 1) * keyLength);
  newSeparator = all.keys.substr(size_t(keep - 1) * keyLength, keyLength);
  newRight.keys = all.keys.substr(size_t(keep) * keyLength);
}

// True when every branch step of the path takes the trailing child.
int OnRightEdge(EngineState& state, OpenIndexFile& index, const TreePath& path, bool& edge) {
  PageBuffer buf;
  edge = true;
  // The last step is the leaf, whose index is an entry slot and not a child, so it is left out.
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    ENGINE_TRY(ReadIndexPage(state, index, path[i].page, buf.bytes));
    if (path[i].index != NodeCount(buf.bytes)) {
      edge = false;
      return kStatusOk;
    }
  }
  return kStatusOk;
}

// Puts right back into balance a node that fell below half full, level by
// level towards the root; pages no longer used are added to freed.
int Rebalance(EngineState& state, OpenIndexFile& index, const TreePath& path, int level, Node x,
              std::vector<uint32_t>& freed) {
  const int keyLength = index.layout.keyLength;
  const uint32_t maxKeys = index.layout.maxKeys;
  while (level > 0) {
    // Half full, but with a floor: a leaf must hold an entry and a branch two children. With
    // maxKeys 7 the minimum is 3 entries or 4 children. The root is exempt, as the loop ends at
    // level 0.
    uint32_t minSize = x.leaf ? std::max<uint32_t>(1, maxKeys / 2)
                              : std::max<uint32_t>(2, (maxKeys + 1) / 2);
    if (SizeOf(x, keyLength) >= minSize) return kStatusOk;
    uint32_t xPage = path[level].page;
    uint32_t parentPage = path[level - 1].page;
    uint32_t xi = path[level - 1].index;
    Node parent;
    ENGINE_TRY(ReadNode(state, index, parentPage, parent));
    // The parent is read afresh, since Tighten may have changed its keys. Its child list must
    // still match the path, because the positions below are used to edit it.
    if (parent.leaf || xi >= parent.children.size() || parent.children[xi] != xPage)
      return kStatusIndexCorrupt;
    if (parent.children.size() < 2) return kStatusOk;
    // The left neighbour is preferred; the right one serves only when x is the first child.
    uint32_t si = xi > 0 ? xi - 1 : xi + 1;
    uint32_t sPage = parent.children[si];
    Node sibling;
    ENGINE_TRY(ReadNode(state, index, sPage, sibling));
    if (sibling.leaf != x.leaf) return kStatusIndexCorrupt;
    bool xIsLeft = xi < si;
    uint32_t li = std::min(xi, si);
    std::string separator = parent.keys.substr(size_t(li) * keyLength, keyLength);
    const Node& left = xIsLeft ? x : sibling;
    const Node& right = xIsLeft ? sibling : x;
    uint32_t total = SizeOf(left, keyLength) + SizeOf(right, keyLength);
    if (total <= (x.leaf ? maxKeys : maxKeys + 1)) {
      // Merge into the sibling: the parent lets go of x first, then the
      // sibling takes x's entries.
      Node merged = Concatenate(left, right, separator);
      bool xEmpty = SizeOf(x, keyLength) == 0;
      bool xTrailing = xi + 1 == parent.children.size();
      bool parentMaxDrops = false;
      // One key must go along with x's child slot. Take children A, B, C with keys 5 and 9, and B
      // merging into A: dropping 5 leaves 9 as the bound of the joined page. If B was empty, 9 is
      // dropped instead, as 5 is still A's bound.
      uint32_t dropKey;
      if (!xIsLeft) {
        // The sibling on the left takes x's separator, unless x had nothing.
        dropKey = (xEmpty && !xTrailing) ? xi : xi - 1;
        // An empty trailing x held the top of the parent's range, so the parent's highest key
        // falls to the separator that stood before x. Ancestors must learn of it; RemoveEntry
        // could not tell them, having no key left in the leaf.
        parentMaxDrops = xEmpty && xTrailing;
      } else {
        dropKey = 0;
      }
      // The parent is written without x before the sibling grows, so an interruption between the
      // two writes loses x's entries but does not make them appear twice.
      parent.keys.erase(size_t(dropKey) * keyLength, keyLength);
      parent.children.erase(parent.children.begin() + xi);
      ENGINE_TRY(WriteNode(state, index, parentPage, parent));
      ENGINE_TRY(WriteNode(state, index, sPage, merged));
      freed.push_back(xPage);
      if (parentMaxDrops) ENGINE_TRY(Tighten(state, index, path, level - 1, separator));
      if (level - 1 == 0) {
        // A root with a single child adds nothing, so that child becomes the root and the tree is
        // one level shorter. The header is rewritten before the old root page is listed as free.
        if (parent.children.size() == 1) {
          index.header.rootPage = parent.children[0];
          ENGINE_TRY(WriteIndexCounts(state, index));
          freed.push_back(parentPage);
        }
        return kStatusOk;
      }
      // The parent lost a child and may now be below half full itself, so it is the next node to
      // balance.
      x = std::move(parent);
      --level;
      continue;
    }
    // Share with the sibling: the giving page first, then the parent's new
    // separator, then the page that takes.
    Node newLeft, newRight;
    std::string newSeparator;
    // Here x is short and the two do not fit one page, so the sibling is the fuller one and gives
    // entries. The parent keeps its number of children, so balancing ends at this level.
    Redistribute(left, right, separator, keyLength, newLeft, newRight, newSeparator);
    parent.keys.replace(size_t(li) * keyLength, keyLength, newSeparator);
    if (xIsLeft) {
      ENGINE_TRY(WriteNode(state, index, sPage, newRight));
      ENGINE_TRY(WriteNode(state, index, parentPage, parent));
      ENGINE_TRY(WriteNode(state, index, xPage, newLeft));
    } else {
      ENGINE_TRY(WriteNode(state, index, sPage, newLeft));
      ENGINE_TRY(WriteNode(state, index, parentPage, parent));
      ENGINE_TRY(WriteNode(state, index, xPage, newRight));
    }
    return kStatusOk;
  }
  return kStatusOk;
}

// Moves page `from` (the last one) to `to` (a page no longer used): copy
// first, then the parent (or the header) points at the copy.
int MovePage(EngineState& state, OpenIndexFile& index, uint32_t from, uint32_t to) {
  PageBuffer moving;
  ENGINE_TRY(ReadIndexPage(state, index, from, moving.bytes));
  // The root has no parent entry to redirect; the header's root number takes that part.
  if (from == index.header.rootPage) {
    ENGINE_TRY(WriteIndexPage(state, index, to, moving.bytes));
    index.header.rootPage = to;
    ENGINE_TRY(WriteIndexCounts(state, index));
    ForgetPage(state.cache, index.cacheId, from);
    return kStatusOk;
  }
  // Find the parent by searching for the first entry below `from`.
  PageBuffer buf = moving;
  // Pages hold no link to their parent. The first entry below the page is looked up from the root
  // instead, and height, the number of branch levels from this page down to the leaf, tells where
  // on that path the page must stand.
  int height = 0;
  const int maxDepth = MaxDepth(index);
  while (IsBranch(buf.bytes, index.layout)) {
    if (++height > maxDepth) return kStatusIndexCorrupt;
    ENGINE_TRY(ReadIndexPage(state, index, EntryChild(buf.bytes, index.layout, 0), buf.bytes));
  }
  // An empty leaf gives no key to search by, so its parent cannot be found this way.
  if (NodeCount(buf.bytes) == 0) return kStatusIndexCorrupt;
  std::string key(reinterpret_cast<const char*>(EntryKey(buf.bytes, index.layout, 0)),
                  index.layout.keyLength);
  KeyTarget target{reinterpret_cast<const uint8_t*>(key.data()), key.size(), true,
                   EntryRecord(buf.bytes, index.layout, 0), false};
  TreePath path;
  ENGINE_TRY(Descend(state, index, target, path));
  // With a path of 4 steps and height 1, the page should be step 2 and its parent step 1. The
  // check also catches a page that is not reachable from the root.
  int depth = int(path.size()) - 1 - height;
  if (depth < 1 || path[depth].page != from) return kStatusIndexCorrupt;
  Node parent;
  ENGINE_TRY(ReadNode(state, index, path[depth - 1].page, parent));
  uint32_t at = path[depth - 1].index;
  if (parent.leaf || at >= parent.children.size() || parent.children[at] != from)
    return kStatusIndexCorrupt;
  parent.children[at] = to;
  ENGINE_TRY(WriteIndexPage(state, index, to, moving.bytes));
  ENGINE_TRY(WriteNode(state, index, path[depth - 1].page, parent));
  ForgetPage(state.cache, index.cacheId, from);
  return kStatusOk;
}

// Gives back pages no longer in the tree: the last page of the file moves
// into each hole, then the file is cut. A page that cannot be moved stays as
// an unreachable page, which harms nothing.
int ReleasePages(EngineState& state, OpenIndexFile& index, std::vector<uint32_t> freed) {
  // Sorted and without duplicates, the list gives the highest free page at the back, to compare
  // with the end of the file, and the lowest hole at the front.
  std::sort(freed.begin(), freed.end());
  freed.erase(std::unique(freed.begin(), freed.end()), freed.end());
  uint32_t count = index.header.pageCount;
  const uint32_t oldCount = count;
  while (!freed.empty()) {
    // With 10 pages and 4 and 9 free, page 9 is simply cut off, then page 8 moves into 4, leaving
    // 8 pages. header.pageCount keeps its old value meanwhile, so MovePage can still read the
    // pages at the end.
    uint32_t last = count - 1;
    if (freed.back() == last) {
      freed.pop_back();
      --count;
      continue;
    }
    uint32_t hole = freed.front();
    // A failed move ends the loop without an error; the pages given up so far are still cut.
    if (MovePage(state, index, last, hole) != kStatusOk) break;
    freed.erase(freed.begin());
    --count;
  }
  if (count == oldCount) return kStatusOk;
  index.header.pageCount = count;
  // The lower count goes out before the file is cut, so the header does not count pages beyond the
  // end of the file.
  ENGINE_TRY(WriteIndexCounts(state, index));
  // InsertEntry hands these page numbers out again when the file grows, so their old contents must
  // leave the cache.
  for (uint32_t p = count; p < oldCount; ++p) ForgetPage(state.cache, index.cacheId, p);
  return TruncateAt(index.fd, uint64_t(count) * ndx::kPageSize);
}

}  // namespace

// Works out every changed page in memory first, then writes them. A damaged page or failed read
// met on the way up therefore returns before anything is written. key must be exactly keyLength
// bytes, as the search reads that many and the leaf's key string is divided in steps of that size.
int InsertEntry(EngineState& state, OpenIndexFile& index, const std::string& key,
                uint32_t record) {
  const int keyLength = index.layout.keyLength;
  const uint32_t maxKeys = index.layout.maxKeys;
  KeyTarget target{reinterpret_cast<const uint8_t*>(key.data()), size_t(keyLength), true, record,
                   false};
  TreePath path;
  ENGINE_TRY(Descend(state, index, target, path));
  {
    // Settling may step on to the next leaf, so it works on a copy; path must stay on the leaf
    // that takes the entry.
    TreePath probe = path;
    IndexEntry there;
    int status = SettleForward(state, index, probe, there);
    if (status == kStatusOk && there.KeyIs(key) && there.record == record)
      return kStatusDuplicateKey;
    if (status != kStatusOk && status != kStatusEndOfIndex) return status;
    if (index.header.unique) {
      // The first search starts at (key, record) and passes over the same key with a lower record
      // number: inserting record 9 would miss an existing record 5. Searching by key alone finds
      // it.
      KeyTarget byKey{target.key, target.length, false, 0, false};
      status = SeekAtOrAfter(state, index, byKey, probe, there);
      if (status == kStatusOk && there.KeyIs(key)) return kStatusDuplicateKey;
      if (status != kStatusOk && status != kStatusEndOfIndex) return status;
    }
  }
  Node node;
  ENGINE_TRY(ReadNode(state, index, path.back().page, node));
  if (!node.leaf) return kStatusIndexCorrupt;
  uint32_t slot = std::min(path.back().index, node.Count(keyLength));
  bool atLeafEnd = slot == node.Count(keyLength);
  node.records.insert(node.records.begin() + slot, record);
  node.keys.insert(size_t(slot) * keyLength, key);

  struct Pending {
    uint32_t page;
    Node node;
  };
  // fresh collects pages with new numbers, existing those already in the tree, because the two
  // groups are written on either side of the page count.
  std::vector<Pending> fresh, existing;
  uint32_t pageCount = index.header.pageCount;
  uint32_t root = index.header.rootPage;
  bool rightEdge = false;
  if (node.Count(keyLength) > maxKeys && atLeafEnd)
    ENGINE_TRY(OnRightEdge(state, index, path, rightEdge));
  int level = int(path.size()) - 1;
  for (;;) {
    if (SizeOf(node, keyLength) <= (node.leaf ? maxKeys : maxKeys + 1)) {
      existing.push_back({path[level].page, std::move(node)});
      break;
    }
    // One round can take two page numbers, the right half and a new root, and neither may wrap
    // around.
    if (pageCount >= UINT32_MAX - 2) return kStatusWriteFault;
    Node left, right;
    std::string separator;
    SplitNode(node, keyLength, rightEdge, left, right, separator);
    uint32_t newPage = pageCount++;
    fresh.push_back({newPage, std::move(right)});
    existing.push_back({path[level].page, std::move(left)});
    if (level == 0) {
      // The old root page keeps the left half, and a new page above it becomes the root, so the
      // tree grows at the top and its leaves stay at equal depth.
      Node top;
      top.leaf = false;
      top.children = {path[0].page, newPage};
      top.keys = separator;
      root = pageCount++;
      fresh.push_back({root, std::move(top)});
      break;
    }
    --level;
    Node parent;
    ENGINE_TRY(ReadNode(state, index, path[level].page, parent));
    uint32_t at = path[level].index;
    if (parent.leaf || at >= parent.children.size() || parent.children[at] != path[level + 1].page)
      return kStatusIndexCorrupt;
    // The new page goes just after the split one, and separator becomes the split page's bound.
    // The key that was there moves up one place and bounds the new page: children A, B with key 5,
    // A split at 3, become A, new, B with keys 3 and 5.
    parent.children.insert(parent.children.begin() + at + 1, newPage);
    parent.keys.insert(size_t(at) * keyLength, separator);
    node = std::move(parent);
  }
  // Both marks are set ahead of the first write, so they hold even if a write fails part way.
  ++index.generation;
  index.changed = true;
  for (const Pending& p : fresh) ENGINE_TRY(WriteNode(state, index, p.page, p.node));
  if (pageCount != index.header.pageCount) {
    index.header.pageCount = pageCount;
    ENGINE_TRY(WriteIndexCounts(state, index));
  }
  for (const Pending& p : existing) ENGINE_TRY(WriteNode(state, index, p.page, p.node));
  // After a root split the header still names the old root page, which by now holds just the left
  // half; this write makes the right half reachable.
  if (root != index.header.rootPage) {
    index.header.rootPage = root;
    ENGINE_TRY(WriteIndexCounts(state, index));
  }
  return kStatusOk;
}

// Takes the entry out of its leaf, corrects the separator above, rebalances towards the root and
// then gives back emptied pages. Each stage relies on the one before being written, since the next
// reads its pages again.
int RemoveEntry(EngineState& state, OpenIndexFile& index, const std::string& key,
                uint32_t record) {
  const int keyLength = index.layout.keyLength;
  KeyTarget target{reinterpret_cast<const uint8_t*>(key.data()), size_t(keyLength), true, record,
                   false};
  TreePath path;
  IndexEntry there;
  int status = SeekAtOrAfter(state, index, target, path, there);
  if (status == kStatusEndOfIndex) return kStatusKeyNotFound;
  ENGINE_TRY(status);
  if (!there.KeyIs(key) || there.record != record) return kStatusKeyNotFound;
  Node leaf;
  ENGINE_TRY(ReadNode(state, index, path.back().page, leaf));
  uint32_t slot = path.back().index;
  bool wasLast = slot + 1 == leaf.Count(keyLength);
  leaf.records.erase(leaf.records.begin() + slot);
  leaf.keys.erase(size_t(slot) * keyLength, keyLength);
  ++index.generation;
  index.changed = true;
  int level = int(path.size()) - 1;
  ENGINE_TRY(WriteNode(state, index, path[level].page, leaf));
  // The leaf is the root: it has no separator above and no neighbour, and may become empty.
  if (level == 0) return kStatusOk;
  // Removing the leaf's last entry lowers its highest key. This comes before Rebalance, which
  // carries the parent's separators into merged branches. A leaf left empty has no key to give and
  // is handled by the merge there.
  if (wasLast && leaf.Count(keyLength) > 0)
    ENGINE_TRY(Tighten(state, index, path, level, leaf.keys.substr(leaf.keys.size() - keyLength)));
  std::vector<uint32_t> freed;
  ENGINE_TRY(Rebalance(state, index, path, level, std::move(leaf), freed));
  if (!freed.empty()) ENGINE_TRY(ReleasePages(state, index, freed));
  return kStatusOk;
}

}  // namespace taplog
