// Damaged and foreign files: each gets its status, never a crash or a hang,
// and opening and reading leave the file's bytes as they were.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "catalogue/engine/table_engine.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using namespace taplog::testing;

// Overwrites two bytes in place, low byte first as the DBF and NDX headers store numbers. It never
// grows the string, so at + 1 must lie inside it.
void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}
// Reads back what Put32 writes, from the highest byte down: 2C 01 00 00 gives 0, 0, 1 and then
// 0x12C, which is 300. The cast to uint8_t matters because a negative char would set all the
// higher bits.
uint32_t Get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + i]);
  return v;
}

// One way to spoil a good file: apply edits a copy of its bytes, and status is what opening the
// result must give. The tree cases hold 0, since their damage shows only when pages are read.
struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;
  int status;
};

// Builds sound files and hands them back as byte strings, so a test can damage a fresh copy for
// each case and write it under another name.
struct CorruptTest : ::testing::Test {
  TempDir dir;
  TableEngine engine;
  int status = -1;

  void SetUp() override { SetSyncWrites(engine, false); }

  // A catalogue table with three records, closed.
  std::string GoodTable() {
    // The file is read only after the close, so that the bytes returned are those of a finished
    // table.
    CatalogueHandles h = CreateCatalogue(engine, "GOOD");
    for (int i = 0; i < 3; ++i)
      AddCatalogueRecord(engine, h, Record(std::to_string(i), "T").At("0", "A", "1"));
    CloseCatalogue(engine, h);
    return ReadWholeFile("GOOD.DBF");
  }
  // An index of key length 100 (4 keys a page) with 300 entries, closed.
  std::string DeepIndex() {
    // With 4 keys and so at most 5 children a page, three levels reach 100 entries at most. 300
    // entries therefore need at least four, and the root's children are branches themselves, as
    // the tree cases below need.
    int h = 0, unique = 0, type = 0, length = 100;
    std::string expression = "DEEP";
    OpenIndex(engine, h, status, "DEEP.NDX", 3, unique, expression, length, type, kCreateIndex);
    for (uint32_t r = 1; r <= 300; ++r) AddKey(engine, h, status, PadKey(std::to_string(r), 100), r);
    CloseIndex(engine, h, status);
    // Shows that the index is sound to begin with, so a bad status later comes from the damage.
    EXPECT_EQ(CheckIndexFile("DEEP.NDX"), "");
    return ReadWholeFile("DEEP.NDX");
  }
};

TEST_F(CorruptTest, TablesThatAreNotSoundDbaseThree) {
  const std::string good = GoodTable();
  // Offsets are those of the DBF header: version at 0, record count at 4, header length at 8,
  // record length at 10, then 32-byte descriptors from 32 with the type at +11 and the width at
  // +16. Here the 27 descriptors end at 896, where the terminator stands, so the header is 897
  // bytes long. The two cases with status 0 still hold all three records whole.
  const Damage cases[] = {
      {"empty file", [](std::string& s) { s.clear(); }, kStatusNotDbf},
      {"shorter than a file header", [](std::string& s) { s.resize(20); }, kStatusNotDbf},
      {"header cut short", [](std::string& s) { s.resize(500); }, kStatusNotDbf},
      {"FoxPro version byte", [](std::string& s) { s[0] = 0x30; }, kStatusNotDbf},
      {"version byte 0", [](std::string& s) { s[0] = 0; }, kStatusNotDbf},
      {"header length 32", [](std::string& s) { Put16(s, 8, 32); }, kStatusNotDbf},
      {"header length between descriptors", [](std::string& s) { Put16(s, 8, 897 + 7); },
       kStatusNotDbf},
      {"header length beyond the file", [](std::string& s) { Put16(s, 8, 60000); }, kStatusNotDbf},
      {"no terminator", [](std::string& s) { s[896] = ' '; }, kStatusNotDbf},
      {"record length not the sum", [](std::string& s) { Put16(s, 10, 552); }, kStatusNotDbf},
      {"field of width 0", [](std::string& s) { s[32 + 16] = 0; }, kStatusNotDbf},
      {"unknown field type", [](std::string& s) { s[32 + 11] = 'Q'; }, kStatusNotDbf},
      {"truncated records", [](std::string& s) { s.resize(s.size() - 100); }, kStatusNotDbf},
      {"count beyond the file", [](std::string& s) { Put32(s, 4, 4); }, kStatusNotDbf},
      {"count 2^32 - 1", [](std::string& s) { Put32(s, 4, 0xFFFFFFFF); }, kStatusNotDbf},
      {"junk after the records (an append cut short)",
       [](std::string& s) { s += std::string(300, 'x'); }, 0},
      {"no end-of-file byte", [](std::string& s) { s.pop_back(); }, 0},
  };
  for (const Damage& c : cases) {
    std::string bytes = good;
    c.apply(bytes);
    WriteWholeFile("BAD.DBF", bytes);
    int t = 0;
    OpenTable(engine, t, status, "BAD.DBF", 3, kOpenExisting);
    EXPECT_EQ(status, c.status) << c.what;
    if (status == 0) {
      // Neither the junk nor the missing end byte may change the count, which comes from the
      // header. Record 3 is read because it lies next to the changed end of the file.
      EXPECT_EQ(RecordCount(engine, t), 3u) << c.what;
      std::string image;
      ReadRecord(engine, t, status, 3, image);
      EXPECT_EQ(status, 0) << c.what;
      CloseTable(engine, t, status, kCloseCarryOn);
    } else {
      // A failed open must leave the handle at 0, so there is nothing to close.
      EXPECT_EQ(t, 0) << c.what;
    }
    // Compared after the close too: a table that was only read must not have its junk cut off or
    // its end byte put back.
    EXPECT_EQ(ReadWholeFile("BAD.DBF"), bytes) << c.what;
  }
}

TEST_F(CorruptTest, IndexHeadersThatAreNotSound) {
  const std::string good = DeepIndex();
  // Header offsets: root page at 0, page count at 4, key length at 12, keys per page at 14, key
  // type at 16, entry size at 18, unique flag at 23 and expression from 24. The fields must agree:
  // a key of 90 needs 98 bytes, rounded up to 100, not the 108 stored. Pages count from 0, the
  // header being page 0, so a root equal to the page count is already one too far. A 1 at offset
  // 20 is accepted, so the entry size is not taken as 32 bits.
  const Damage cases[] = {
      {"empty file", [](std::string& s) { s.clear(); }, kStatusNotNdx},
      {"half a page", [](std::string& s) { s.resize(256); }, kStatusNotNdx},
      {"header page only", [](std::string& s) { s.resize(512); }, kStatusNotNdx},
      {"key length 0", [](std::string& s) { Put16(s, 12, 0); }, kStatusNotNdx},
      {"key length 200", [](std::string& s) { Put16(s, 12, 200); }, kStatusNotNdx},
      {"key length that does not fit the entry size", [](std::string& s) { Put16(s, 12, 90); },
       kStatusNotNdx},
      {"numeric key type", [](std::string& s) { Put16(s, 16, 1); }, kStatusNotNdx},
      {"entry size not rounded", [](std::string& s) { Put16(s, 18, 108 + 2); }, kStatusNotNdx},
      {"entry size in 32 bits", [](std::string& s) { Put16(s, 20, 1); }, kStatusOk},
      {"file longer than its page count (a page written ahead)",
       [](std::string& s) { s += std::string(512, '\x55'); }, kStatusOk},
      {"keys per page wrong", [](std::string& s) { Put16(s, 14, 5); }, kStatusNotNdx},
      {"root page 0", [](std::string& s) { Put32(s, 0, 0); }, kStatusNotNdx},
      {"root page beyond the page count", [](std::string& s) { Put32(s, 0, Get32(s, 4)); },
       kStatusNotNdx},
      {"page count beyond the file", [](std::string& s) { Put32(s, 4, Get32(s, 4) + 1); },
       kStatusNotNdx},
      {"page count 1", [](std::string& s) { Put32(s, 4, 1); }, kStatusNotNdx},
      {"unique flag 7", [](std::string& s) { s[23] = 7; }, kStatusNotNdx},
      {"expression without an end",
       [](std::string& s) { std::fill(s.begin() + 24, s.begin() + 512, 'E'); }, kStatusNotNdx},
  };
  for (const Damage& c : cases) {
    std::string bytes = good;
    c.apply(bytes);
    WriteWholeFile("BAD.NDX", bytes);
    // The starting values are ones no good open would give, so an output written by a failed open
    // can be noticed.
    int h = 0, unique = -1, type = -1, length = -1;
    std::string expression = "untouched";
    OpenIndex(engine, h, status, "BAD.NDX", 3, unique, expression, length, type,
              kOpenIndexExisting);
    EXPECT_EQ(status, c.status) << c.what;
    if (status != 0) {
      EXPECT_EQ(h, 0) << c.what;
      EXPECT_EQ(expression, "untouched") << c.what;
    }
    // Called for refused files as well, whose handle is still 0. Its status is not looked at; what
    // counts is that the bytes below are unchanged.
    CloseIndex(engine, h, status);
    EXPECT_EQ(ReadWholeFile("BAD.NDX"), bytes) << c.what;
  }
}

// Goes down through the first child of each page. A page starts with its 4-byte key count, so the
// first entry's child number is at offset 4, and 0 there marks a leaf. It has no limit on steps
// and must be given a tree that is still sound, so the cases call it before they write their
// damage.
uint32_t FirstLeaf(const std::string& s) {
  uint32_t page = Get32(s, 0);
  while (Get32(s, size_t(page) * 512 + 4) != 0) page = Get32(s, size_t(page) * 512 + 4);
  return page;
}

// Damage inside the tree shows when the pages are read: 155, within bounds.
TEST_F(CorruptTest, DamagedTreesGiveIndexCorrupt) {
  const std::string good = DeepIndex();
  const uint32_t root = Get32(good, 0);
  const uint32_t pages = Get32(good, 4);
  const size_t rootAt = size_t(root) * 512;
  const uint32_t firstChild = Get32(good, rootAt + 4);
  const size_t childAt = size_t(firstChild) * 512;
  // The header stays as it was in all of these. Entries are 108 bytes each after the 4-byte count,
  // and a branch has one more child number behind its last entry: with 2 keys that is at 4 + 2 *
  // 108 = 220.
  const Damage cases[] = {
      {"child page beyond the file", [&](std::string& s) { Put32(s, rootAt + 4, pages + 5); }, 0},
      {"child page 0 inside a branch", [&](std::string& s) { Put32(s, rootAt + 4, 0); }, 0},
      {"root pointing at itself", [&](std::string& s) { Put32(s, rootAt + 4, root); }, 0},
      {"branch pointing back at the root", [&](std::string& s) { Put32(s, childAt + 4, root); }, 0},
      {"trailing child pointing at the root",
       [&](std::string& s) { Put32(s, rootAt + 4 + Get32(s, rootAt) * 108, root); }, 0},
      {"more keys than a page holds", [&](std::string& s) { Put32(s, childAt, 1000); }, 0},
      {"leaf entries out of order",
       [&](std::string& s) {
         // Swaps the first and third entry slots of the leaf, bytes 4 to 111 with 220 to 327,
         // leaving the key count alone.
         size_t leaf = size_t(FirstLeaf(s)) * 512;
         std::swap_ranges(s.begin() + leaf + 4, s.begin() + leaf + 4 + 108,
                          s.begin() + leaf + 4 + 2 * 108);
       },
       0},
      {"leaf entry pointing back at the root",
       [&](std::string& s) { Put32(s, size_t(FirstLeaf(s)) * 512 + 4, root); }, 0},
  };
  for (const Damage& c : cases) {
    std::string bytes = good;
    c.apply(bytes);
    WriteWholeFile("BAD.NDX", bytes);
    int h = 0, unique, type, length;
    std::string expression;
    OpenIndex(engine, h, status, "BAD.NDX", 3, unique, expression, length, type,
              kOpenIndexExisting);
    ASSERT_EQ(status, 0) << c.what;
    bool sawCorrupt = false;
    // Any of these four statuses is a proper answer, because a search may miss the damaged page
    // altogether. The corrupt status is remembered, as it has to turn up at least once per case.
    auto note = [&](int s) {
      EXPECT_TRUE(s == 0 || s == kStatusEndOfIndex || s == kStatusKeyNotFound ||
                  s == kStatusIndexCorrupt)
          << c.what << ": " << s;
      sawCorrupt = sawCorrupt || s == kStatusIndexCorrupt;
    };
    // Walking from both ends matters for damage on one edge: the root's trailing child is met at
    // once from LAST, but only after most of the tree from FIRST.
    for (PositionMode from : {PositionMode::FIRST, PositionMode::LAST}) {
      std::string key;
      uint32_t record = 0;
      PositionIndex(engine, h, status, key, record, from);
      note(status);
      // A walk cannot go on for more steps than there are entries.
      for (int step = 0; status == 0 && step < 400; ++step) {
        PositionIndex(engine, h, status, key, record,
                      from == PositionMode::FIRST ? PositionMode::NEXT : PositionMode::PRIOR);
        note(status);
      }
      // The tree has 300 entries and the loop allows 400 steps, so a status still at 0 here means
      // that the walk is going round in a circle.
      EXPECT_NE(status, 0) << c.what;
    }
    // Keys far apart in the tree take different ways down from the root. SEEK_ENTRY gets the
    // padded key with its record number, SEEK the bare text.
    for (uint32_t r : {1u, 150u, 300u}) {
      std::string key = PadKey(std::to_string(r), 100);
      uint32_t record = r;
      PositionIndex(engine, h, status, key, record, PositionMode::SEEK_ENTRY);
      note(status);
      key = std::to_string(r);
      PositionIndex(engine, h, status, key, record, PositionMode::SEEK);
      note(status);
    }
    EXPECT_TRUE(sawCorrupt) << c.what;
    CloseIndex(engine, h, status);
    // This has to come before the changes below, which may write to the file.
    EXPECT_EQ(ReadWholeFile("BAD.NDX"), bytes) << c.what;
    // Changing a damaged tree gives a status too, and never crashes.
    OpenIndex(engine, h, status, "BAD.NDX", 3, unique, expression, length, type,
              kOpenIndexExisting);
    // The statuses are left unchecked, since which changes still succeed depends on where the
    // damage is. Getting through all 43 rounds is the test.
    for (uint32_t r = 1; r <= 300; r += 7) {
      DeleteKey(engine, h, status, PadKey(std::to_string(r), 100), r);
      AddKey(engine, h, status, PadKey(std::to_string(r) + "x", 100), r);
    }
    CloseIndex(engine, h, status);
  }
}

// Files the fuzzers found troublesome once: every walk ends within the
// entries the file has room for.
TEST_F(CorruptTest, FuzzFindingsWalkToAnEnd) {
  std::string folder = std::string(TAPLOG_SOURCE_DIR) + "/tests/fuzz/crashers";
  std::string list;
  // With no such folder or no files in it, ls prints nothing to list, the loop does not run and
  // the test passes.
  RunCommand("ls " + folder + "/*.ndx 2>/dev/null", list);
  std::istringstream names(list);
  for (std::string path; std::getline(names, path);) {
    std::string bytes = ReadWholeFile(path);
    // Works on a copy in the test's own folder, so the kept file is never opened by the engine.
    WriteWholeFile("FOUND.NDX", bytes);
    int h = 0, unique, type, length;
    std::string expression;
    OpenIndex(engine, h, status, "FOUND.NDX", 3, unique, expression, length, type,
              kOpenIndexExisting);
    // Being refused at the open is a good outcome as well; only files that open have a walk to
    // check.
    if (status != 0) continue;
    // Only whole pages count. The smallest entry is two 4-byte numbers and a key rounded up to 4
    // bytes. A file of 2000 bytes has 3 whole pages, 1536 bytes, which gives 1536 / 12 + 1 = 129.
    size_t room = bytes.size() / 512 * 512 / 12 + 1;  // entries of at least 12 bytes
    for (PositionMode from : {PositionMode::FIRST, PositionMode::LAST}) {
      std::string key;
      uint32_t record = 0;
      size_t steps = 0;
      PositionIndex(engine, h, status, key, record, from);
      // Allows slightly more moves than there can be entries, so a walk that ends properly stops
      // by its status and one that circles leaves with 0 and fails below.
      while (status == 0 && steps++ <= room)
        PositionIndex(engine, h, status, key, record,
                      from == PositionMode::FIRST ? PositionMode::NEXT : PositionMode::PRIOR);
      EXPECT_NE(status, 0) << path;
    }
    CloseIndex(engine, h, status);
  }
}

}  // namespace
}  // namespace taplog
