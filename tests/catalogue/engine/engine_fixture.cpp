/*
 * Proves an index file sound by reading it whole and walking its tree, and makes keys of a fixed
 * length. Size and header are checked first, because the walk finds pages and entries through the
 * decoded header and layout. The recursion shares one set of seen pages, one leaf depth and one
 * previous entry, so it compares leaves across branches too. The first problem comes back as text
 * and ends the walk; "" means sound.
 */
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "catalogue/engine/ndx_format.h"
#include "support/temp_dir.h"

namespace taplog::testing {

namespace {

// Refers to the caller's bytes, which must outlive it. Nothing resets the state, so one object
// serves one walk.
struct TreeWalk {
  explicit TreeWalk(const std::string& bytes) : file(bytes) {}
  const std::string& file;
  ndx::Header header;
  ndx::Layout layout;
  std::set<uint32_t> seen;
  int leafDepth = -1;
  size_t entries = 0;
  bool havePrevious = false;
  std::string previousKey;
  uint32_t previousRecord = 0;

  const uint8_t* Page(uint32_t p) const {
    return reinterpret_cast<const uint8_t*>(file.data()) + size_t(p) * ndx::kPageSize;
  }
  // Walks the subtree; highest gets its highest key.
  std::string Walk(uint32_t page, int depth, bool isRoot, std::string& highest) {
    if (page < 1 || page >= header.pageCount) return "page " + std::to_string(page) + " out of range";
    // Also ends a cycle of child links, which would otherwise recurse forever.
    if (!seen.insert(page).second) return "page " + std::to_string(page) + " reached twice";
    const uint8_t* p = Page(page);
    uint32_t n = ndx::NodeCount(p);
    if (n > uint32_t(layout.maxKeys)) return "page " + std::to_string(page) + " too many keys";
    if (!ndx::IsBranch(p, layout)) {
      if (leafDepth < 0) leafDepth = depth;
      if (depth != leafDepth) return "leaf " + std::to_string(page) + " at another depth";
      if (n == 0 && !isRoot) return "empty leaf " + std::to_string(page);
      for (uint32_t i = 0; i < n; ++i) {
        std::string key(reinterpret_cast<const char*>(ndx::EntryKey(p, layout, i)), layout.keyLength);
        uint32_t record = ndx::EntryRecord(p, layout, i);
        if (ndx::EntryChild(p, layout, i) != 0 || record == 0) return "bad leaf entry";
        if (havePrevious && (key < previousKey || (key == previousKey && record <= previousRecord)))
          return "entries out of order at page " + std::to_string(page);
        havePrevious = true;
        previousKey = key;
        previousRecord = record;
        ++entries;
        highest = key;
      }
      return "";
    }
    // n keys go with n + 1 children; the last child has no key.
    for (uint32_t i = 0; i <= n; ++i) {
      uint32_t child = ndx::EntryChild(p, layout, i);
      if (i < n && ndx::EntryRecord(p, layout, i) != 0) return "branch entry with a record";
      std::string below;
      std::string problem = Walk(child, depth + 1, false, below);
      if (!problem.empty()) return problem;
      if (i < n) {
        std::string key(reinterpret_cast<const char*>(ndx::EntryKey(p, layout, i)), layout.keyLength);
        if (key != below) return "branch " + std::to_string(page) + " key " + std::to_string(i) +
                                 " is not the highest key below it";
      }
      // After the loop this is the last child's highest key, which the parent checks against its
      // own key for this page.
      highest = below;
    }
    return "";
  }
};

}  // namespace

std::string CheckIndexFile(const std::string& path, size_t* entries) {
  std::string file = ReadWholeFile(path);
  if (file.size() < 1024 || file.size() % ndx::kPageSize != 0) return "file size";
  TreeWalk walk{file};
  if (!ndx::DecodeHeader(reinterpret_cast<const uint8_t*>(file.data()), walk.header))
    return "header";
  std::string problem = ndx::ValidateHeader(walk.header, file.size());
  if (!problem.empty()) return problem;
  if (uint64_t(walk.header.pageCount) * ndx::kPageSize != file.size()) return "page count";
  walk.layout = ndx::LayoutOf(walk.header);
  std::string highest;
  problem = walk.Walk(walk.header.rootPage, 0, true, highest);
  if (!problem.empty()) return problem;
  // Page 0, the header, is never in seen: a new file of two pages has seen = {1}, and 1 + 1 = 2.
  if (walk.seen.size() + 1 != walk.header.pageCount) return "unreachable pages";
  if (entries != nullptr) *entries = walk.entries;
  return "";
}

std::string PadKey(const std::string& text, int length) {
  // Cuts before it pads: for length 6, "TOOLONG" gives "TOOLON" and "SHORT" gives "SHORT ".
  std::string key = text.substr(0, size_t(length));
  key.resize(size_t(length), ' ');
  return key;
}

}  // namespace taplog::testing
