/*
 * Compares a table's header and an index's properties with the one layout the catalogue accepts,
 * the first mismatch deciding the engine status returned. The table check goes from lengths to
 * field descriptors to file size, so that later steps read only bytes already known to exist.
 * Names and key expressions are brought to one canonical form before they are compared.
 */
#include "catalogue/catalogue_layout.h"

#include <cctype>

#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"

namespace taplog {

// Written as Canonical returns them, upper case without blanks; any other spelling here would
// never match.
const IndexLayout kIndexLayouts[kIndexCount] = {
    {"TAPENO+START+TITLE", 50},
    {"TITLE+TAPENO", 45},
    {"CABINET+SHELF+TAPENO", 22},
};

namespace {

constexpr int kDescriptorLength = 32;
constexpr char kHeaderEnd = 0x0D;

unsigned Byte(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// Low byte first: 0x81 0x03 gives 0x0381, or 897.
unsigned Little16(const std::string& bytes, std::size_t at) {
  return Byte(bytes, at) | Byte(bytes, at + 1) << 8;
}

// Upper case without blanks, cut at the first NUL.
std::string Canonical(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\0') break;
    if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// Field 0 is described at byte 32, field 26 at 864. The header must already be known to hold 897
// bytes.
bool FieldMatches(const std::string& header, int field) {
  const std::size_t at = kDescriptorLength * (field + 1);
  const FieldLayout& layout = kFields[field];
  return Canonical(header.substr(at, 11)) == layout.name && header[at + 11] == 'C' &&
         static_cast<int>(Byte(header, at + 16)) == layout.width && Byte(header, at + 17) == 0;
}

}  // namespace

uint32_t HeaderRecordCount(const std::string& header) {
  if (header.size() < 8) return 0;
  return Little16(header, 4) | static_cast<uint32_t>(Little16(header, 6)) << 16;
}

int CheckTableLayout(const std::string& header, uint64_t fileSize) {
  if (header.size() < 32 || Byte(header, 0) != 0x03) return kStatusNotDbf;
  if (Little16(header, 8) != kTableHeaderLength || Little16(header, 10) != kRecordLength)
    return kStatusBadRecordLength;
  if (header.size() < static_cast<std::size_t>(kTableHeaderLength)) return kStatusNotDbf;
  for (int field = 0; field < kFieldCount; ++field)
    if (!FieldMatches(header, field)) return kStatusNotCatalogueField;
  if (header[kTableHeaderLength - 1] != kHeaderEnd) return kStatusNotDbf;
  // Worked in 64 bits, since a 32-bit count times 553 can overflow. For 1000 records, 897 + 553000
  // = 553897 bytes are needed; a longer file passes.
  const uint64_t needed =
      kTableHeaderLength + static_cast<uint64_t>(HeaderRecordCount(header)) * kRecordLength;
  if (fileSize < needed) return kStatusNotDbf;
  return kStatusOk;
}

int CheckIndexLayout(int index, int uniqueFlag, const std::string& keyExpression,
                     int keyLength, int keyType) {
  const IndexLayout& layout = kIndexLayouts[index];
  if (Canonical(keyExpression) != layout.expression || keyType != 0 || uniqueFlag != 0)
    return kStatusNotNdx;
  if (keyLength != layout.keyLength) return kStatusBadKeyLength;
  return kStatusOk;
}

bool IsIndexHeaderOf(int index, const std::string& firstPage) {
  constexpr std::size_t kExpressionAt = 24;
  // Canonical stops at the first NUL, so page bytes after it do not count.
  return firstPage.size() > kExpressionAt &&
         Canonical(firstPage.substr(kExpressionAt)) == kIndexLayouts[index].expression;
}

}  // namespace taplog
