// What an operation costs in page accesses (a count, not a time): a few per
// tree level, however large the index, and fdatasync as set.
#include <gtest/gtest.h>

#include <random>

#include "catalogue/engine/table_engine.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using namespace taplog::testing;

uint64_t Accesses(const TableEngine& engine) {
  EngineCounters c = GetEngineCounters(engine);
  return c.pageReads + c.cacheHits;
}

struct CostTest : ::testing::Test {
  TempDir dir;
  TableEngine engine;
  int status = -1;
  int handle = 0;

  // An index of count entries built in bulk; keys from keyOf(i).
  template <typename KeyOf>
  void Build(uint32_t count, KeyOf keyOf) {
    SetSyncWrites(engine, false);
    SetPageCacheSize(engine, 16);  // nearly every page comes from the file
    int unique = 0, type = 0, length = 50;
    std::string expression = "K";
    OpenIndex(engine, handle, status, "C.NDX", 3, unique, expression, length, type, kCreateIndex);
    std::string keys;
    std::vector<uint32_t> records;
    for (uint32_t i = 1; i <= count; ++i) {
      keys += keyOf(i);
      records.push_back(i);
    }
    SortIndexEntries(keys, records, 50);
    BuildIndex(engine, handle, status, keys, records);
    ASSERT_EQ(status, 0);
  }
};

TEST_F(CostTest, OperationsReadAFewPagesPerLevel) {
  // 200,000 entries, 8 a page: 6 levels, 28,000 pages.
  auto keyOf = [](uint32_t i) { return PadKey(std::to_string(i * 7919u % 200003u), 50); };
  Build(200000, keyOf);
  std::mt19937 random(3);
  uint64_t worst = 0;
  for (int op = 0; op < 300; ++op) {
    uint32_t i = 1 + random() % 200000;
    std::string key = keyOf(i);
    uint32_t record = i;
    uint64_t before = Accesses(engine);
    switch (op % 4) {
      case 0: PositionIndex(engine, handle, status, key, record, PositionMode::SEEK_ENTRY); break;
      case 1: PositionIndex(engine, handle, status, key, record, PositionMode::SEEK); break;
      case 2: DeleteKey(engine, handle, status, key, record); break;
      case 3: AddKey(engine, handle, status, PadKey("N" + key, 50), record); break;
    }
    ASSERT_TRUE(status == 0 || status == kStatusKeyNotFound) << op << " " << status;
    worst = std::max(worst, Accesses(engine) - before);
  }
  EXPECT_LE(worst, 40u);
}

TEST_F(CostTest, OneKeyForEveryEntryStillCostsLittle) {
  // Equal keys say nothing of record numbers in the branch pages; the search
  // asks the subtrees, a few levels at a time.
  Build(50000, [](uint32_t) { return PadKey("SAME", 50); });
  uint64_t worst = 0;
  for (uint32_t r = 1; r <= 50000; r += 997) {
    std::string key = PadKey("SAME", 50);
    uint32_t record = r;
    uint64_t before = Accesses(engine);
    PositionIndex(engine, handle, status, key, record, PositionMode::SEEK_ENTRY);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(record, r);
    DeleteKey(engine, handle, status, key, r);
    ASSERT_EQ(status, 0);
    worst = std::max(worst, Accesses(engine) - before);
  }
  EXPECT_LE(worst, 200u);
}

TEST(SyncSetting, OnByDefaultAndCanBeTurnedOff) {
  TempDir dir;
  TableEngine engine;
  CatalogueHandles h = CreateCatalogue(engine, "S");
  TapeRecord record = Record("1", "T").At("0", "A", "1");
  uint64_t before = GetEngineCounters(engine).syncs;
  AddCatalogueRecord(engine, h, record);
  // The record before its count, then the count; the keys wait for the close.
  EXPECT_EQ(GetEngineCounters(engine).syncs - before, 2u);
  SetSyncWrites(engine, false);
  before = GetEngineCounters(engine).syncs;
  AddCatalogueRecord(engine, h, record);
  int status;
  std::string image;
  ReadRecord(engine, h.table, status, 1, image);
  EXPECT_EQ(GetEngineCounters(engine).syncs, before);
  SetSyncWrites(engine, true);
  CloseCatalogue(engine, h);
  // The close forces what is pending: each changed index, then the table.
  EXPECT_EQ(GetEngineCounters(engine).syncs - before, 3u + 1u);
}

}  // namespace
}  // namespace taplog
