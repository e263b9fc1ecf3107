// Index operations, positioning and their statuses.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "catalogue/engine/table_engine.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using testing::PadKey;
using testing::ReadWholeFile;
using testing::TempDir;

using Entry = std::pair<std::string, uint32_t>;

// Members are destroyed in reverse order, so the engine goes before the folder that holds its
// files. The helpers leave the result of their last engine call in status, and the tests read it
// from there.
struct IndexTest : ::testing::Test {
  TempDir dir;
  TableEngine engine;
  int status = -1;
  // The length Add pads to. Create sets it, so with two indexes of different lengths Add would
  // follow the one created last.
  int keyLength = 6;

  void SetUp() override { SetSyncWrites(engine, false); }

  int Create(const std::string& name, int length, const std::string& expression = "CODE") {
    // The engine takes these by reference and writes them back on an open, so they have to be
    // variables.
    int handle = 0, unique = 0, keyType = 0;
    keyLength = length;
    std::string expr = expression;
    OpenIndex(engine, handle, status, name, 3, unique, expr, length, keyType, kCreateIndex);
    // Not ASSERT, which can only be used in a function that returns void.
    EXPECT_EQ(status, 0);
    return handle;
  }
  void Add(int h, const std::string& text, uint32_t record) {
    AddKey(engine, h, status, PadKey(text, keyLength), record);
    // A failure here ends Add but not the test that called it.
    ASSERT_EQ(status, 0) << text << " " << record;
  }
  // Position and give (key without padding, record), or ("", status).
  Entry Move(int h, PositionMode mode, std::string key = "", uint32_t record = 0) {
    // key and record are copies: a seek reads them, and a move that succeeds overwrites them with
    // the entry found.
    PositionIndex(engine, h, status, key, record, mode);
    // A failed move puts its status in the record's place, so the tests can compare second with
    // 122 or 123.
    if (status != 0) return {"", uint32_t(status)};
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return {key, record};
  }
  std::vector<Entry> WalkForward(int h) {
    std::vector<Entry> out;
    // The loop runs on status, which Move sets each time. It stops at any failure, so the check
    // after it tells the end of the index from an error.
    for (Entry e = Move(h, PositionMode::FIRST); status == 0; e = Move(h, PositionMode::NEXT))
      out.push_back(e);
    EXPECT_EQ(status, kStatusEndOfIndex);
    return out;
  }
};

TEST_F(IndexTest, NewIndexFileIsTheDbaseLayout) {
  int h = Create("I.NDX", 50, "TAPENO+START+TITLE");
  CloseIndex(engine, h, status);
  EXPECT_EQ(status, 0);
  // Closing also sets the caller's handle to 0.
  EXPECT_EQ(h, 0);
  std::string bytes = ReadWholeFile("I.NDX");
  ASSERT_EQ(bytes.size(), 1024u);
  // Without the casts a byte of 0x80 or more would be negative where char is signed, and spoil the
  // sum.
  auto u16 = [&](int at) { return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8; };
  EXPECT_EQ(u16(0), 1);   // root
  EXPECT_EQ(u16(4), 2);   // pages
  EXPECT_EQ(u16(12), 50);
  EXPECT_EQ(u16(14), 8);
  EXPECT_EQ(u16(16), 0);
  // 8 bytes of child and record and 50 of key make 58, rounded up to 60.
  EXPECT_EQ(u16(18), 60);
  EXPECT_EQ(bytes[23], 0);
  // 18 characters and the zero byte that ends them.
  EXPECT_EQ(bytes.substr(24, 19), std::string("TAPENO+START+TITLE") + '\0');
  // The root of an empty index is a leaf with a count of 0, so the whole page is zeros.
  EXPECT_EQ(bytes.substr(512), std::string(512, '\0'));
}

TEST_F(IndexTest, OpenWritesBackTheHeader) {
  int h = Create("I.NDX", 22, "CABINET+SHELF+TAPENO");
  CloseIndex(engine, h, status);
  // None of these can be the right answer, so the values checked below must have come from the
  // file.
  int unique = -1, length = -1, type = -1;
  std::string expression;
  OpenIndex(engine, h, status, "I.NDX", 3, unique, expression, length, type, kOpenIndexExisting);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(unique, 0);
  EXPECT_EQ(expression, "CABINET+SHELF+TAPENO");
  EXPECT_EQ(length, 22);
  EXPECT_EQ(type, 0);
}

TEST_F(IndexTest, OpenAndCreateStatuses) {
  int h = 0, unique = 0, type = 0, length = 10;
  std::string expression = "X";
  OpenIndex(engine, h, status, "NONE.NDX", 3, unique, expression, length, type,
            kOpenIndexExisting);
  EXPECT_EQ(status, kStatusFileNotFound);
  OpenIndex(engine, h, status, "I.NDX", 3, unique, expression, length, type, 1);
  EXPECT_EQ(status, kStatusBadMode);
  OpenIndex(engine, h, status, "I.NDX", 2, unique, expression, length, type, kCreateIndex);
  EXPECT_EQ(status, 103);
  // Lengths on both sides of the range; 100 is still accepted, as a test below uses it.
  for (int bad : {0, -1, 101}) {
    length = bad;
    OpenIndex(engine, h, status, "I.NDX", 3, unique, expression, length, type, kCreateIndex);
    EXPECT_EQ(status, kStatusBadKeyLength) << bad;
  }
  length = 10;
  expression = std::string(101, 'A');
  OpenIndex(engine, h, status, "I.NDX", 3, unique, expression, length, type, kCreateIndex);
  EXPECT_EQ(status, 121);
  EXPECT_EQ(h, 0);
  // None of the opens above succeeded, so no index has this handle.
  h = 5;
  CloseIndex(engine, h, status);
  EXPECT_EQ(status, kStatusBadHandle);
}

TEST_F(IndexTest, KeyLengthAndHandleStatuses) {
  int h = Create("I.NDX", 6);
  // Keys for this index have exactly 6 characters: 5, 7 and none are all refused, by adding and
  // deleting alike.
  for (std::string bad : {std::string("SHORT"), std::string("TOOLONG"), std::string()}) {
    AddKey(engine, h, status, bad, 1);
    EXPECT_EQ(status, kStatusBadKeyLength);
    DeleteKey(engine, h, status, bad, 1);
    EXPECT_EQ(status, kStatusBadKeyLength);
  }
  // Record 0 is what the entries of a branch page carry, so no key may be added with it.
  AddKey(engine, h, status, "ABCDEF", 0);
  EXPECT_EQ(status, kStatusBadRecordNumber);
  AddKey(engine, h + 1, status, "ABCDEF", 1);
  EXPECT_EQ(status, kStatusBadHandle);
  std::string key = "TOOLONGKEY";
  uint32_t record = 0;
  // A seek takes a shorter key as a prefix, so only one longer than 6 is a bad length. SEEK_ENTRY
  // looks for one exact entry and refuses the 5 characters of "SHORT" as well.
  PositionIndex(engine, h, status, key, record, PositionMode::SEEK);
  EXPECT_EQ(status, kStatusBadKeyLength);
  key = "SHORT";
  PositionIndex(engine, h, status, key, record, PositionMode::SEEK_ENTRY);
  EXPECT_EQ(status, kStatusBadKeyLength);
  PositionIndex(engine, h, status, key, record, static_cast<PositionMode>(9));  // no mode
  EXPECT_EQ(status, kStatusBadMode);
}

TEST_F(IndexTest, EmptyIndexEndsEverywhere) {
  int h = Create("I.NDX", 6);
  for (PositionMode mode :
       {PositionMode::FIRST, PositionMode::LAST, PositionMode::NEXT, PositionMode::PRIOR})
    EXPECT_EQ(Move(h, mode).second, 123u) << static_cast<int>(mode);
  // 122 says that no key begins with the text, 123 that there is no entry to stand on. SEEK_ENTRY
  // gives 123 because it looks for the place and what follows it, while a delete needs the entry
  // itself.
  EXPECT_EQ(Move(h, PositionMode::SEEK, "A").second, 122u);
  EXPECT_EQ(Move(h, PositionMode::SEEK, "").second, 123u);  // an empty key acts as FIRST
  EXPECT_EQ(Move(h, PositionMode::SEEK_ENTRY, "ABCDEF", 1).second, 123u);
  DeleteKey(engine, h, status, "ABCDEF", 1);
  EXPECT_EQ(status, kStatusKeyNotFound);
}

TEST_F(IndexTest, OrderAndEndsOfIndex) {
  int h = Create("I.NDX", 6);
  Add(h, "MIKE", 3);
  Add(h, "ALPHA", 9);
  Add(h, "zulu", 1);
  // Capitals sort before small letters, as bytes: 'Z' is 0x5A and 'z' is 0x7A. The record numbers
  // play no part between different keys.
  Add(h, "ZULU", 2);
  Add(h, "\xE9t\xE9", 4);  // bytes above 0x7F sort after 'z'
  std::vector<Entry> want = {{"ALPHA", 9}, {"MIKE", 3}, {"ZULU", 2}, {"zulu", 1},
                             {"\xE9t\xE9", 4}};
  EXPECT_EQ(WalkForward(h), want);
  EXPECT_EQ(Move(h, PositionMode::NEXT).second, 123u);
  // A failed move keeps the position: PRIOR goes on from the last entry.
  EXPECT_EQ(Move(h, PositionMode::PRIOR), (Entry{"zulu", 1}));
  EXPECT_EQ(Move(h, PositionMode::FIRST), (Entry{"ALPHA", 9}));
  EXPECT_EQ(Move(h, PositionMode::PRIOR).second, 123u);
  // The failed PRIOR left the position on ALPHA, so NEXT gives the second entry and not the first
  // again.
  EXPECT_EQ(Move(h, PositionMode::NEXT), (Entry{"MIKE", 3}));
  EXPECT_EQ(Move(h, PositionMode::LAST), (Entry{"\xE9t\xE9", 4}));
}

TEST_F(IndexTest, SeekByPrefix) {
  int h = Create("I.NDX", 6);
  Add(h, "BAKER", 1);
  Add(h, "BAKED", 2);
  Add(h, "CAB", 3);
  Add(h, "BA", 4);
  // The lowest key with the prefix is found, not the one added first: BAKED comes before BAKER.
  EXPECT_EQ(Move(h, PositionMode::SEEK, "BAK"), (Entry{"BAKED", 2}));
  EXPECT_EQ(Move(h, PositionMode::NEXT), (Entry{"BAKER", 1}));
  EXPECT_EQ(Move(h, PositionMode::SEEK, "B"), (Entry{"BA", 4}));
  // Padded to 6 the blanks count as part of the key, so BAKED and BAKER no longer match.
  EXPECT_EQ(Move(h, PositionMode::SEEK, PadKey("BA", 6)), (Entry{"BA", 4}));
  // The failed seeks below are measured against this position.
  EXPECT_EQ(Move(h, PositionMode::SEEK, "C"), (Entry{"CAB", 3}));
  // No key begins with it: 122, the key is not written, the position stays.
  std::string key = "BB";
  uint32_t record = 77;
  PositionIndex(engine, h, status, key, record, PositionMode::SEEK);
  EXPECT_EQ(status, kStatusKeyNotFound);
  EXPECT_EQ(key, "BB");
  EXPECT_EQ(record, 77u);
  EXPECT_EQ(Move(h, PositionMode::SEEK, "D").second, 122u);
  EXPECT_EQ(Move(h, PositionMode::NEXT).second, 123u);  // still on CAB, the last
  EXPECT_EQ(Move(h, PositionMode::SEEK, ""), (Entry{"BA", 4}));
}

TEST_F(IndexTest, DuplicatesKeepRecordOrderAndDeleteByBoth) {
  int h = Create("I.NDX", 6);
  // Added out of order, so the order read back has to come from the record numbers. 300000 needs
  // more than 16 bits.
  for (uint32_t r : {50u, 7u, 300000u, 12u, 99u}) Add(h, "SAME", r);
  Add(h, "OTHER", 8);
  std::vector<Entry> want = {{"OTHER", 8}, {"SAME", 7},  {"SAME", 12},
                             {"SAME", 50}, {"SAME", 99}, {"SAME", 300000}};
  EXPECT_EQ(WalkForward(h), want);
  AddKey(engine, h, status, PadKey("SAME", 6), 12);
  EXPECT_EQ(status, 124);  // the very same entry twice
  // The key exists but not with record 13; the next delete has a record in use but a key that is
  // not there. Both parts must match.
  DeleteKey(engine, h, status, PadKey("SAME", 6), 13);
  EXPECT_EQ(status, kStatusKeyNotFound);
  DeleteKey(engine, h, status, PadKey("SAMF", 6), 12);
  EXPECT_EQ(status, kStatusKeyNotFound);
  DeleteKey(engine, h, status, PadKey("SAME", 6), 50);
  EXPECT_EQ(status, 0);
  // Index 3 is the entry just deleted, ("SAME", 50).
  want.erase(want.begin() + 3);
  EXPECT_EQ(WalkForward(h), want);
  EXPECT_EQ(Move(h, PositionMode::SEEK, "SAME"), (Entry{"SAME", 7}));
}

TEST_F(IndexTest, SeekEntryStandsOnOneEntryOrWhatFollows) {
  int h = Create("I.NDX", 6);
  // Odd records go under ODD and even ones under EVEN, 20 each, so every second record number is a
  // gap within its key.
  for (uint32_t r = 1; r <= 40; ++r) Add(h, r % 2 ? "ODD" : "EVEN", r);
  EXPECT_EQ(Move(h, PositionMode::SEEK_ENTRY, PadKey("EVEN", 6), 20), (Entry{"EVEN", 20}));
  EXPECT_EQ(Move(h, PositionMode::NEXT), (Entry{"EVEN", 22}));
  EXPECT_EQ(Move(h, PositionMode::SEEK_ENTRY, PadKey("EVEN", 6), 20), (Entry{"EVEN", 20}));
  EXPECT_EQ(Move(h, PositionMode::PRIOR), (Entry{"EVEN", 18}));
  // Gone: stands on the entry that follows that place.
  EXPECT_EQ(Move(h, PositionMode::SEEK_ENTRY, PadKey("EVEN", 6), 21), (Entry{"EVEN", 22}));
  // The last EVEN record is 40, so the place after it is the first entry of the next key. After
  // ODD with 39 nothing follows, which gives 123.
  EXPECT_EQ(Move(h, PositionMode::SEEK_ENTRY, PadKey("EVEN", 6), 41), (Entry{"ODD", 1}));
  EXPECT_EQ(Move(h, PositionMode::SEEK_ENTRY, PadKey("ODD", 6), 40).second, 123u);
  // Deleting the entry stood on: NEXT and PRIOR go on from its place.
  EXPECT_EQ(Move(h, PositionMode::SEEK_ENTRY, PadKey("ODD", 6), 15), (Entry{"ODD", 15}));
  DeleteKey(engine, h, status, PadKey("ODD", 6), 15);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Move(h, PositionMode::NEXT), (Entry{"ODD", 17}));
  EXPECT_EQ(Move(h, PositionMode::SEEK_ENTRY, PadKey("ODD", 6), 17), (Entry{"ODD", 17}));
  DeleteKey(engine, h, status, PadKey("ODD", 6), 17);
  // 15 was deleted before and 17 just now, so the nearest entry before that place is 13.
  EXPECT_EQ(Move(h, PositionMode::PRIOR), (Entry{"ODD", 13}));
}

TEST_F(IndexTest, ManyKeysSurviveCloseAndReopen) {
  int h = Create("I.NDX", 50);
  // 3001 is prime and does not divide 7919, so the 3000 keys are all different and come in
  // scattered order: r = 1 gives K1917, r = 2 gives K833.
  for (uint32_t r = 1; r <= 3000; ++r) Add(h, "K" + std::to_string((r * 7919) % 3001), r);
  CloseIndex(engine, h, status);
  int unique, length, type;
  std::string expression;
  OpenIndex(engine, h, status, "I.NDX", 3, unique, expression, length, type, kOpenIndexExisting);
  ASSERT_EQ(status, 0);
  std::vector<Entry> all = WalkForward(h);
  ASSERT_EQ(all.size(), 3000u);
  // Strictly rising, so no entry can have come up twice either.
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1], all[i]);
  // Deletes in the order of adding, which is scattered over the tree, so pages empty in many
  // places and not from one end.
  for (uint32_t r = 1; r <= 3000; ++r) {
    DeleteKey(engine, h, status, PadKey("K" + std::to_string((r * 7919) % 3001), 50), r);
    ASSERT_EQ(status, 0) << r;
  }
  EXPECT_EQ(Move(h, PositionMode::FIRST).second, 123u);
  CloseIndex(engine, h, status);
  EXPECT_EQ(ReadWholeFile("I.NDX").size(), 1024u);  // pages given back
}

// A walk keeps its way down between steps; whatever changes in between (keys
// added and deleted next to the entry stood on, pages of another index
// pushing its pages out of a small cache, the cache emptied, an end of the
// index met) the next step gives the neighbour in the index as it is now.
TEST_F(IndexTest, StepsGoOnRightlyWhateverHappensBetweenThem) {
  SetPageCacheSize(engine, 8);
  int walked = Create("W.NDX", 100);  // 4 keys a page: a deep tree
  int other = Create("O.NDX", 100);
  // What the walked index should hold. Keys are kept without padding, which sorts the same, as a
  // blank comes before the digits.
  std::set<Entry> model;
  auto add = [&](int h, uint32_t n, uint32_t record) {
    AddKey(engine, h, status, PadKey("K" + std::to_string(n), 100), record);
    ASSERT_EQ(status, 0);
    if (h == walked) model.insert({"K" + std::to_string(n), record});
  };
  // 300 entries over 101 keys, so each key has two or three records: K0 comes with 1, 102 and 203.
  for (uint32_t i = 0; i < 300; ++i) add(walked, (i * 37) % 101, i + 1);
  for (uint32_t i = 0; i < 300; ++i) add(other, i, i + 1);
  // Mirrors the engine's position. Iterators of a set stay good when other entries are added or
  // erased.
  auto at = model.begin();
  ASSERT_EQ(Move(walked, PositionMode::FIRST), *at);
  uint32_t fresh = 1000;
  for (int step = 0; step < 2000; ++step) {
    switch (step % 7) {
      case 1: {  // a new entry right after the one stood on
        AddKey(engine, walked, status, PadKey(at->first, 100), at->second + 1);
        // The entry may be there already from an earlier visit; the add then fails and the model
        // must stay as it is.
        if (status == 0) model.insert({at->first, at->second + 1});
        break;
      }
      case 2:  // another index's pages push this one's out
        add(other, 500 + uint32_t(step), fresh++);
        break;
      case 3: {  // the entry stood on goes: the steps go on from its place
        // Needs a neighbour on both sides, since the step after the delete may go either way. At
        // an end nothing is deleted and the usual step follows.
        if (std::next(at) == model.end() || at == model.begin()) break;
        DeleteKey(engine, walked, status, PadKey(at->first, 100), at->second);
        ASSERT_EQ(status, 0);
        bool forward = step % 2 == 0;
        auto after = model.erase(at);
        // erase gives the entry after the deleted one, and the one before that is its other
        // neighbour.
        at = forward ? after : std::prev(after);
        ASSERT_EQ(Move(walked, forward ? PositionMode::NEXT : PositionMode::PRIOR), *at) << step;
        // The step has been made already, so this goes on with the loop and skips the usual one
        // below.
        continue;
      }
      case 5:
        // Happens every 21 steps, with 64 and 8 pages in turn: step 12 sets 64, step 33 sets 8.
        if (step % 3 == 0) SetPageCacheSize(engine, step % 2 ? 8 : 64);
        break;
    }
    // 120 steps forward, then 40 back, over and over.
    bool forward = (step / 40) % 4 != 3;
    if (forward ? std::next(at) == model.end() : at == model.begin()) {
      ASSERT_EQ(Move(walked, forward ? PositionMode::NEXT : PositionMode::PRIOR).second,
                uint32_t(kStatusEndOfIndex))
          << step;
      continue;  // stays on the last (first) entry
    }
    // The model moves first and gives the entry the engine has to land on.
    at = forward ? std::next(at) : std::prev(at);
    ASSERT_EQ(Move(walked, forward ? PositionMode::NEXT : PositionMode::PRIOR), *at) << step;
  }
}

}  // namespace
}  // namespace taplog
