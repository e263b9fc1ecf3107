// The two format units against their format tables, and against files that
// dBASE itself wrote.
#include <gtest/gtest.h>

#include <cstring>

#include "catalogue/engine/dbf_format.h"
#include "catalogue/engine/ndx_format.h"
#include "catalogue/tape_record.h"
#include "support/outside_files.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using testing::ReadWholeFile;

std::string Sample(const std::string& name) {
  return ReadWholeFile(testing::FixturePath("dbase-samples/" + name));
}
// Points into the string, so it holds only while the string lives unchanged.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
// Low byte first, whatever the machine's own order. The top byte is widened before its shift,
// since 0x80 or more shifted by 24 does not fit an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

TEST(DbfFormat, FileHeaderOffsets) {
  dbf::FileHeader h;
  h.version = 0x03;
  h.year = 126;
  h.month = 12;
  h.day = 31;
  h.recordCount = 0x01020304;
  h.headerLength = 897;
  h.recordLength = 553;
  h.languageDriver = 0x57;
  uint8_t out[32];
  // Filled with a value that is not 0, so that a byte the encoder fails to write shows up below.
  std::memset(out, 0xAA, sizeof out);
  dbf::EncodeFileHeader(h, out);
  EXPECT_EQ(out[0], 0x03);
  // Years count from 1900: 2026 is 126, or 0x7E as in the date check at the end.
  EXPECT_EQ(out[1], 126);
  EXPECT_EQ(out[2], 12);
  EXPECT_EQ(out[3], 31);
  EXPECT_EQ(U32(out + 4), 0x01020304u);
  EXPECT_EQ(out[4], 0x04);  // little-endian
  EXPECT_EQ(U16(out + 8), 897);
  EXPECT_EQ(U16(out + 10), 553);
  EXPECT_EQ(out[29], 0x57);  // language driver
  // The bytes without a value here must be written as 0, not left alone; only the language driver
  // at 29 is skipped.
  for (int i = 12; i < 32; ++i) {
    if (i == 29) continue;
    EXPECT_EQ(out[i], 0) << i;
  }
  dbf::FileHeader back = dbf::DecodeFileHeader(out);
  EXPECT_EQ(back.languageDriver, 0x57);
  EXPECT_EQ(back.recordCount, h.recordCount);
  EXPECT_EQ(back.headerLength, 897);
  EXPECT_EQ(back.recordLength, 553);
  EXPECT_EQ(back.year, 126);
  uint8_t date[3];
  dbf::EncodeDate(2026, 3, 9, date);
  EXPECT_EQ(date[0], 0x7E);
  EXPECT_EQ(date[1], 3);
  EXPECT_EQ(date[2], 9);
}

TEST(DbfFormat, FieldDescriptorOffsets) {
  uint8_t out[32];
  std::memset(out, 0xAA, sizeof out);
  dbf::EncodeFieldDescriptor({"TAPENO", 'C', 10, 0}, out);
  // The length 11 is given on both sides because the name is filled up with zero bytes, at which a
  // plain C string would end.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 11), std::string("TAPENO\0\0\0\0\0", 11));
  EXPECT_EQ(out[11], 'C');
  EXPECT_EQ(U32(out + 12), 0u);
  EXPECT_EQ(out[16], 10);
  EXPECT_EQ(out[17], 0);
  for (int i = 18; i < 32; ++i) EXPECT_EQ(out[i], 0) << i;
  dbf::FieldDescriptor back = dbf::DecodeFieldDescriptor(out);
  EXPECT_EQ(back.name, "TAPENO");
  EXPECT_EQ(back.type, 'C');
  EXPECT_EQ(back.width, 10);
}

TEST(DbfFormat, CatalogueHeaderLengthAndRecordLayout) {
  // 32 bytes of file header, 27 descriptors of 32 and one closing byte: 32 + 864 + 1 = 897.
  EXPECT_EQ(dbf::HeaderLengthFor(kFieldCount), 897);
  std::vector<dbf::FieldDescriptor> fields;
  for (const FieldLayout& f : kFields) fields.push_back({f.name, 'C', f.width, 0});
  dbf::FileHeader h;
  h.headerLength = 897;
  h.recordLength = 553;
  h.recordCount = 2;
  std::string header = dbf::EncodeTableHeader(h, fields);
  ASSERT_EQ(header.size(), 897u);
  // The closing byte follows the last descriptor: 32 + 27 * 32 = 896.
  EXPECT_EQ(uint8_t(header[896]), 0x0D);
  EXPECT_EQ(header.substr(32 * 27, 6), std::string("DESC3\0", 6));  // field 27 at 32 + 32 * 26
  std::vector<dbf::FieldDescriptor> read;
  // The 1 is the end-of-file byte after the second record: 897 + 1106 + 1 = 2004.
  EXPECT_EQ(dbf::ValidateTable(h, header, 897 + 2 * 553 + 1, read), "");
  EXPECT_EQ(read.size(), 27u);
  EXPECT_NE(dbf::ValidateTable(h, header, 897 + 553, read), "");  // one record short
  // Records are numbered from 1, so record 3 starts after two of them, at 897 + 1106 = 2003. That
  // is also where the records end when there are two.
  EXPECT_EQ(dbf::RecordOffset(h, 1), 897u);
  EXPECT_EQ(dbf::RecordOffset(h, 3), 897u + 2 * 553);
  EXPECT_EQ(dbf::EndOfRecords(h, 2), 897u + 2 * 553);
}

TEST(DbfFormat, FieldNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"TAPENO", "TAPENO"}, {"tapeno  ", "TAPENO"}, {"A_1", "A_1"},
               {"ABCDEFGHIJ", "ABCDEFGHIJ"}, {"ABCDEFGHIJK", ""}, {"", ""}, {"   ", ""},
               {"_A", ""}, {"9A", ""}, {"A B", ""}, {" A", ""}, {"A-B", ""}, {"\xC4", ""}};
  // A good name comes back in capitals without its trailing blanks, and "" means refused. Ten
  // characters pass and eleven do not, as the 11-byte slot also holds a closing zero. A blank in
  // front or inside is not trimmed but refuses the name.
  for (const Case& c : cases) EXPECT_EQ(dbf::NormalisedFieldName(c.in), c.out) << c.in;
}

TEST(DbfFormat, DbaseWrittenSampleTable) {
  std::string file = Sample("ndx-char.dbf");
  // The header decoder reads 32 bytes, so a shorter file must end the test here.
  ASSERT_GT(file.size(), 32u);
  dbf::FileHeader h = dbf::DecodeFileHeader(Bytes(file));
  EXPECT_EQ(h.version, 0x03);
  EXPECT_EQ(h.recordCount, 28u);
  EXPECT_EQ(h.headerLength, 65);
  // The one field of 78 bytes and the deletion mark in front of it. The header length above is 32
  // + 32 + 1 = 65.
  EXPECT_EQ(h.recordLength, 79);
  std::vector<dbf::FieldDescriptor> fields;
  // Memory junk in descriptor bytes 12-15 and 20 does not matter.
  EXPECT_EQ(dbf::ValidateTable(h, file.substr(0, h.headerLength), file.size(), fields), "");
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].name, "V1");
  EXPECT_EQ(fields[0].width, 78);
}

TEST(NdxFormat, CatalogueHeaders) {
  struct Case {
    int keyLength;
    const char* expression;
    // Low byte first: key length, keys per page, key type, entry size. An entry is a child, a
    // record and the key, rounded up to a multiple of 4: 8 + 45 = 53 gives 56. The count and the
    // trailing child take 8 bytes of the page, leaving 504, and 504 / 56 = 9 keys.
    const char* bytes12to23;
  } cases[] = {
      {50, "TAPENO+START+TITLE", "\x32\x00\x08\x00\x00\x00\x3C\x00\x00\x00\x00\x00"},
      {45, "TITLE+TAPENO", "\x2D\x00\x09\x00\x00\x00\x38\x00\x00\x00\x00\x00"},
      {22, "CABINET+SHELF+TAPENO", "\x16\x00\x0F\x00\x00\x00\x20\x00\x00\x00\x00\x00"},
  };
  for (const Case& c : cases) {
    uint8_t page[512];
    std::memset(page, 0xAA, sizeof page);
    ndx::EncodeHeader(ndx::NewHeader(c.keyLength, c.expression, 0), page);
    EXPECT_EQ(U32(page), 1u);
    EXPECT_EQ(U32(page + 4), 2u);
    EXPECT_EQ(U32(page + 8), 0u);
    // The length 12 is needed on both sides, as these bytes hold zeros.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(page + 12), 12), std::string(c.bytes12to23, 12))
        << c.expression;
    std::string expr = c.expression;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(page + 24), expr.size()), expr);
    // ASSERT stops at the first wrong byte; EXPECT could report hundreds.
    for (size_t i = 24 + expr.size(); i < 512; ++i) ASSERT_EQ(page[i], 0) << i;
    ndx::Header back;
    ASSERT_TRUE(ndx::DecodeHeader(page, back));
    EXPECT_EQ(back.expression, expr);
    // A new index is the header and one root page, so 1024 bytes is the size that fits its page
    // count of 2.
    EXPECT_EQ(ndx::ValidateHeader(back, 1024), "");
  }
}

TEST(NdxFormat, NodePages) {
  ndx::Layout layout{45, 56, 9};
  ndx::Node leaf;
  leaf.leaf = true;
  for (uint32_t i = 0; i < 9; ++i) {
    leaf.records.push_back(1000 + i);
    // The keys lie end to end in one string without padding: key i starts at i * 45.
    leaf.keys += std::string(45, char('a' + i));
  }
  uint8_t page[512];
  std::memset(page, 0xAA, sizeof page);
  ndx::EncodeNode(leaf, layout, page);
  EXPECT_EQ(U32(page), 9u);
  for (uint32_t i = 0; i < 9; ++i) {
    const uint8_t* e = page + 4 + i * 56;  // entries at the rounded stride
    EXPECT_EQ(U32(e), 0u);
    EXPECT_EQ(U32(e + 4), 1000 + i);
    EXPECT_EQ(e[8], 'a' + i);
    EXPECT_EQ(e[8 + 44], 'a' + i);
    // The key ends at 8 + 45 = 53 and the next entry starts at 56; the gap is written as 0.
    EXPECT_EQ(e[8 + 45], 0);  // padding
  }
  EXPECT_FALSE(ndx::IsBranch(page, layout));
  ndx::Node back = ndx::DecodeNode(page, layout);
  EXPECT_EQ(back.records, leaf.records);
  EXPECT_EQ(back.keys, leaf.keys);

  // A full branch: 9 keys and the trailing child in bytes 508-511.
  ndx::Node branch;
  branch.leaf = false;
  for (uint32_t i = 0; i <= 9; ++i) branch.children.push_back(10 + i);
  branch.keys = leaf.keys;
  // Written over the leaf on purpose of the next checks: bytes 8-11 still hold its record 1000,
  // which the branch must replace with 0.
  ndx::EncodeNode(branch, layout, page);
  EXPECT_EQ(U32(page + 4), 10u);
  EXPECT_EQ(U32(page + 8), 0u);  // record slot of a branch entry is 0
  // Nine entries end at 4 + 9 * 56 = 508, so the tenth child, 10 + 9 = 19, just fits and no record
  // slot follows it.
  EXPECT_EQ(U32(page + 508), 19u);
  EXPECT_TRUE(ndx::IsBranch(page, layout));
  back = ndx::DecodeNode(page, layout);
  EXPECT_EQ(back.children, branch.children);
  // A branch that is not full writes 0 in the trailing record slot.
  branch.children.resize(3);
  branch.keys.resize(2 * 45);
  // Filled again so that a trailing record slot left unwritten would read as 0xAAAAAAAA.
  std::memset(page, 0xAA, sizeof page);
  ndx::EncodeNode(branch, layout, page);
  // Three children go with two keys: the last child, 12, stands where a third entry would start,
  // at 4 + 112 = 116.
  EXPECT_EQ(U32(page + 4 + 2 * 56), 12u);
  EXPECT_EQ(U32(page + 4 + 2 * 56 + 4), 0u);
}

TEST(NdxFormat, DbaseWrittenSampleIndexes) {
  std::string file = Sample("ndx-char.ndx");
  // 11 pages of 512 bytes, which the page count below must match.
  ASSERT_EQ(file.size(), 5632u);
  ndx::Header h;
  ASSERT_TRUE(ndx::DecodeHeader(Bytes(file), h));
  EXPECT_EQ(h.rootPage, 10u);
  EXPECT_EQ(h.pageCount, 11u);
  EXPECT_EQ(h.keyLength, 78);
  EXPECT_EQ(h.maxKeys, 5);
  EXPECT_EQ(h.entrySize, 88);
  EXPECT_EQ(h.keyType, 0);
  EXPECT_EQ(h.expression, "v1 ");
  EXPECT_EQ(ndx::ValidateHeader(h, file.size()), "");
  ndx::Layout layout = ndx::LayoutOf(h);
  // Page numbers count from the start of the file with the header as page 0, so root page 10
  // starts at byte 5120.
  const uint8_t* root = Bytes(file) + 512 * 10;
  EXPECT_TRUE(ndx::IsBranch(root, layout));
  ndx::Node node = ndx::DecodeNode(root, layout);
  EXPECT_EQ(node.children.size(), node.Count(78) + 1);
  for (uint32_t child : node.children) EXPECT_TRUE(child >= 1 && child < 11) << child;

  // Numeric and date indexes share key type 1 and 8-byte keys. Their headers must decode, with
  // entries of 8 + 8 = 16 bytes and 504 / 16 = 31 keys, and only the validation refuses them, with
  // this very text.
  for (const char* name : {"ndx-num.ndx", "ndx-date.ndx"}) {
    std::string other = Sample(name);
    ndx::Header n;
    ASSERT_TRUE(ndx::DecodeHeader(Bytes(other), n)) << name;
    EXPECT_EQ(n.keyType, 1) << name;
    EXPECT_EQ(n.keyLength, 8) << name;
    EXPECT_EQ(n.entrySize, 16) << name;
    EXPECT_EQ(n.maxKeys, 31) << name;
    EXPECT_EQ(ndx::ValidateHeader(n, other.size()), "key type is not character") << name;
  }
}

}  // namespace
}  // namespace taplog
