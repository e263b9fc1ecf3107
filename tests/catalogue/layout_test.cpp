/*
 * Feeds hand-built table headers and index descriptions to the layout checks and compares the
 * status each one returns. The table tests start from one good header, change some bytes or the
 * file size, and expect either acceptance or the particular status for that damage. The index test
 * passes its values directly, so neither kind needs a file on disk or an open engine.
 */
#include "catalogue/catalogue_layout.h"

#include <gtest/gtest.h>

#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"

namespace taplog {
namespace {

// The header of a catalogue table holding count records, as dBASE III writes it.
std::string CatalogueHeader(uint32_t count) {
  std::string h(kTableHeaderLength, '\0');
  h[0] = 0x03;
  h[1] = 126;
  h[2] = 5;
  h[3] = 17;
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>(count >> (8 * i));
  h[8] = static_cast<char>(kTableHeaderLength & 0xFF);
  h[9] = static_cast<char>(kTableHeaderLength >> 8);
  h[10] = static_cast<char>(kRecordLength & 0xFF);
  h[11] = static_cast<char>(kRecordLength >> 8);
  for (int f = 0; f < kFieldCount; ++f) {
    // Descriptor f starts after the 32 fixed bytes and the f descriptors before it. Replacing as
    // many bytes as the name has keeps the header's length and leaves the rest of the name NUL.
    std::size_t at = 32 * (f + 1);
    std::string name = kFields[f].name;
    h.replace(at, name.size(), name);
    h[at + 11] = 'C';
    h[at + 16] = static_cast<char>(kFields[f].width);
  }
  h[kTableHeaderLength - 1] = 0x0D;
  return h;
}

// The final 1 is the end-of-file byte. Widening count first keeps the product out of 32-bit
// arithmetic, which would wrap at about 7.8 million records.
uint64_t SizeFor(uint32_t count) { return kTableHeaderLength + uint64_t(count) * kRecordLength + 1; }

TEST(TableLayout, TheCatalogueTableAndItsDeviations) {
  struct Case {
    const char* what;
    // Changes a good header in place. 32 + 32 * 2 is the first name byte of the third field, and
    // 32 + 16 is the width of the first.
    void (*spoil)(std::string& header);
    // Added to the size of a three-record file: -1 drops only the end-of-file byte, which is
    // accepted, while -554 drops a 553-byte record as well, so the header promises more than the
    // file holds.
    int64_t sizeDelta;
    int status;
  } cases[] = {
      {"the catalogue's table", [](std::string&) {}, 0, kStatusOk},
      {"no end-of-file byte", [](std::string&) {}, -1, kStatusOk},
      {"dBASE IV's junk in descriptor bytes 12-15 and 20",
       [](std::string& h) { h[32 + 12] = 0x7F; h[32 + 20] = 1; }, 0, kStatusOk},
      {"field name in lower case", [](std::string& h) { h[32 + 32 * 2] = 's'; }, 0, kStatusOk},
      {"memo version byte", [](std::string& h) { h[0] = char(0x83); }, 0, kStatusNotDbf},
      {"record length 552", [](std::string& h) { h[10] = char(0x28); }, 0, kStatusBadRecordLength},
      {"header length 929", [](std::string& h) { h[8] = char(0xA1); }, 0, kStatusBadRecordLength},
      {"a field renamed", [](std::string& h) { h[32 + 32 * 4] = 'X'; }, 0, kStatusNotCatalogueField},
      {"a numeric field", [](std::string& h) { h[32 + 11] = 'N'; }, 0, kStatusNotCatalogueField},
      {"widths swapped, same length",
       [](std::string& h) { h[32 + 16] = 35; h[64 + 16] = 10; }, 0, kStatusNotCatalogueField},
      {"decimals on a field", [](std::string& h) { h[32 + 17] = 1; }, 0, kStatusNotCatalogueField},
      {"no header terminator", [](std::string& h) { h[896] = 0; }, 0, kStatusNotDbf},
      {"truncated: a record short", [](std::string&) {}, -554, kStatusNotDbf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string header = CatalogueHeader(3);
    c.spoil(header);
    EXPECT_EQ(CheckTableLayout(header, SizeFor(3) + c.sizeDelta), c.status);
  }
}

TEST(TableLayout, ShortHeadersAndTheRecordCount) {
  // 70000 is 0x11170, stored as 70 11 01 00, so reading only two of the bytes would give 4464.
  std::string header = CatalogueHeader(70000);
  EXPECT_EQ(HeaderRecordCount(header), 70000u);
  EXPECT_EQ(CheckTableLayout(header, SizeFor(70000)), kStatusOk);
  EXPECT_EQ(CheckTableLayout(header.substr(0, 40), 40), kStatusNotDbf);
  EXPECT_EQ(CheckTableLayout(header.substr(0, 20), 20), kStatusNotDbf);
  EXPECT_EQ(CheckTableLayout("", 0), kStatusNotDbf);
  EXPECT_EQ(HeaderRecordCount("abc"), 0u);
}

TEST(IndexLayout, ExpressionsKeyLengthsAndFlags) {
  // Key lengths are sums of field widths: 10 + 5 + 35 = 50, 35 + 10 = 45 and 6 + 6 + 10 = 22. Case
  // and blanks in an expression do not matter, but the order of its fields does.
  struct Case {
    int index;
    int unique;
    std::string expression;
    int keyLength, keyType, status;
  } cases[] = {
      {0, 0, "TAPENO+START+TITLE", 50, 0, kStatusOk},
      {1, 0, "title+tapeno ", 45, 0, kStatusOk},  // as dBASE writes it
      {2, 0, "CABINET + SHELF + TAPENO", 22, 0, kStatusOk},
      {0, 0, "TITLE+TAPENO", 50, 0, kStatusNotNdx},
      {0, 0, "", 50, 0, kStatusNotNdx},
      {1, 0, "TITLE+TAPENO", 44, 0, kStatusBadKeyLength},
      {2, 0, "CABINET+SHELF+TAPENO", 50, 0, kStatusBadKeyLength},
      {1, 1, "TITLE+TAPENO", 45, 0, kStatusNotNdx},
      {1, 0, "TITLE+TAPENO", 45, 1, kStatusNotNdx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(CheckIndexLayout(c.index, c.unique, c.expression, c.keyLength, c.keyType),
              c.status);
  }
}

}  // namespace
}  // namespace taplog
