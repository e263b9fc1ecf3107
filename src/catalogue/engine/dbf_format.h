// Byte layout of a dBASE III table (.DBF): pure encode, decode and checks over
// byte buffers, no file access. All integers are little-endian.
//
// File header, bytes 0-31:
//   offset size  meaning
//        0    1  version: 0x03 dBASE III without memo (0x83 with a memo file)
//        1    1  year of the last update - 1900 (readers also meet year % 100)
//        2    1  month of the last update, 1-12
//        3    1  day of the last update, 1-31
//        4    4  number of records, erased ones included
//        8    2  header length = 32 + 32 * fields + 1
//       10    2  record length = 1 (erase flag) + sum of the field widths
//       12   17  reserved, written as zeros
//       29    1  language driver: the code page of the text. New tables get
//                0x01 (code page 437), which dBASE III ignores and later
//                readers decode by; a table made elsewhere keeps its own.
//       30    2  reserved, written as zeros
//
// Field descriptor, 32 bytes each, field i (from 0) at 32 + 32 * i:
//   offset size  meaning
//        0   11  name: up to 10 ASCII characters, NUL-filled (byte 10 is NUL)
//       11    1  type: 'C', 'N', 'L', 'D' (or 'M', 'F' from other writers)
//       12    4  field data address, written as zero, ignored on reading
//       16    1  width in bytes
//       17    1  decimal count (0 for 'C')
//       18   14  reserved, written as zeros, ignored on reading
//
// After the last descriptor comes the terminator byte 0x0D; the header length
// counts it. Record r (from 1) starts at headerLength + (r - 1) * recordLength:
// the flag byte (' ' live, '*' erased), then the fields with no separators.
// One 0x1A end-of-file byte follows the last record.
//
// The catalogue table: 27 fields, header 32 + 27 * 32 + 1 = 897 bytes,
// record 553 bytes, so an empty table is 898 bytes long.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace taplog::dbf {

constexpr int kFileHeaderSize = 4 + 4 + 2 + 2 + 20;         // 32
constexpr int kFieldDescriptorSize = 11 + 1 + 4 + 1 + 1 + 14;  // 32
constexpr uint8_t kVersionDbase3 = 0x03;
constexpr uint8_t kVersionDbase3Memo = 0x83;
constexpr uint8_t kFieldListEnd = 0x0D;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr int kMaxFieldNameLength = 10;
constexpr int kMaxFields = 128;          // dBASE III's limit
constexpr int kMaxRecordLength = 4000;   // dBASE III's limit
constexpr int kRecordCountOffset = 4;
constexpr int kDateOffset = 1;
constexpr int kLanguageDriverOffset = 29;
constexpr uint8_t kLanguageDriverCp437 = 0x01;

struct FileHeader {
  uint8_t version = kVersionDbase3;
  uint8_t year = 0;   // year - 1900
  uint8_t month = 1;
  uint8_t day = 1;
  uint32_t recordCount = 0;
  uint16_t headerLength = 0;
  uint16_t recordLength = 0;
  uint8_t languageDriver = 0;  // byte 29; 0 says nothing about the code page
};

struct FieldDescriptor {
  std::string name;  // without the NUL padding
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

// Header length of a table with this many fields (terminator included).
int HeaderLengthFor(int fieldCount);

void EncodeFileHeader(const FileHeader& header, uint8_t* out32);
FileHeader DecodeFileHeader(const uint8_t* in32);
void EncodeRecordCount(uint32_t count, uint8_t* out4);
void EncodeDate(int year, int month, int day, uint8_t* out3);

void EncodeFieldDescriptor(const FieldDescriptor& field, uint8_t* out32);
FieldDescriptor DecodeFieldDescriptor(const uint8_t* in32);

// The whole header of a new, empty table: file header, descriptors and the
// terminator (headerLength bytes; the end-of-file byte is not part of it).
std::string EncodeTableHeader(const FileHeader& header,
                              const std::vector<FieldDescriptor>& fields);

// A field name as DefineField takes it: trailing blanks end the name; the
// rest must be 1 to 10 letters, digits or underscores, the first a letter.
// Gives the upper-case name, or "" when the name is not acceptable.
std::string NormalisedFieldName(const std::string& name);

// Checks a table header read from a file of fileSize bytes. header is the
// decoded file header, headerBytes the first headerLength bytes of the file
// (or fewer when the file is shorter). On success fills fields and gives "";
// otherwise gives the reason the file is not a sound dBASE III table.
// A file longer than the records need is sound (an append that did not get
// to update the count leaves one); a shorter one is not.
std::string ValidateTable(const FileHeader& header, const std::string& headerBytes,
                          uint64_t fileSize, std::vector<FieldDescriptor>& fields);

// Byte offset of record n (from 1).
inline uint64_t RecordOffset(const FileHeader& header, uint32_t n) {
  return uint64_t(header.headerLength) + uint64_t(n - 1) * header.recordLength;
}
// Byte offset just after the last record (where the end-of-file byte goes).
inline uint64_t EndOfRecords(const FileHeader& header, uint32_t count) {
  return uint64_t(header.headerLength) + uint64_t(count) * header.recordLength;
}

}  // namespace taplog::dbf
