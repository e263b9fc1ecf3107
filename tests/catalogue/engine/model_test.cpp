// Thousands of random adds and deletes with many equal keys, compared after
// every few hundred with a std::set of (key, record number): walks both ways,
// SEEK by prefix, SEEK_ENTRY and stepping from there, and the tree's shape.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <set>
#include <utility>

#include "catalogue/engine/table_engine.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using namespace taplog::testing;

using Entry = std::pair<std::string, uint32_t>;
using Model = std::set<Entry>;

struct ModelCase {
  int keyLength;
  size_t cachePages;
  int distinctKeys;
  unsigned seed;
};

// The helpers share one handle and one status. Each engine call overwrites status, so it must be
// checked before the next call, and model must change with each add or delete that succeeds.
class ModelTest : public ::testing::TestWithParam<ModelCase> {
 protected:
  // Declared before engine, so it is destroyed after it.
  TempDir dir;
  TableEngine engine;
  int status = -1;
  int handle = 0;
  int keyLength = 0;
  std::mt19937 random{1};
  std::vector<std::string> keys;
  Model model;

  void SetUp() override {
    const ModelCase& c = GetParam();
    keyLength = c.keyLength;
    // The generator's sequence is fixed by the seed, so a failing case repeats exactly.
    random.seed(c.seed);
    SetSyncWrites(engine, false);
    SetPageCacheSize(engine, c.cachePages);
    // For example i = 1 gives "AB37", i = 3 gives "\xC7Z10" and i = 5 a full width of 'f'. With
    // 200 keys some come out twice (i = 2 and i = 103 both give "AB74"), which only makes them
    // likelier to be picked.
    for (int i = 0; i < c.distinctKeys; ++i) {
      // Shared prefixes, bytes above 0x7F, keys filling the whole width.
      std::string text = (i % 3 ? "AB" : "\xC7Z") + std::to_string(i * 37 % 101);
      if (i % 5 == 0) text = std::string(size_t(keyLength), char('a' + i % 26));
      keys.push_back(PadKey(text, keyLength));
    }
    int unique = 0, type = 0, length = keyLength;
    std::string expression = "MODEL";
    OpenIndex(engine, handle, status, "M.NDX", 3, unique, expression, length, type, kCreateIndex);
    ASSERT_EQ(status, 0);
  }

  // key and record are copies that the engine overwrites with the entry it lands on. On failure
  // the status takes the record's place beside an empty key, so one comparison checks either
  // outcome.
  Entry Move(PositionMode mode, std::string key = "", uint32_t record = 0) {
    PositionIndex(engine, handle, status, key, record, mode);
    return status == 0 ? Entry{key, record} : Entry{"", uint32_t(status)};
  }

  void Reopen() {
    CloseIndex(engine, handle, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(CheckIndexFile("M.NDX"), "");
    int unique, type, length;
    std::string expression;
    OpenIndex(engine, handle, status, "M.NDX", 3, unique, expression, length, type,
              kOpenIndexExisting);
    ASSERT_EQ(status, 0);
  }

  void ExpectSameAsModel() {
    std::vector<Entry> forward, backward;
    // The walk stops on any nonzero status, so the check after it tells a proper end from an
    // error.
    for (Entry e = Move(PositionMode::FIRST); status == 0; e = Move(PositionMode::NEXT))
      forward.push_back(e);
    ASSERT_EQ(status, kStatusEndOfIndex);
    ASSERT_EQ(forward, std::vector<Entry>(model.begin(), model.end()));
    for (Entry e = Move(PositionMode::LAST); status == 0; e = Move(PositionMode::PRIOR))
      backward.push_back(e);
    ASSERT_EQ(backward, std::vector<Entry>(model.rbegin(), model.rend()));

    for (int probe = 0; probe < 40; ++probe) {
      // SEEK by a prefix: the first entry whose key begins with it.
      const std::string& key = keys[random() % keys.size()];
      std::string prefix = key.substr(0, 1 + random() % keyLength);
      // Raising the last byte mostly gives a prefix that no key has, such as "AC" from "AB", to
      // test the miss.
      if (probe % 7 == 0) prefix.back() = char(prefix.back() + 1);
      // A prefix sorts before every longer key that begins with it, and records start at 1, so
      // {prefix, 0} lands on the first match if there is one. std::string compares bytes as
      // unsigned, so "\xC7Z" keys come after "AB" keys.
      auto it = model.lower_bound({prefix, 0});
      bool found = it != model.end() && it->first.compare(0, prefix.size(), prefix) == 0;
      Entry got = Move(PositionMode::SEEK, prefix);
      if (found) {
        ASSERT_EQ(got, *it) << prefix;
      } else {
        ASSERT_EQ(got.second, uint32_t(kStatusKeyNotFound)) << prefix;
      }
      // SEEK_ENTRY on an exact place, present or not, then a few steps.
      uint32_t record = 1 + random() % 3000;
      // An absent entry leads to the next greater one: with records 5 and 9 under a key, seeking 7
      // must give 9.
      it = model.lower_bound({key, record});
      got = Move(PositionMode::SEEK_ENTRY, key, record);
      if (it == model.end()) {
        ASSERT_EQ(got.second, uint32_t(kStatusEndOfIndex));
        continue;
      }
      ASSERT_EQ(got, *it);
      bool forwardSteps = random() % 2;
      auto at = it;
      for (int step = 0; step < 5; ++step) {
        // The iterator and the index move in step. Running off either end must give the same
        // status, and the stepping stops there.
        if (forwardSteps) {
          if (++at == model.end()) {
            ASSERT_EQ(Move(PositionMode::NEXT).second, uint32_t(kStatusEndOfIndex));
            break;
          }
          ASSERT_EQ(Move(PositionMode::NEXT), *at);
        } else {
          if (at == model.begin()) {
            ASSERT_EQ(Move(PositionMode::PRIOR).second, uint32_t(kStatusEndOfIndex));
            break;
          }
          ASSERT_EQ(Move(PositionMode::PRIOR), *--at);
        }
      }
    }
  }
};

TEST_P(ModelTest, RandomAddsAndDeletesMatchTheModel) {
  for (int round = 0; round < 12; ++round) {
    // Grow in early rounds, shrink in later ones, so pages split and merge.
    int addPercent = round < 6 ? 70 : 30;
    for (int op = 0; op < 800; ++op) {
      // The empty test also keeps random() % model.size() below from dividing by zero.
      if (int(random() % 100) < addPercent || model.empty()) {
        Entry e{keys[random() % keys.size()], 1 + uint32_t(random() % 3000)};
        AddKey(engine, handle, status, e.first, e.second);
        bool fresh = model.insert(e).second;
        // Only the same key with the same record counts as a repeat; an equal key with another
        // record is a new entry.
        ASSERT_EQ(status, fresh ? 0 : 124);
      } else if (random() % 10 == 0) {
        Entry e{keys[random() % keys.size()], 1 + uint32_t(random() % 3000)};
        DeleteKey(engine, handle, status, e.first, e.second);
        ASSERT_EQ(status, model.erase(e) ? 0 : kStatusKeyNotFound);
      } else {
        auto it = std::next(model.begin(), random() % model.size());
        // Delete the entry stood on now and then: NEXT goes on from its place.
        bool standOn = random() % 4 == 0;
        if (standOn) {
          ASSERT_EQ(Move(PositionMode::SEEK_ENTRY, it->first, it->second), *it);
        }
        // The index goes first because it still points into the set, and erasing would destroy the
        // key being passed.
        DeleteKey(engine, handle, status, it->first, it->second);
        ASSERT_EQ(status, 0);
        // erase returns the following entry. Standing on 6 among 5, 6, 7 and deleting it, NEXT
        // must give 7, neither skipping nor repeating.
        auto after = model.erase(it);
        if (standOn) {
          if (after == model.end()) {
            ASSERT_EQ(Move(PositionMode::NEXT).second, uint32_t(kStatusEndOfIndex));
          } else {
            ASSERT_EQ(Move(PositionMode::NEXT), *after);
          }
        }
      }
    }
    ExpectSameAsModel();
    if (round % 4 == 3) Reopen();
  }
  // Taking the smallest entry each time empties the index from its left edge.
  while (!model.empty()) {
    DeleteKey(engine, handle, status, model.begin()->first, model.begin()->second);
    ASSERT_EQ(status, 0);
    model.erase(model.begin());
  }
  ExpectSameAsModel();
  CloseIndex(engine, handle, status);
  EXPECT_EQ(CheckIndexFile("M.NDX"), "");
  // However large the file grew, an emptied index must shrink to 1024 bytes, whatever the key
  // length.
  EXPECT_EQ(ReadWholeFile("M.NDX").size(), 1024u);
}

INSTANTIATE_TEST_SUITE_P(
    KeyLengths, ModelTest,
    ::testing::Values(ModelCase{100, 8, 12, 1},    // 4 keys a page: deep trees
                      ModelCase{45, 4096, 40, 2},  // the title index
                      ModelCase{22, 16, 3, 3},     // few keys, long runs of equal ones
                      ModelCase{50, 64, 200, 4}));

}  // namespace
}  // namespace taplog
