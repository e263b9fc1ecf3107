// The pieces the check's two halves share (catalogue_check.h tells what is
// checked): the report with its counted faults and notes, the files read as
// bytes, and what the table tells the index checks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/catalogue_layout.h"
#include "catalogue_check.h"
#include "console/base/files.h"

namespace taplog::tool::check {

constexpr int kMaxExamples = 5;

// ---------------------------------------------------------------- report

// Faults of one kind, counted, with the first few examples.
struct Tally {
  uint64_t count = 0;
  std::vector<std::string> examples;
  void Add(const std::string& example) {
    if (count++ < kMaxExamples) examples.push_back(example);
  }
};

inline std::string WithExamples(const std::string& what, const Tally& tally) {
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
inline std::string Shown(const std::string& bytes) {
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

inline std::string Hex(unsigned value) {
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

inline uint64_t KeyHash(const char* bytes, size_t length) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (size_t i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}


// What the index checks need of the table: the records' state and the hashes
// of the keys cut from their fields.
struct TableFacts {
  bool contentKnown = false;  // the records could be read
  uint32_t headerCount = 0;   // record count of the header (0 when unreadable)
  uint32_t readable = 0;      // records present in the file
  std::vector<uint8_t> live;  // per record from 1 (index 0): 1 live, 0 erased
  std::vector<uint64_t> keyHashes[kIndexCount];
};

// The table's own checks; what they learnt of the records.
TableFacts CheckTable(Report& r, const std::string& name);
// The checks of index (0-2) in the file name, against the table's facts.
void CheckIndex(Report& r, const std::string& name, int index, const TableFacts& facts);

}  // namespace taplog::tool::check
