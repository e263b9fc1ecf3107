// Catalogues the engine wrote, read by the independent checker (raw byte
// checks plus Perl's XBase and XBase::Index as peer readers), and a table a
// peer wrote, read and indexed by the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "catalogue/engine/table_engine.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using namespace taplog::testing;

struct PeerTest : ::testing::Test {
  TempDir dir;
  TableEngine engine;
  int status = -1;

  void SetUp() override {
    TAPLOG_SKIP_WITHOUT_SHARED_TOOL("check-catalogue");
    SetSyncWrites(engine, false);
  }
  // Runs check-catalogue on BASE in the current folder. The engine's own
  // files draw no notes either (exact branch keys, no stray or empty pages).
  void ExpectCatalogueOk(bool notesAllowed = false) {
    std::string output;
    int rc = RunCommand(SharedToolPath("check-catalogue") + " " + dir.path() + " BASE", output);
    EXPECT_EQ(rc, 0) << output;
    EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
    if (!notesAllowed) {
      // The one note every new table draws: byte 29 holds the language
      // driver (code page 437), which dBASE III keeps reserved.
      const std::string languageDriver = "note table header bytes 29 are non-zero";
      std::string notes = output;
      const size_t at = notes.find(languageDriver);
      if (at != std::string::npos) notes.erase(at, languageDriver.size());
      EXPECT_EQ(notes.find("note"), std::string::npos) << output;
    }
  }
  TapeRecord Numbered(int i) {
    // Many duplicates in every key; a code page byte in some titles.
    std::string title = i % 7 == 0 ? "\x82T\x82 \x85 LA PLAGE" : "TITLE " + std::to_string(i % 50);
    return Record(std::to_string(1 + i / 3), title)
        .At(std::to_string((i % 3) * 1500), i % 4 ? "A" : "LOUNGE", std::to_string(i % 5));
  }
};

TEST_F(PeerTest, EmptyCatalogue) {
  CatalogueHandles h = CreateCatalogue(engine, "BASE");
  CloseCatalogue(engine, h);
  ExpectCatalogueOk();
}

TEST_F(PeerTest, AfterAddsOverwritesAndDeletes) {
  CatalogueHandles h = CreateCatalogue(engine, "BASE");
  std::vector<TapeRecord> records;
  for (int i = 0; i < 3000; ++i) {
    records.push_back(Numbered(i));
    AddCatalogueRecord(engine, h, records.back());
  }
  std::mt19937 random(7);
  // Change key fields of some records, erase others (flag and keys out).
  for (int n = 0; n < 1500; ++n) {
    uint32_t r = 1 + random() % records.size();
    TapeRecord& old = records[r - 1];
    if (old.Deleted()) continue;
    TapeRecord now = old;
    if (n % 3 == 0) {
      now.bytes[0] = '*';
    } else {
      now.Set(FieldId::TITLE, "CHANGED " + std::to_string(random() % 100));
      now.Set(FieldId::SHELF, std::to_string(random() % 9));
    }
    WriteRecord(engine, h.table, status, r, now.Image());
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 3; ++i) {
      DeleteKey(engine, h.index[i], status, CatalogueKey(old, i), r);
      ASSERT_EQ(status, 0);
      if (!now.Deleted()) {
        AddKey(engine, h.index[i], status, CatalogueKey(now, i), r);
        ASSERT_EQ(status, 0);
      }
    }
    old = now;
  }
  CloseCatalogue(engine, h);
  ExpectCatalogueOk();
}

// Keys of every live record of the open table, sorted, built in bulk.
void BuildAll(TableEngine& engine, const CatalogueHandles& h) {
  int status = -1;
  uint32_t count = RecordCount(engine, h.table);
  for (int i = 0; i < 3; ++i) {
    std::string keys;
    std::vector<uint32_t> records;
    for (uint32_t r = 1; r <= count; ++r) {
      std::string image;
      ReadRecord(engine, h.table, status, r, image);
      ASSERT_EQ(status, 0);
      TapeRecord record;
      record.SetImage(image);
      if (record.Deleted()) continue;
      keys += CatalogueKey(record, i);
      records.push_back(r);
    }
    SortIndexEntries(keys, records, kCatalogueIndexes[i].keyLength);
    BuildIndex(engine, h.index[i], status, keys, records);
    ASSERT_EQ(status, 0);
  }
}

TEST_F(PeerTest, AfterBuildIndexAtOneHundredThousandRecords) {
  CatalogueHandles h = CreateCatalogue(engine, "BASE");
  for (int i = 0; i < 100000; ++i) {
    uint32_t number = 0;
    WriteRecord(engine, h.table, status, number, Numbered(i).Image());
    ASSERT_EQ(status, 0);
  }
  BuildAll(engine, h);
  CloseCatalogue(engine, h);
  ExpectCatalogueOk();
}

TEST_F(PeerTest, ForeignTableReadAndIndexed) {
  TAPLOG_SKIP_WITHOUT_SHARED_TOOL("make-foreign-catalogue");
  std::string output;
  ASSERT_EQ(RunCommand(SharedToolPath("make-foreign-catalogue") + " " + dir.path() + " BASE 300",
                       output),
            0)
      << output;
  // Fresh indexes beside the foreign table.
  CatalogueHandles made = CreateCatalogue(engine, "SCRATCH");
  CloseCatalogue(engine, made);
  CatalogueHandles h;
  for (int i = 0; i < 3; ++i) {
    int unique = 0, type = 0, length = kCatalogueIndexes[i].keyLength;
    std::string expression = kCatalogueIndexes[i].expression;
    OpenIndex(engine, h.index[i], status, "BASE" + std::to_string(i + 1) + ".NDX", 3, unique,
              expression, length, type, kCreateIndex);
    ASSERT_EQ(status, 0);
  }
  OpenTable(engine, h.table, status, "BASE.DBF", 3, kOpenExisting);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(RecordCount(engine, h.table), 300u);
  std::string image;
  ReadRecord(engine, h.table, status, 1, image);
  EXPECT_EQ(image.substr(1, 10), "T0000     ");
  ReadRecord(engine, h.table, status, 23, image);
  EXPECT_EQ(image[0], '*');
  BuildAll(engine, h);
  for (int& index : h.index) CloseIndex(engine, index, status);
  CloseTable(engine, h.table, status, kCloseNoRewrite);
  ExpectCatalogueOk(true);  // the peer's year byte draws a note
}

}  // namespace
}  // namespace taplog
