// The bulk build and its sort: the same content as adding one key at a time,
// a sound tree, and the statuses for entries it cannot take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>

#include "catalogue/engine/table_engine.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using namespace taplog::testing;

using Entry = std::pair<std::string, uint32_t>;

// Gives each test its own folder and engine, and one status that every engine call overwrites. A
// test therefore has to check status right after the call it cares about, before Walk or a close
// replaces it.
struct BuildTest : ::testing::Test {
  TempDir dir;
  TableEngine engine;
  int status = -1;

  // The tests read the files back on the same running machine, so nothing here depends on the data
  // having been forced to the disk.
  void SetUp() override { SetSyncWrites(engine, false); }
  // Makes an empty index and returns its handle. The loops below use the same file names again, so
  // creating has to start from nothing even where a filled index of that name already lies. The
  // check is an EXPECT because an ASSERT can't be used in a function that returns a value.
  int Create(const std::string& name, int keyLength, int unique = 0) {
    int h = 0, type = 0, length = keyLength;
    std::string expression = "K";
    OpenIndex(engine, h, status, name, 3, unique, expression, length, type, kCreateIndex);
    EXPECT_EQ(status, 0);
    return h;
  }
  // Collects the entries in index order, from FIRST by NEXT until a status other than 0. The end
  // of the index and an error both stop it and look alike here, so callers also compare the number
  // of entries or check the file. It leaves status nonzero.
  std::vector<Entry> Walk(int h) {
    std::vector<Entry> out;
    std::string key;
    uint32_t record = 0;
    for (PositionIndex(engine, h, status, key, record, PositionMode::FIRST); status == 0;
         PositionIndex(engine, h, status, key, record, PositionMode::NEXT))
      out.push_back({key, record});
    return out;
  }
};

// Random entries with many equal keys, unsorted.
void MakeEntries(size_t n, int keyLength, unsigned seed, std::string& keys,
                 std::vector<uint32_t>& records) {
  std::mt19937 random(seed);
  std::vector<uint32_t> numbers(n);
  for (size_t i = 0; i < n; ++i) numbers[i] = uint32_t(i + 1);
  // Shuffled numbers make equal keys arrive with their records out of order, so the order by
  // record number has to come from the engine or the sort.
  std::shuffle(numbers.begin(), numbers.end(), random);
  keys.clear();
  records.clear();
  for (size_t i = 0; i < n; ++i) {
    // About four entries share each text: n = 9 draws from 9 / 4 + 1 = 3 texts, "0" to "2". The +
    // 1 keeps the divisor above zero when n is below 4.
    std::string text = std::to_string(random() % (n / 4 + 1));
    // A leading byte above 0x7F sorts after the digits only when bytes are compared as unsigned.
    if (random() % 9 == 0) text = "\xF0" + text;
    keys += PadKey(text, keyLength);
    // Every record number is a multiple of 3 and occurs once, which leaves the numbers between
    // them free for entries a test adds later.
    records.push_back(numbers[i] * 3);
  }
}

TEST_F(BuildTest, SameContentAsOneAtATime) {
  // The counts sit around page limits. A key of 50 takes a 60-byte entry, so 8 fit in a 512-byte
  // page and the 9th needs a second one. A key of 22 takes 32 bytes, 15 to a page: 16 needs a
  // second leaf, and 241 is one more than the 16 full leaves (240 entries) a single branch can
  // lead to.
  struct Case {
    int keyLength;
    size_t count;
  } cases[] = {{50, 0}, {50, 1}, {50, 8}, {50, 9}, {45, 73}, {22, 16}, {22, 241},
               {100, 5}, {100, 1000}, {50, 5000}};
  for (const Case& c : cases) {
    std::string keys;
    std::vector<uint32_t> records;
    MakeEntries(c.count, c.keyLength, unsigned(c.count), keys, records);
    int one = Create("ONE.NDX", c.keyLength);
    for (size_t i = 0; i < c.count; ++i) {
      // Keys go in here in their random order, so this loop must come before the sort, which
      // reorders keys and records in place.
      AddKey(engine, one, status, keys.substr(i * c.keyLength, c.keyLength), records[i]);
      ASSERT_EQ(status, 0);
    }
    SortIndexEntries(keys, records, c.keyLength);
    int bulk = Create("BULK.NDX", c.keyLength);
    BuildIndex(engine, bulk, status, keys, records);
    ASSERT_EQ(status, 0) << c.count;
    std::vector<Entry> want = Walk(one);
    // Without the count, two walks that both stopped early at the same entry would pass as equal.
    EXPECT_EQ(want.size(), c.count);
    EXPECT_EQ(Walk(bulk), want) << c.count;
    // Both are closed first because the check below reads the file itself, and changed pages may
    // reach it only at the close.
    CloseIndex(engine, one, status);
    CloseIndex(engine, bulk, status);
    size_t entries = 0;
    EXPECT_EQ(CheckIndexFile("BULK.NDX", &entries), "") << c.count;
    EXPECT_EQ(entries, c.count);
  }
}

// Deletes from and adds to pages laid out by the bulk build, to show that the ordinary key changes
// can work on them.
TEST_F(BuildTest, BuiltIndexTakesChanges) {
  std::string keys;
  std::vector<uint32_t> records;
  MakeEntries(3000, 45, 5, keys, records);
  SortIndexEntries(keys, records, 45);
  int h = Create("B.NDX", 45);
  BuildIndex(engine, h, status, keys, records);
  ASSERT_EQ(status, 0);
  // Every second entry of the sorted list goes, thinning pages across the whole tree and leaving
  // 1500.
  for (size_t i = 0; i < 3000; i += 2) {
    DeleteKey(engine, h, status, keys.substr(i * 45, 45), records[i]);
    ASSERT_EQ(status, 0) << i;
  }
  for (uint32_t r = 1; r < 500; ++r) {
    // r * 3 + 1 is never a multiple of 3 (4, 7, 10 and so on), so no added entry uses the record
    // number of a built one. The seven key texts give about 71 equal keys each.
    AddKey(engine, h, status, PadKey("NEW" + std::to_string(r % 7), 45), r * 3 + 1);
    ASSERT_EQ(status, 0);
  }
  EXPECT_EQ(Walk(h).size(), 1500u + 499u);
  CloseIndex(engine, h, status);
  EXPECT_EQ(CheckIndexFile("B.NDX"), "");
}

TEST_F(BuildTest, EntriesItCannotTake) {
  const std::string a = PadKey("A", 4), b = PadKey("B", 4);
  // An entry is a key with its record number. The same entry twice is refused in any index, equal
  // keys only in a unique one. Record numbers need to rise only within equal keys, which is why 1,
  // 2, 1 is in order for A, A, B.
  struct Case {
    const char* what;
    std::string keys;
    std::vector<uint32_t> records;
    int unique;
    int want;
  } cases[] = {
      {"keys not the key length", a + "B", {1, 2}, 0, kStatusBadKeyLength},
      {"fewer records than keys", a + b, {1}, 0, kStatusBadKeyLength},
      {"record number 0", a + b, {1, 0}, 0, kStatusBadRecordNumber},
      {"keys out of order", b + a, {1, 2}, 0, 105},
      {"records out of order", a + a, {2, 1}, 0, 105},
      {"the same entry twice", a + a, {1, 1}, 0, 124},
      {"equal keys in a unique index", a + a, {1, 2}, 1, 124},
      {"in order", a + a + b, {1, 2, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh index, since a build is refused once there are entries.
    int h = Create("E.NDX", 4, c.unique);
    BuildIndex(engine, h, status, c.keys, c.records);
    EXPECT_EQ(status, c.want) << c.what;
    CloseIndex(engine, h, status);
  }
  // B would sort after the A already present, yet the build is refused: it fills an empty index
  // and does not append.
  int h = Create("E.NDX", 4);
  AddKey(engine, h, status, a, 1);
  BuildIndex(engine, h, status, b, {2});
  EXPECT_EQ(status, 105);  // not empty
  BuildIndex(engine, 99, status, b, {2});
  EXPECT_EQ(status, kStatusBadHandle);
}

TEST(SortIndexEntries, KeysAsUnsignedBytesThenRecordNumbers) {
  // The pieces are separate literals because a hex escape takes in every hex digit after it:
  // "\xE9ba" would be read as one escape. As unsigned bytes "b\xE9" comes after "ba"; as signed
  // ones it would come before.
  std::string keys = std::string("b\xE9") + "ba" + "ab" + "ba" + "\x01z" + "ba";
  std::vector<uint32_t> records = {1, 9, 4, 2, 7, 5};
  SortIndexEntries(keys, records, 2);
  EXPECT_EQ(keys, std::string("\x01z") + "ab" + "ba" + "ba" + "ba" + "b\xE9");
  EXPECT_EQ(records, (std::vector<uint32_t>{7, 4, 2, 5, 9, 1}));
  // Keys sharing a long common front are still told apart by their ends.
  std::string same = std::string(40, ' ') + "2" + std::string(40, ' ') + "1";
  std::vector<uint32_t> two = {1, 2};
  SortIndexEntries(same, two, 41);
  EXPECT_EQ(two, (std::vector<uint32_t>{2, 1}));
}

// Against std::sort of (key, record) pairs, on shapes that take every way
// through the radix sort: keys shorter and longer than 8 bytes and not a
// multiple of 8, a shared front, long runs of equal keys (more than a small
// run) in shuffled record order, keys differing only in their last byte,
// bytes above 0x7F, and one key for every entry.
TEST(SortIndexEntries, SameOrderAsSortingThePairs) {
  struct Shape {
    int keyLength;
    size_t count;
    int distinct;      // distinct key texts
    size_t frontSame;  // leading bytes every key shares
  };
  const Shape shapes[] = {{1, 3000, 200, 0},   {5, 5000, 40, 0},    {22, 20000, 3000, 4},
                          {45, 20000, 30, 20}, {50, 30000, 9000, 0}, {100, 4000, 7, 90},
                          {16, 3000, 1, 0},    {9, 1000, 1000, 8}};
  std::mt19937 random(7);
  for (const Shape& shape : shapes) {
    std::vector<std::string> texts;
    // Every third text is all 'A' between the shared front and its last byte, so such keys differ
    // only at the very end. The other bytes run from 0x20 to 0xFE. Texts may coincide when the
    // tail is one byte, which only lengthens the runs of equal keys.
    for (int t = 0; t < shape.distinct; ++t) {
      std::string text(shape.frontSame, '#');
      size_t tail = size_t(shape.keyLength) - shape.frontSame;
      for (size_t b = 0; b < tail; ++b)
        text += char(t % 3 == 0 && b + 1 < tail ? 'A' : 0x20 + random() % 0xDF);
      texts.push_back(text);
    }
    std::vector<Entry> pairs;
    std::string keys;
    std::vector<uint32_t> records;
    for (size_t i = 0; i < shape.count; ++i) {
      // Record numbers are drawn freely and can repeat. Two pairs with the same key and number are
      // identical, so the expected order is still definite although std::sort is not stable.
      pairs.push_back({texts[random() % texts.size()], 1 + uint32_t(random() % 1000000)});
      keys += pairs.back().first;
      records.push_back(pairs.back().second);
    }
    SortIndexEntries(keys, records, shape.keyLength);
    // memcmp compares bytes as unsigned, and all keys of a shape have the same length, so the
    // first key's size serves for both.
    std::sort(pairs.begin(), pairs.end(), [](const Entry& a, const Entry& b) {
      int c = std::memcmp(a.first.data(), b.first.data(), a.first.size());
      return c < 0 || (c == 0 && a.second < b.second);
    });
    ASSERT_EQ(records.size(), pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
      ASSERT_EQ(keys.substr(i * size_t(shape.keyLength), size_t(shape.keyLength)), pairs[i].first)
          << "key length " << shape.keyLength << ", entry " << i;
      ASSERT_EQ(records[i], pairs[i].second) << "key length " << shape.keyLength << ", entry " << i;
    }
  }
}

}  // namespace
}  // namespace taplog
