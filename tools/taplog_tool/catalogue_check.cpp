#include "catalogue_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>

#include "catalogue/catalogue_layout.h"
#include "catalogue/close_record.h"
#include "catalogue/engine/dbf_format.h"
#include "catalogue/engine/engine_bytes.h"
#include "catalogue/engine/ndx_format.h"
#include "catalogue/record_storage.h"
#include "catalogue/tape_record.h"
#include "console/files.h"
#include "tool_catalogue.h"

namespace taplog::tool {
namespace {

constexpr int kPage = ndx::kPageSize;
constexpr int kMaxExamples = 5;
constexpr int kMaxDepth = 64;
constexpr int kLanguageDriverByte = 29;
constexpr uint8_t kCodePage437Driver = 0x01;

// ---------------------------------------------------------------- report

// Faults of one kind, counted, with the first few examples.
struct Tally {
  uint64_t count = 0;
  std::vector<std::string> examples;
  void Add(const std::string& example) {
    if (count++ < kMaxExamples) examples.push_back(example);
  }
};

std::string WithExamples(const std::string& what, const Tally& tally) {
  std::string text = what + ": " + std::to_string(tally.count);
  if (tally.examples.empty()) return text;
  text += " (";
  for (size_t i = 0; i < tally.examples.size(); ++i) text += (i ? ", " : "") + tally.examples[i];
  if (tally.count > tally.examples.size()) text += ", ...";
  return text + ")";
}

class Report {
 public:
  explicit Report(CheckReport& report) : report_(report) {}
  void Line(const std::string& text) { report_.lines.push_back(text); }
  void Fault(const std::string& file, const std::string& what) {
    report_.lines.push_back("FAULT " + file + ": " + what);
    ++report_.faults;
  }
  void Note(const std::string& file, const std::string& what) {
    report_.lines.push_back("note  " + file + ": " + what);
    ++report_.notes;
  }
  void FaultIf(const std::string& file, const std::string& what, const Tally& tally) {
    if (tally.count > 0) Fault(file, WithExamples(what, tally));
  }
  void NoteIf(const std::string& file, const std::string& what, const Tally& tally) {
    if (tally.count > 0) Note(file, WithExamples(what, tally));
  }
  void Unreadable() { report_.unreadable = true; }

 private:
  CheckReport& report_;
};

// A key or text shown with bytes outside printable ASCII as \xNN.
std::string Shown(const std::string& bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 0x20 && code < 0x7F && ch != '"' && ch != '\\') {
      out += ch;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", code);
      out += escape;
    }
  }
  return out + "\"";
}

std::string Levels(int levels) {
  return std::to_string(levels) + (levels == 1 ? " level" : " levels");
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// ---------------------------------------------------------------- files

struct ReadFile {
  FileState fs;
  int handle = -1;
  int64_t size = -1;
  ~ReadFile() {
    if (handle >= 0) CloseFile(fs, handle);
  }
  bool Open(const std::string& name) {
    OpenFileForReading(fs, name, handle);
    if (handle < 0) return false;
    size = FileSize(fs, handle);
    return size >= 0;
  }
  // count bytes at offset into buffer (resized); false when fewer are there.
  bool ReadAt(uint64_t offset, size_t count, std::string& buffer) {
    buffer.assign(count, '\0');
    SeekFile(fs, handle, static_cast<int64_t>(offset));
    if (FileError(fs)) return false;
    ReadBlock(fs, handle, buffer);
    return !FileError(fs);
  }
};

uint64_t KeyHash(const char* bytes, size_t length) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (size_t i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

// ---------------------------------------------------------------- table

// What the index checks need of the table: the records' state and the hashes
// of the keys cut from their fields.
struct TableFacts {
  bool contentKnown = false;  // the records could be read
  uint32_t headerCount = 0;   // record count of the header (0 when unreadable)
  uint32_t readable = 0;      // records present in the file
  std::vector<uint8_t> live;  // per record from 1 (index 0): 1 live, 0 erased
  std::vector<uint64_t> keyHashes[kIndexCount];
};

bool CheckFileHeader(Report& r, const std::string& name, const std::string& head,
                     const dbf::FileHeader& header) {
  bool sound = true;
  if (header.version != dbf::kVersionDbase3) {
    r.Fault(name, "version byte is " + Hex(header.version) + ", not 0x03 (dBASE III)");
    sound = false;
  }
  if (header.month < 1 || header.month > 12 || header.day < 1 || header.day > 31)
    r.Fault(name, "last-update date bytes " + std::to_string(header.year) + " " +
                      std::to_string(header.month) + " " + std::to_string(header.day) +
                      " are no date");
  if (header.headerLength != kTableHeaderLength) {
    r.Fault(name, "header length is " + std::to_string(header.headerLength) + ", not 897");
    sound = false;
  }
  if (header.recordLength != kRecordLength) {
    r.Fault(name, "record length is " + std::to_string(header.recordLength) + ", not 553");
    sound = false;
  }
  Tally harmful, other;
  for (int at = 12; at < 32; ++at) {
    if (at == kLanguageDriverByte || head[static_cast<size_t>(at)] == 0) continue;
    if (at == 14 || at == 15 || at == 28) harmful.Add("byte " + std::to_string(at));
    else other.Add("byte " + std::to_string(at));
  }
  const auto driver = static_cast<uint8_t>(head[kLanguageDriverByte]);
  if (driver != kCodePage437Driver)
    r.Note(name, "language driver byte 29 is " + Hex(driver) +
                     ", not 0x01 (code page 437): other readers may take the text for another code page");
  r.FaultIf(name, "reserved header bytes later dBASE reads as flags, not zero", harmful);
  r.NoteIf(name, "reserved header bytes not zero", other);
  return sound;
}

bool CheckFieldList(Report& r, const std::string& name, const std::string& head) {
  Tally wrong;
  for (int field = 0; field < kFieldCount; ++field) {
    const auto* at = reinterpret_cast<const uint8_t*>(head.data()) + 32 + 32 * field;
    const dbf::FieldDescriptor d = dbf::DecodeFieldDescriptor(at);
    const FieldLayout& want = kFields[field];
    std::string padded(want.name);
    padded.resize(11, '\0');
    if (head.compare(static_cast<size_t>(32 + 32 * field), 11, padded) != 0 || d.type != 'C' ||
        d.width != want.width || d.decimals != 0)
      wrong.Add("field " + std::to_string(field + 1) + " " + Shown(d.name) + " " +
                std::string(1, d.type) + " " + std::to_string(d.width) + "." +
                std::to_string(d.decimals) + ", not " + want.name + " C " +
                std::to_string(want.width) + ".0");
  }
  r.FaultIf(name, "field descriptors not the catalogue's", wrong);
  const bool terminated = static_cast<uint8_t>(head[kTableHeaderLength - 1]) == dbf::kFieldListEnd;
  if (!terminated)
    r.Fault(name, "the field list does not end with 0x0D at byte 896 (found " +
                      Hex(static_cast<uint8_t>(head[kTableHeaderLength - 1])) + ")");
  return wrong.count == 0 && terminated;
}

// Record count against the file size and the end-of-file byte.
void CheckTableSize(Report& r, const std::string& name, ReadFile& file, uint32_t count,
                    uint32_t& readable) {
  const uint64_t size = static_cast<uint64_t>(file.size);
  const uint64_t end = kTableHeaderLength + uint64_t(count) * kRecordLength;
  readable = static_cast<uint32_t>(std::min<uint64_t>(count, (size - kTableHeaderLength) / kRecordLength));
  if (size < end) {
    r.Fault(name, "the file is " + std::to_string(size) + " bytes: the header counts " +
                      std::to_string(count) + " records, only " + std::to_string(readable) +
                      " are there (the table is cut short)");
    return;
  }
  std::string byte;
  if (size == end) {
    r.Fault(name, "no end-of-file byte 0x1A after the last record");
  } else if (file.ReadAt(end, 1, byte) && static_cast<uint8_t>(byte[0]) != dbf::kEndOfFile) {
    r.Fault(name, "the byte after the last record is " + Hex(static_cast<uint8_t>(byte[0])) +
                      ", not the end-of-file byte 0x1A");
  }
  if (size > end + 1)
    r.Fault(name, std::to_string(size - end - 1) + " bytes after the end-of-file byte (" +
                      std::to_string((size - end - 1) / kRecordLength) +
                      " whole records the header does not count: an append never confirmed)");
}

void ReadRecords(Report& r, const std::string& name, ReadFile& file, TableFacts& facts) {
  Tally badFlags, nuls;
  uint32_t erased = 0;
  facts.live.assign(facts.readable, 0);
  for (auto& hashes : facts.keyHashes) hashes.assign(facts.readable, 0);
  constexpr uint32_t kBatch = 2048;
  std::string chunk;
  TapeRecord record;
  for (uint32_t first = 0; first < facts.readable; first += kBatch) {
    const uint32_t n = std::min(kBatch, facts.readable - first);
    if (!file.ReadAt(kTableHeaderLength + uint64_t(first) * kRecordLength,
                     size_t(n) * kRecordLength, chunk)) {
      r.Fault(name, "records from " + std::to_string(first + 1) + " on cannot be read");
      r.Unreadable();
      return;
    }
    for (uint32_t i = 0; i < n; ++i) {
      const char* image = chunk.data() + size_t(i) * kRecordLength;
      const uint32_t number = first + i + 1;
      if (image[0] != ' ' && image[0] != '*') badFlags.Add(std::to_string(number) + " " + Hex(static_cast<uint8_t>(image[0])));
      if (std::memchr(image, 0, kRecordLength) != nullptr) nuls.Add(std::to_string(number));
      erased += image[0] == '*';
      facts.live[first + i] = image[0] != '*';
      std::memcpy(record.bytes, image, kRecordLength);
      for (int index = 0; index < kIndexCount; ++index) {
        const std::string key = IndexKey(record, index);
        facts.keyHashes[index][first + i] = KeyHash(key.data(), key.size());
      }
    }
  }
  r.FaultIf(name, "records with a deletion flag neither \" \" nor \"*\" (record, flag)", badFlags);
  r.FaultIf(name, "records holding NUL bytes (other dBASE readers cut fields there)", nuls);
  facts.contentKnown = true;
  r.Line(name + ": " + std::to_string(facts.headerCount) + " records (" +
         std::to_string(facts.readable - erased) + " live, " + std::to_string(erased) +
         " erased), " + std::to_string(file.size) + " bytes");
}

TableFacts CheckTable(Report& r, const std::string& name) {
  TableFacts facts;
  ReadFile file;
  if (!file.Open(name)) {
    r.Fault(name, "cannot be read");
    r.Unreadable();
    return facts;
  }
  std::string head;
  const size_t headBytes = static_cast<size_t>(std::min<int64_t>(file.size, kTableHeaderLength));
  if (file.size < 32 || !file.ReadAt(0, headBytes, head)) {
    r.Fault(name, std::to_string(file.size) + " bytes: too short for a table header");
    return facts;
  }
  const dbf::FileHeader header = dbf::DecodeFileHeader(reinterpret_cast<const uint8_t*>(head.data()));
  facts.headerCount = header.recordCount;
  bool sound = CheckFileHeader(r, name, head, header);
  if (file.size < kTableHeaderLength) {
    r.Fault(name, std::to_string(file.size) + " bytes: too short for the 897-byte header");
    return facts;
  }
  sound &= CheckFieldList(r, name, head);
  if (!sound) {
    r.Note(name, "records not checked: the header is not the catalogue's");
    return facts;
  }
  CheckTableSize(r, name, file, header.recordCount, facts.readable);
  ReadRecords(r, name, file, facts);
  return facts;
}

// ---------------------------------------------------------------- index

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
  const int entrySize = ndx::EntrySizeFor(want.keyLength);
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
    r.Fault(name, "the header counts " + std::to_string(header.pageCount) + " pages, the file has " +
                      std::to_string(pages));
  if (header.rootPage < 1 || header.rootPage >= pages) {
    r.Fault(name, "root page " + std::to_string(header.rootPage) + " is outside the file's " +
                      std::to_string(pages) + " pages");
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
  TreeWalk(Report& r, std::string name, ReadFile& file, const ndx::Layout& layout,
           uint32_t pages, const TableFacts& facts, int index)
      : r_(r), name_(std::move(name)), file_(file), layout_(layout), pages_(pages),
        facts_(facts), index_(index), seen_(pages, false),
        counts_(facts.contentKnown ? facts.readable : 0, 0) {}

  void Walk(uint32_t root) {
    root_ = root;
    Frame top;
    if (Enter(root, 0, top)) stack_.push_back(std::move(top));
    while (!stack_.empty()) Step();
    ReportTree();
    if (structural_.count == 0) ReportContent();
  }

 private:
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
    if (seen_[page]) {
      structural_.Add(PageName(page) + " is reached twice");
      return false;
    }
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
    if (f.count > uint32_t(layout_.maxKeys)) {
      structural_.Add(PageName(page) + " holds " + std::to_string(f.count) + " keys, at most " +
                      std::to_string(layout_.maxKeys) + " fit");
      return false;
    }
    if (!ndx::IsBranch(Bytes(f), layout_)) {
      Leaf(f);
      return false;
    }
    return true;
  }

  std::string KeyAt(const Frame& f, uint32_t i) const {
    return std::string(reinterpret_cast<const char*>(ndx::EntryKey(Bytes(f), layout_, i)),
                       size_t(layout_.keyLength));
  }

  void Leaf(const Frame& f) {
    if (leafDepth_ < 0) leafDepth_ = f.depth;
    if (f.depth != leafDepth_)
      structural_.Add("leaf " + PageName(f.page) + " at depth " + std::to_string(f.depth) +
                      ", other leaves at " + std::to_string(leafDepth_));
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
    if (!floor_.empty() && key < floor_)
      belowSeparator_.Add(PageName(page) + " " + Shown(key));
    floor_.clear();
    if (keys_ > 0) {
      if (key < lastKey_) unordered_.Add(PageName(page) + " " + Shown(key));
      else if (key == lastKey_ && record < lastRecord_)
        duplicatesUnordered_.Add("records " + std::to_string(lastRecord_) + ", " + std::to_string(record));
    }
    lastKey_ = key;
    lastRecord_ = record;
    ++keys_;
    if (record == 0 || (facts_.headerCount > 0 && record > facts_.headerCount) ||
        (facts_.contentKnown && record > facts_.readable)) {
      outside_.Add(std::to_string(record));
      return;
    }
    if (!facts_.contentKnown) return;
    uint8_t& seen = counts_[record - 1];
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
    if (f.next > 0) AfterChild(f, f.next - 1);
    if (f.next > f.count) {
      stack_.pop_back();
      return;
    }
    const uint32_t i = f.next++;
    const uint32_t child = ndx::EntryChild(bytes, layout_, i);
    if (i < f.count && ndx::EntryRecord(bytes, layout_, i) != 0)
      structural_.Add("branch " + PageName(f.page) + " entry " + std::to_string(i) + " has record number " +
                      std::to_string(ndx::EntryRecord(bytes, layout_, i)) + " (must be 0)");
    if (i == f.count && EntryOffset(i) + 8 <= uint32_t(kPage) &&
        ndx::EntryRecord(bytes, layout_, i) != 0)
      trailingSlots_.Add(PageName(f.page));
    if (child == 0) {
      structural_.Add("branch " + PageName(f.page) + (i == f.count ? " has no trailing child" : " entry " + std::to_string(i) + " has no child"));
      return;
    }
    f.keysBefore = keys_;
    Frame next;
    const int depth = f.depth + 1;
    if (Enter(child, depth, next)) stack_.push_back(std::move(next));
  }

  // Offset of entry i in a page.
  uint32_t EntryOffset(uint32_t i) const { return 4 + i * uint32_t(layout_.entrySize); }

  // After child i of f: its highest key against the separator i.
  void AfterChild(const Frame& f, uint32_t i) {
    if (i >= f.count) return;
    const std::string separator = KeyAt(f, i);
    if (keys_ > f.keysBefore) {
      if (lastKey_ > separator)
        separatorLow_.Add("branch " + PageName(f.page) + " key " + std::to_string(i));
      else if (lastKey_ < separator)
        separatorHigh_.Add("branch " + PageName(f.page) + " key " + std::to_string(i));
    }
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
    for (uint32_t page = 1; page < pages_; ++page)
      if (!seen_[page]) unreached.Add(PageName(page));
    r_.NoteIf(name_, "pages the tree does not reach", unreached);
    r_.Line(name_ + ": " + std::to_string(keys_) + " entries in " + std::to_string(pages_) +
            " pages, " + Levels(leafDepth_ < 0 ? 1 : leafDepth_ + 1));
  }

  void ReportContent() {
    if (!facts_.contentKnown) {
      r_.Note(name_, "entries not compared with the records: the table could not be read");
      return;
    }
    Tally missing, twice;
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

void CheckIndex(Report& r, const std::string& name, int index, const TableFacts& facts) {
  FileState fs;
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
  if (size < 2 * kPage || size % kPage != 0)
    r.Fault(name, std::to_string(size) + " bytes: not whole 512-byte pages, a header and at least one node");
  std::string page0;
  if (size < kPage || !file.ReadAt(0, kPage, page0)) {
    r.Note(name, "tree not checked: no header page");
    return;
  }
  ndx::Header header;
  if (!CheckIndexHeader(r, name, index, page0, size, header)) {
    r.Note(name, "tree not checked: the header does not describe it");
    return;
  }
  TreeWalk walk(r, name, file, ndx::LayoutOf(header), static_cast<uint32_t>(size / kPage), facts,
                index);
  walk.Walk(header.rootPage);
}

}  // namespace

CheckReport CheckCatalogueFiles(const std::string& baseName) {
  CheckReport result;
  Report r(result);
  const std::string tableName = baseName + ".DBF";
  const TableFacts facts = CheckTable(r, tableName);
  for (int index = 0; index < kIndexCount; ++index)
    CheckIndex(r, baseName + std::to_string(index + 1) + ".NDX", index, facts);
  FileState fs;
  if (FileExists(fs, tableName + ".JNL") == -1)
    r.Note(tableName + ".JNL", "a change in place was under way when a run ended; opening the catalogue finishes it");
  return result;
}

int RunCheck(const std::string& baseName, std::FILE* out, std::FILE* err) {
  if (!CatalogueTableExists(baseName)) {
    std::fprintf(err, "taplog-tool: no catalogue %s in this folder (%s.DBF not found)\n",
                 baseName.c_str(), baseName.c_str());
    return 2;
  }
  ToolCatalogue catalogue(err);
  NameCatalogueFiles(catalogue.files, baseName);
  ClaimCatalogue(catalogue.con, catalogue.files);
  CheckReport report = CheckCatalogueFiles(baseName);
  if (catalogue.files.lastRunUnclean) {
    report.lines.push_back("note  " + catalogue.files.runName +
                           ": the last run ended with the catalogue open; the next start of "
                           "taplog rebuilds the indexes");
    ++report.notes;
  } else {
    const std::string changed = FileChangedSinceClose(catalogue.files, catalogue.files.run.found);
    if (!changed.empty()) {
      report.lines.push_back("note  " + changed +
                             ": not as TAPLOG's last clean close left it (or no close is "
                             "recorded); the next start of taplog rebuilds the indexes");
      ++report.notes;
    }
  }
  for (const std::string& line : report.lines) std::fprintf(out, "%s\n", line.c_str());
  if (report.faults == 0) {
    std::fprintf(out, "catalogue %s: sound\n", baseName.c_str());
  } else {
    std::fprintf(out, "catalogue %s: %d %s found\n", baseName.c_str(), report.faults,
                 report.faults == 1 ? "fault" : "faults");
  }
  if (std::fflush(out) != 0) return 2;
  if (report.unreadable) return 2;
  return report.faults == 0 ? 0 : 1;
}

}  // namespace taplog::tool
