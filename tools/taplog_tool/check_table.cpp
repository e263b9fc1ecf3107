// The table half of the check (catalogue_check.h).
#include <algorithm>
#include <cstring>

#include "catalogue/engine/dbf_format.h"
#include "catalogue/record_storage.h"
#include "catalogue/tape_record.h"
#include "check_support.h"
#include "console/base/text.h"

namespace taplog::tool::check {
namespace {

constexpr int kLanguageDriverByte = 29;
constexpr uint8_t kCodePage437Driver = 0x01;


// Returns false for a wrong version byte, header length or record length, since the later steps
// rest on that layout; a bad date or a stray reserved byte is reported but leaves the records
// checkable. Reads head up to byte 31, so the caller must supply at least 32 bytes.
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
  // Bytes 14, 15 and 28 become faults and the others notes, so a nonzero byte 20 alone gives a
  // note. Byte 29 is passed over because it has its own test below.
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

// Needs the full header in head, as the terminator is read from its last byte. Descriptors are
// compared by position, so a valid field in the wrong place still counts as wrong.
bool CheckFieldList(Report& r, const std::string& name, const std::string& head) {
  Tally wrong;
  for (int field = 0; field < kFieldCount; ++field) {
    const auto* at = reinterpret_cast<const uint8_t*>(head.data()) + 32 + 32 * field;
    const dbf::FieldDescriptor d = dbf::DecodeFieldDescriptor(at);
    const FieldLayout& want = kFields[field];
    std::string padded(want.name);
    padded.resize(11, '\0');
    // The name is compared as 11 raw bytes, NUL padding included, so leftover bytes behind a
    // shorter name count as a difference too.
    if (head.compare(static_cast<size_t>(32 + 32 * field), 11, padded) != 0 || d.type != 'C' ||
        d.width != want.width || d.decimals != 0)
      wrong.Add("field " + std::to_string(field + 1) + " " + Shown(d.name) + " " +
                (d.type >= 0x20 && d.type < 0x7F ? std::string(1, d.type)
                                                 : Hex(static_cast<uint8_t>(d.type))) +
                " " + std::to_string(d.width) + "." +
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
  // The count is widened before multiplying, because a large count from a damaged header would
  // overflow 32 bits. Ten records end at 897 + 5530 = 6427, so a complete file has 6428 bytes.
  const uint64_t end = kTableHeaderLength + uint64_t(count) * kRecordLength;
  // The division drops a partly present last record: with ten counted and 3000 bytes in the file,
  // 2103 / 553 gives 3. The unsigned subtraction relies on CheckTable having turned away files
  // shorter than the header.
  readable = static_cast<uint32_t>(std::min<uint64_t>(count, (size - kTableHeaderLength) / kRecordLength));
  if (size < end) {
    r.Fault(name, "the file is " + Counted(size, "byte") + ": the header counts " +
                      Counted(count, "record") + ", only " + std::to_string(readable) +
                      (readable == 1 ? " is" : " are") + " there (the table is cut short)");
    return;
  }
  std::string byte;
  if (size == end) {
    r.Fault(name, "no end-of-file byte 0x1A after the last record");
  } else if (file.ReadAt(end, 1, byte) && static_cast<uint8_t>(byte[0]) != dbf::kEndOfFile) {
    r.Fault(name, "the byte after the last record is " + Hex(static_cast<uint8_t>(byte[0])) +
                      ", not the end-of-file byte 0x1A");
  }
  // With ten records counted, a file of 6981 bytes has 6981 - 6427 - 1 = 553 surplus bytes,
  // reported as one whole record.
  if (size > end + 1)
    r.Fault(name, Counted(size - end - 1, "byte") + " after the end-of-file byte (" +
                      Counted((size - end - 1) / kRecordLength, "whole record") +
                      " the header does not count: an append never confirmed)");
}

// Fills live and keyHashes, with record n at position n - 1, and sets contentKnown at the very
// end. After a failed batch the arrays are only partly filled and contentKnown stays false, so
// test it before using them.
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
      // A record with an unknown flag is reported above yet goes on as live, since "*" alone marks
      // an erased one.
      facts.live[first + i] = image[0] != '*';
      std::memcpy(record.bytes, image, kRecordLength);
      // Erased records are hashed as well, which keeps positions in step with record numbers.
      for (int index = 0; index < kIndexCount; ++index) {
        const std::string key = IndexKey(record, index);
        facts.keyHashes[index][first + i] = KeyHash(key.data(), key.size());
      }
    }
  }
  r.FaultIf(name, "records with a deletion flag neither \" \" nor \"*\" (record, flag)", badFlags);
  r.FaultIf(name, "records holding NUL bytes (other dBASE readers cut fields there)", nuls);
  facts.contentKnown = true;
  r.Line(name + ": " + Counted(facts.headerCount, "record") + " (" +
         std::to_string(facts.readable - erased) + " live, " + std::to_string(erased) +
         " erased), " + Counted(file.size, "byte"));
}

}  // namespace

// Works from the header inwards and stops where the next step would have nothing reliable to read.
// Each early return leaves contentKnown false, though headerCount is already set once the first 32
// bytes are decoded.
TableFacts CheckTable(Report& r, const std::string& name) {
  TableFacts facts;
  ReadFile file;
  if (!file.Open(name)) {
    r.Fault(name, "cannot be read");
    r.Unreadable();
    return facts;
  }
  std::string head;
  // Capped at the file's size, so a file of 32 to 896 bytes still has its leading fields checked
  // before it is refused as too short.
  const size_t headBytes = static_cast<size_t>(std::min<int64_t>(file.size, kTableHeaderLength));
  if (file.size < 32 || !file.ReadAt(0, headBytes, head)) {
    r.Fault(name, Counted(file.size, "byte") + ": too short for a table header");
    return facts;
  }
  const dbf::FileHeader header = dbf::DecodeFileHeader(reinterpret_cast<const uint8_t*>(head.data()));
  facts.headerCount = header.recordCount;
  bool sound = CheckFileHeader(r, name, head, header);
  if (file.size < kTableHeaderLength) {
    r.Fault(name, Counted(file.size, "byte") + ": too short for the 897-byte header");
    return facts;
  }
  // Unlike &&, this runs the field check even when the header has already failed, so one run
  // reports the faults of both.
  sound &= CheckFieldList(r, name, head);
  if (!sound) {
    r.Note(name, "records not checked: the header is not the catalogue's");
    return facts;
  }
  // Must come before ReadRecords, which sizes its arrays and its loop by the readable count set
  // here.
  CheckTableSize(r, name, file, header.recordCount, facts.readable);
  ReadRecords(r, name, file, facts);
  return facts;
}

}  // namespace taplog::tool::check
