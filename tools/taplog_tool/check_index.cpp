// The index half of the check (catalogue_check.h): the header, the walk of
// the tree page by page, and the entries against the table's records.
#include <algorithm>
#include <cctype>

#include "catalogue/engine/engine_bytes.h"
#include "catalogue/engine/ndx_format.h"
#include "check_support.h"
#include "console/base/text.h"

namespace taplog::tool::check {
namespace {

constexpr int kPage = ndx::kPageSize;
// Bounds the stack of open pages when damaged links form a long chain.
constexpr int kMaxDepth = 64;


// Drops blanks and capitalises, so an expression that differs from the expected one only in
// spacing or case is no fault.
std::string Canonical(const std::string& expression) {
  std::string out;
  for (char ch : expression)
    if (ch != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// The header of index (0-2); false when the tree cannot be walked with it.
bool CheckIndexHeader(Report& r, const std::string& name, int index, const std::string& page0,
                      uint64_t size, ndx::Header& header) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(page0.data());
  const bool terminated = ndx::DecodeHeader(bytes, header);
  const IndexLayout& want = kIndexLayouts[index];
  // Cleared only by faults that leave the walk without a usable entry layout or starting page. A
  // wrong expression, key type, unique flag or page count is reported and the tree is still
  // walked.
  bool walkable = true;
  if (!terminated || Canonical(header.expression) != want.expression)
    r.Fault(name, "key expression is " + Shown(header.expression) + (terminated ? "" : " without a NUL") +
                      ", not " + want.expression);
  if (header.keyLength != want.keyLength) {
    r.Fault(name, "key length is " + std::to_string(header.keyLength) + ", not " +
                      std::to_string(want.keyLength));
    walkable = false;
  }
  if (header.keyType != ndx::kKeyTypeCharacter)
    r.Fault(name, "key type is " + std::to_string(header.keyType) + ", not 0 (character)");
  // Worked out from the expected key length, not the one in the header, so a wrong length there
  // does not shift what the next two checks compare with.
  const int entrySize = ndx::EntrySizeFor(want.keyLength);
  // The size is judged as four bytes from offset 18: the upper two, at 20, must be zero, and the
  // message shows all four as one number.
  if (header.entrySize != entrySize || bytes::Get16(bytes + 20) != 0) {
    r.Fault(name, "key entry size is " + std::to_string(bytes::Get32(bytes + 18)) + ", not " +
                      std::to_string(entrySize));
    walkable = false;
  }
  if (header.maxKeys != ndx::MaxKeysFor(entrySize)) {
    r.Fault(name, "keys per page is " + std::to_string(header.maxKeys) + ", not " +
                      std::to_string(ndx::MaxKeysFor(entrySize)));
    walkable = false;
  }
  if (header.unique != 0) r.Fault(name, "unique flag is " + std::to_string(header.unique) + ", not 0");
  const uint64_t pages = size / kPage;
  if (header.pageCount != pages)
    r.Fault(name, "the header counts " + Counted(header.pageCount, "page") + ", the file has " +
                      std::to_string(pages));
  // Page 0 is the header, so the root is page 1 at the lowest and the last page of the file at the
  // highest.
  if (header.rootPage < 1 || header.rootPage >= pages) {
    r.Fault(name, "root page " + std::to_string(header.rootPage) + " is outside the file's " +
                      Counted(pages, "page"));
    walkable = false;
  }
  if (header.reserved8 != 0) r.Note(name, "reserved header bytes 8-11 are not zero");
  if (header.reserved22 != 0) r.Note(name, "reserved header byte 22 is not zero");
  return walkable;
}

// The walk of one index tree in key order, page by page, every page at most
// once.
class TreeWalk {
 public:
  // seen_ has one flag for each page. counts_ has one counter for each readable record, and stays
  // empty when the table's content is unknown; Entry then returns before using it.
  TreeWalk(Report& r, std::string name, ReadFile& file, const ndx::Layout& layout,
           uint32_t pages, const TableFacts& facts, int index)
      : r_(r), name_(std::move(name)), file_(file), layout_(layout), pages_(pages),
        facts_(facts), index_(index), seen_(pages, false),
        counts_(facts.contentKnown ? facts.readable : 0, 0) {}

  // Depth first with a stack of its own instead of recursion. Only branches are pushed; Enter
  // deals with a leaf on the spot, so a tree of one leaf never reaches Step.
  void Walk(uint32_t root) {
    root_ = root;
    Frame top;
    if (Enter(root, 0, top)) stack_.push_back(std::move(top));
    while (!stack_.empty()) Step();
    ReportTree();
    // After a structural fault part of the tree may not have been visited, and its records would
    // wrongly show as missing.
    if (structural_.count == 0) ReportContent();
  }

 private:
  // A branch being worked through. It keeps its own copy of the page, because its entries are read
  // again after each child's whole subtree is done.
  struct Frame {
    uint32_t page = 0;
    int depth = 0;
    std::string bytes;
    uint32_t count = 0;
    uint32_t next = 0;           // next child to visit (branch)
    uint64_t keysBefore = 0;     // keys seen before the child in progress
  };

  const uint8_t* Bytes(const Frame& f) const {
    return reinterpret_cast<const uint8_t*>(f.bytes.data());
  }
  std::string PageName(uint32_t page) const { return "page " + std::to_string(page); }

  // Reads a page for the walk; false (with the fault noted) when it cannot be
  // entered.
  bool Enter(uint32_t page, int depth, Frame& f) {
    if (page < 1 || page >= pages_) {
      structural_.Add(PageName(page) + " is outside the file");
      return false;
    }
    // Catches loops as well as two branches sharing a child, so the walk ends however the links
    // run.
    if (seen_[page]) {
      structural_.Add(PageName(page) + " is reached twice");
      return false;
    }
    // Marked before the depth and read checks, so a page refused by them is not listed a second
    // time as unreached.
    seen_[page] = true;
    if (depth > kMaxDepth) {
      structural_.Add(PageName(page) + " lies deeper than " + std::to_string(kMaxDepth) + " levels");
      return false;
    }
    f.page = page;
    f.depth = depth;
    if (!file_.ReadAt(uint64_t(page) * kPage, kPage, f.bytes)) {
      structural_.Add(PageName(page) + " cannot be read");
      return false;
    }
    f.count = ndx::NodeCount(Bytes(f));
    // Must precede any use of the entries: a count above the maximum would lead KeyAt and the
    // entry readers past the end of the page.
    if (f.count > uint32_t(layout_.maxKeys)) {
      structural_.Add(PageName(page) + " holds " + Counted(f.count, "key") + ", at most " +
                      std::to_string(layout_.maxKeys) + " fit");
      return false;
    }
    // False is also the normal answer for a leaf: its entries have been handled here and there is
    // nothing to push.
    if (!ndx::IsBranch(Bytes(f), layout_)) {
      Leaf(f);
      return false;
    }
    return true;
  }

  // The key at its full stored length, blanks included. Comparing such strings goes by unsigned
  // byte value, which is the order the index is checked for.
  std::string KeyAt(const Frame& f, uint32_t i) const {
    return std::string(reinterpret_cast<const char*>(ndx::EntryKey(Bytes(f), layout_, i)),
                       size_t(layout_.keyLength));
  }

  void Leaf(const Frame& f) {
    // The first leaf reached sets the depth that all later ones are held to.
    if (leafDepth_ < 0) leafDepth_ = f.depth;
    if (f.depth != leafDepth_)
      structural_.Add("leaf " + PageName(f.page) + " at depth " + std::to_string(f.depth) +
                      ", other leaves at " + std::to_string(leafDepth_));
    // An empty root is simply an index without entries, so it is not noted.
    if (f.count == 0 && f.page != root_) emptyLeaves_.Add(PageName(f.page));
    for (uint32_t i = 0; i < f.count; ++i) {
      const uint32_t child = ndx::EntryChild(Bytes(f), layout_, i);
      const uint32_t record = ndx::EntryRecord(Bytes(f), layout_, i);
      if (child != 0) structural_.Add("leaf " + PageName(f.page) + " entry " + std::to_string(i) + " has a child pointer");
      Entry(KeyAt(f, i), record, f.page);
    }
  }

  // One leaf entry, in walk order.
  void Entry(const std::string& key, uint32_t record, uint32_t page) {
    // Only the first key after a separator is held against it; the ascending order checked below
    // covers the keys that follow.
    if (!floor_.empty() && key < floor_)
      belowSeparator_.Add(PageName(page) + " " + Shown(key));
    floor_.clear();
    if (keys_ > 0) {
      // Equal keys must come in rising record number. The same record twice under one key passes
      // here and is caught by counts_ instead.
      if (key < lastKey_) unordered_.Add(PageName(page) + " " + Shown(key));
      else if (key == lastKey_ && record < lastRecord_)
        duplicatesUnordered_.Add("records " + std::to_string(lastRecord_) + ", " + std::to_string(record));
    }
    lastKey_ = key;
    lastRecord_ = record;
    ++keys_;
    // Record numbers start at 1. Past this test, and with the content known, record - 1 is a valid
    // index into counts_, live and keyHashes.
    if (record == 0 || (facts_.headerCount > 0 && record > facts_.headerCount) ||
        (facts_.contentKnown && record > facts_.readable)) {
      outside_.Add(std::to_string(record));
      return;
    }
    if (!facts_.contentKnown) return;
    uint8_t& seen = counts_[record - 1];
    // Stops at 2, as ReportContent only asks for none, one or more; the 8-bit counter therefore
    // cannot wrap round to 0.
    if (seen < 2) ++seen;
    if (!facts_.live[record - 1]) {
      erased_.Add(std::to_string(record));
    } else if (KeyHash(key.data(), key.size()) != facts_.keyHashes[index_][record - 1]) {
      wrongKey_.Add("record " + std::to_string(record) + " under " + Shown(key));
    }
  }

  // Visits the next child of the branch on top of the stack, or closes it.
  void Step() {
    Frame& f = stack_.back();
    const uint8_t* bytes = Bytes(f);
    // The child visited last time is complete only now, with everything below it, so this is the
    // moment to compare its highest key with the separator.
    if (f.next > 0) AfterChild(f, f.next - 1);
    // A branch with count keys has count + 1 children: with 2 keys, children 0, 1 and 2 are
    // visited, and the page is closed when next is 3.
    if (f.next > f.count) {
      stack_.pop_back();
      return;
    }
    const uint32_t i = f.next++;
    const uint32_t child = ndx::EntryChild(bytes, layout_, i);
    if (i < f.count && ndx::EntryRecord(bytes, layout_, i) != 0)
      structural_.Add("branch " + PageName(f.page) + " entry " + std::to_string(i) + " has record number " +
                      std::to_string(ndx::EntryRecord(bytes, layout_, i)) + " (must be 0)");
    // The trailing child has no key, and on a full page its record slot may lie past the page's
    // end; the offset is tested before the slot is read.
    if (i == f.count && EntryOffset(i) + 8 <= uint32_t(kPage) &&
        ndx::EntryRecord(bytes, layout_, i) != 0)
      trailingSlots_.Add(PageName(f.page));
    if (child == 0) {
      structural_.Add("branch " + PageName(f.page) + (i == f.count ? " has no trailing child" : " entry " + std::to_string(i) + " has no child"));
      return;
    }
    // Lets AfterChild tell whether this child brought any keys.
    f.keysBefore = keys_;
    Frame next;
    const int depth = f.depth + 1;
    // Must stay the last step: push_back may move the stack's frames, and f would then refer to
    // freed memory.
    if (Enter(child, depth, next)) stack_.push_back(std::move(next));
  }

  // Offset of entry i in a page.
  uint32_t EntryOffset(uint32_t i) const { return 4 + i * uint32_t(layout_.entrySize); }

  // After child i of f: its highest key against the separator i.
  void AfterChild(const Frame& f, uint32_t i) {
    // The trailing child has no separator of its own to be compared with.
    if (i >= f.count) return;
    const std::string separator = KeyAt(f, i);
    // If the child held no keys, lastKey_ still belongs to an earlier page and says nothing about
    // this separator.
    if (keys_ > f.keysBefore) {
      // With separator M, a highest key of N is a fault, since a search for N would be led past
      // this child. A highest key of L is only noted.
      if (lastKey_ > separator)
        separatorLow_.Add("branch " + PageName(f.page) + " key " + std::to_string(i));
      else if (lastKey_ < separator)
        separatorHigh_.Add("branch " + PageName(f.page) + " key " + std::to_string(i));
    }
    // The next child's first key may equal the separator but not sort below it. When a nested
    // branch closes, its parent's separator replaces the one set inside.
    floor_ = separator;
  }

  void ReportTree() {
    r_.FaultIf(name_, "faults in the tree's pages and links", structural_);
    r_.FaultIf(name_, "keys sorting below the key before them", unordered_);
    r_.FaultIf(name_, "runs of equal keys not in record-number order", duplicatesUnordered_);
    r_.FaultIf(name_, "branch keys sorting below the highest key under them", separatorLow_);
    r_.FaultIf(name_, "keys sorting below the branch key before their page", belowSeparator_);
    r_.FaultIf(name_, "entries pointing at no record of the table", outside_);
    r_.NoteIf(name_, "branch keys above the highest key under them", separatorHigh_);
    r_.NoteIf(name_, "empty leaves other than the root", emptyLeaves_);
    r_.NoteIf(name_, "branch pages with a record number after their trailing child", trailingSlots_);
    Tally unreached;
    // Starts at 1 because page 0 is the header, which no link leads to.
    for (uint32_t page = 1; page < pages_; ++page)
      if (!seen_[page]) unreached.Add(PageName(page));
    r_.NoteIf(name_, "pages the tree does not reach", unreached);
    // Depth counts from 0, so the number of levels is one more; if no leaf was reached, one level
    // is shown.
    r_.Line(name_ + ": " + Counted(keys_, "entry", "entries") + " in " + Counted(pages_, "page") +
            ", " + Counted(leafDepth_ < 0 ? 1 : leafDepth_ + 1, "level"));
  }

  void ReportContent() {
    if (!facts_.contentKnown) {
      r_.Note(name_, "entries not compared with the records: the table could not be read");
      return;
    }
    Tally missing, twice;
    // Goes over every readable record, as the walk alone cannot show one that is absent. An erased
    // record with no entry is as it should be and is not listed.
    for (uint32_t n = 1; n <= facts_.readable; ++n) {
      if (counts_[n - 1] > 1) twice.Add(std::to_string(n));
      if (counts_[n - 1] == 0 && facts_.live[n - 1]) missing.Add(std::to_string(n));
    }
    r_.FaultIf(name_, "live records missing", missing);
    r_.FaultIf(name_, "records in the index more than once", twice);
    r_.FaultIf(name_, "erased records in the index", erased_);
    r_.FaultIf(name_, "entries under another key than the one cut from their record", wrongKey_);
  }

 private:
  uint32_t root_ = 0;
  Report& r_;
  const std::string name_;
  ReadFile& file_;
  const ndx::Layout layout_;
  const uint32_t pages_;
  const TableFacts& facts_;
  const int index_;
  std::vector<bool> seen_;
  std::vector<uint8_t> counts_;
  std::vector<Frame> stack_;
  int leafDepth_ = -1;
  uint64_t keys_ = 0;
  std::string lastKey_;
  uint32_t lastRecord_ = 0;
  std::string floor_;  // the separator the next key must not sort below
  Tally structural_, unordered_, duplicatesUnordered_, separatorLow_, separatorHigh_,
      belowSeparator_, outside_, emptyLeaves_, trailingSlots_, erased_, wrongKey_;
};

}  // namespace

void CheckIndex(Report& r, const std::string& name, int index, const TableFacts& facts) {
  FileState fs;
  // Any answer but -1 means the file is not there.
  if (FileExists(fs, name) != -1) {
    r.Fault(name, "missing");
    return;
  }
  ReadFile file;
  if (!file.Open(name)) {
    r.Fault(name, "cannot be read");
    r.Unreadable();
    return;
  }
  const uint64_t size = static_cast<uint64_t>(file.size);
  // The fault does not end the check: a file of 1300 bytes is reported and then treated as 2 whole
  // pages.
  if (size < 2 * kPage || size % kPage != 0)
    r.Fault(name, Counted(size, "byte") + ": not whole 512-byte pages, a header and at least one node");
  std::string page0;
  if (size < kPage || !file.ReadAt(0, kPage, page0)) {
    r.Note(name, "tree not checked: no header page");
    return;
  }
  ndx::Header header;
  // A header that passes agrees with the expected key length, entry size and keys per page, so the
  // layout taken from it below is the expected one.
  if (!CheckIndexHeader(r, name, index, page0, size, header)) {
    r.Note(name, "tree not checked: the header does not describe it");
    return;
  }
  // The division drops a partial page at the end, so each page number the walk accepts lies wholly
  // inside the file.
  TreeWalk walk(r, name, file, ndx::LayoutOf(header), static_cast<uint32_t>(size / kPage), facts,
                index);
  walk.Walk(header.rootPage);
}

}  // namespace taplog::tool::check
