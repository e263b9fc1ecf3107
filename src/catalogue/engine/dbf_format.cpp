/*
 * Translates between header structures and the bytes of a dBASE III table, and judges whether a
 * header read from a file is sound. The encoders clear their output before filling it, and
 * EncodeTableHeader joins them into one block. ValidateTable goes the other way, decoding each
 * descriptor and checking that lengths, widths and record count agree with the file size. Encoders
 * and decoders take bare pointers, so the caller must supply buffers of the full fixed size.
 */
#include "catalogue/engine/dbf_format.h"

#include <cctype>
#include <cstring>

#include "catalogue/engine/engine_bytes.h"

namespace taplog::dbf {

using bytes::Get16;
using bytes::Get32;
using bytes::Put16;
using bytes::Put32;

int HeaderLengthFor(int fieldCount) {
  return kFileHeaderSize + kFieldDescriptorSize * fieldCount + 1;
}

void EncodeFileHeader(const FileHeader& header, uint8_t* out) {
  std::memset(out, 0, kFileHeaderSize);
  out[0] = header.version;
  out[1] = header.year;
  out[2] = header.month;
  out[3] = header.day;
  Put32(out + 4, header.recordCount);
  Put16(out + 8, header.headerLength);
  Put16(out + 10, header.recordLength);
  out[kLanguageDriverOffset] = header.languageDriver;
}

FileHeader DecodeFileHeader(const uint8_t* in) {
  FileHeader header;
  header.version = in[0];
  header.year = in[1];
  header.month = in[2];
  header.day = in[3];
  header.recordCount = Get32(in + 4);
  header.headerLength = Get16(in + 8);
  header.recordLength = Get16(in + 10);
  header.languageDriver = in[kLanguageDriverOffset];
  return header;
}

void EncodeRecordCount(uint32_t count, uint8_t* out4) { Put32(out4, count); }

void EncodeDate(int year, int month, int day, uint8_t* out3) {
  // One byte holds the years 1900 to 2155; 2024 is stored as 124.
  out3[0] = uint8_t(year - 1900);
  out3[1] = uint8_t(month);
  out3[2] = uint8_t(day);
}

void EncodeFieldDescriptor(const FieldDescriptor& field, uint8_t* out) {
  std::memset(out, 0, kFieldDescriptorSize);
  // At most 10 bytes are copied, so byte 10 keeps the NUL from the memset; a longer name is cut.
  std::memcpy(out, field.name.data(), std::min<size_t>(field.name.size(), kMaxFieldNameLength));
  out[11] = uint8_t(field.type);
  out[16] = uint8_t(field.width);
  out[17] = uint8_t(field.decimals);
}

FieldDescriptor DecodeFieldDescriptor(const uint8_t* in) {
  FieldDescriptor field;
  // Bounded at 11 because a name from another writer may fill the whole area without a NUL.
  size_t length = 0;
  while (length < 11 && in[length] != 0) ++length;
  field.name.assign(reinterpret_cast<const char*>(in), length);
  field.type = char(in[11]);
  field.width = in[16];
  field.decimals = in[17];
  return field;
}

std::string EncodeTableHeader(const FileHeader& header,
                              const std::vector<FieldDescriptor>& fields) {
  std::string out(HeaderLengthFor(int(fields.size())), '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(&out[0]);
  // The lengths in header are written as given, so the caller must already have set them to suit
  // fields, or ValidateTable will refuse the result.
  EncodeFileHeader(header, p);
  for (size_t i = 0; i < fields.size(); ++i)
    EncodeFieldDescriptor(fields[i], p + kFileHeaderSize + kFieldDescriptorSize * i);
  p[out.size() - 1] = kFieldListEnd;
  return out;
}

std::string NormalisedFieldName(const std::string& name) {
  size_t end = name.size();
  while (end > 0 && name[end - 1] == ' ') --end;
  if (end == 0 || end > size_t(kMaxFieldNameLength)) return "";
  std::string out;
  for (size_t i = 0; i < end; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    bool digit = c >= '0' && c <= '9';
    // Inner blanks are refused, since only trailing ones were trimmed: "TAPE NO" gives "". Plain
    // ASCII ranges keep accented letters out whatever the locale.
    if (!(letter || digit || c == '_') || (i == 0 && !letter)) return "";
    out += char(std::toupper(c));
  }
  return out;
}

namespace {

bool KnownFieldType(char type) {
  return type == 'C' || type == 'N' || type == 'L' || type == 'D' || type == 'M' ||
         type == 'F';
}

}  // namespace

std::string ValidateTable(const FileHeader& header, const std::string& headerBytes,
                          uint64_t fileSize, std::vector<FieldDescriptor>& fields) {
  // A failure inside the loop leaves the descriptors decoded so far, so fields may be used only
  // when the result is "".
  fields.clear();
  if (fileSize < uint64_t(kFileHeaderSize)) return "shorter than a table header";
  if (header.version != kVersionDbase3 && header.version != kVersionDbase3Memo)
    return "version byte is not dBASE III";
  // 32 + 32 * n + 1, where some writers put one NUL after the terminator.
  int length = header.headerLength;
  if (length < HeaderLengthFor(1)) return "header length too small";
  // The division drops the optional extra NUL: 897 gives 27 fields with rest 0, and 898 gives 27
  // with rest 1. The minimum length tested above ensures at least one field.
  int fieldCount = (length - kFileHeaderSize - 1) / kFieldDescriptorSize;
  int rest = length - HeaderLengthFor(fieldCount);
  if (rest != 0 && rest != 1) return "header length does not fit whole field descriptors";
  if (uint64_t(length) > fileSize || headerBytes.size() < size_t(length))
    return "file shorter than its header";
  const uint8_t* p = reinterpret_cast<const uint8_t*>(headerBytes.data());
  // Located from the field count, not from length, as the extra NUL may be the last byte; for both
  // 897 and 898 this is byte 896.
  if (p[HeaderLengthFor(fieldCount) - 1] != kFieldListEnd) return "field list not ended by 0x0D";
  // Starts at 1 for the erase flag, which has no descriptor.
  int recordLength = 1;
  for (int i = 0; i < fieldCount; ++i) {
    const uint8_t* d = p + kFileHeaderSize + kFieldDescriptorSize * i;
    if (d[0] == kFieldListEnd) return "field list ends before the header length says";
    FieldDescriptor field = DecodeFieldDescriptor(d);
    if (field.name.empty() || !KnownFieldType(field.type) || field.width == 0)
      return "bad field descriptor";
    recordLength += field.width;
    fields.push_back(field);
  }
  if (recordLength != header.recordLength) return "record length is not the sum of the widths";
  // The end-of-file byte is not counted: 1000 catalogue records need 897 + 553000 = 553897 bytes.
  uint64_t needed = EndOfRecords(header, header.recordCount);
  if (fileSize < needed) return "file shorter than its record count says";
  return "";
}

}  // namespace taplog::dbf
