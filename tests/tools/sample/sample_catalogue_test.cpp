// The demonstration catalogue built from data/sample_catalogue.txt: read back
// through the engine and the configuration reader, it must show off every
// field and code of the program, and pass the independent checker.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "catalogue/catalogue_layout.h"
#include "catalogue/clean_close_note.h"
#include "catalogue/record_storage.h"
#include "catalogue/engine/table_engine.h"
#include "console/base/text.h"
#include "sample/sample_builder.h"
#include "support/outside_files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace taplog::sample {
namespace {

using taplog::testing::ReadWholeFile;
using taplog::testing::RunCommand;
using taplog::testing::SharedToolPath;
using taplog::testing::TempDir;

const std::string kTextPath = std::string(TAPLOG_SOURCE_DIR) + "/data/sample_catalogue.txt";

// Builds the sample into a fresh folder and reads its table back.
struct SampleCatalogueTest : ::testing::Test {
  TempDir dir;
  SampleCatalogue sample;
  std::vector<TapeRecord> stored;  // as the table holds them, record 1 first

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(BuildSampleCatalogue(kTextPath, dir.path(), sample, error)) << error;
    TableEngine engine;
    int table = 0, status = -1;
    OpenTable(engine, table, status, dir.File("SAMPLE.DBF"), 3, kOpenExisting);
    ASSERT_EQ(status, 0);
    const uint32_t count = RecordCount(engine, table);
    for (uint32_t n = 1; n <= count; ++n) {
      std::string buffer(kRecordLength, ' ');
      ReadRecord(engine, table, status, n, buffer);
      ASSERT_EQ(status, 0) << n;
      stored.emplace_back();
      stored.back().SetImage(buffer);
    }
    CloseTable(engine, table, status, kCloseStopOnError);
  }

  std::set<char> CodesOf(FieldId field) const {
    std::set<char> codes;
    for (const TapeRecord& r : stored) codes.insert(r.Code(field));
    return codes;
  }
};

TEST_F(SampleCatalogueTest, TableHoldsTheTextsRecordingsInStoredForm) {
  EXPECT_GE(stored.size(), 190u);
  EXPECT_LE(stored.size(), 230u);
  ASSERT_EQ(stored.size(), sample.records.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    TapeRecord expected = sample.records[i];
    NormaliseRecord(expected);
    EXPECT_EQ(stored[i].Image(), expected.Image()) << "record " << i + 1;
    EXPECT_FALSE(stored[i].Deleted());
    // Tape numbers right-justified, titles left-justified.
    EXPECT_NE(stored[i].Get(FieldId::TAPENO).back(), ' ') << i + 1;
    EXPECT_NE(stored[i].Get(FieldId::TITLE).front(), ' ') << i + 1;
  }
  const std::string table = ReadWholeFile(dir.File("SAMPLE.DBF"));
  EXPECT_EQ(table.size(), size_t(kTableHeaderLength) + kRecordLength * stored.size() + 1);
  EXPECT_EQ(table.back(), '\x1a');
}

TEST_F(SampleCatalogueTest, EveryFieldIsUsedSomewhere) {
  for (int f = 0; f < kFieldCount; ++f) {
    bool used = false;
    for (const TapeRecord& r : stored) used = used || !Trim(r.Get(FieldAt(f))).empty();
    EXPECT_TRUE(used) << kFields[f].name;
  }
  // The two-state codes in both states, and a language other than English.
  EXPECT_EQ(CodesOf(FieldId::BW), (std::set<char>{'N', 'Y'}));
  EXPECT_EQ(CodesOf(FieldId::SUBTITLES), (std::set<char>{'N', 'Y'}));
  std::set<std::string> languages;
  for (const TapeRecord& r : stored) languages.insert(Trim(r.Get(FieldId::LANGUAGE)));
  EXPECT_GE(languages.size(), 6u);
}

TEST_F(SampleCatalogueTest, EveryCodeIsValidAndEveryOneIsUsed) {
  for (const TapeRecord& r : stored) {
    const std::string title = Trim(r.Get(FieldId::TITLE));
    const char stars = r.Code(FieldId::STARS);
    EXPECT_TRUE(stars == ' ' || (stars >= 'A' && stars <= 'K')) << title;
    EXPECT_GT(Trim(CategoryName(sample.tables, r.Code(FieldId::CATEGORY))).size(), 3u) << title;
    EXPECT_GT(Trim(OriginName(sample.tables, r.Code(FieldId::ORIGIN))).size(), 3u) << title;
    EXPECT_GT(RatingEntryOf(r.Code(FieldId::RATE)), 0) << title;
    // Standard play has no speed code: it keeps the blank of a new record.
    const char speed = r.Code(FieldId::SPEED);
    EXPECT_TRUE(speed == ' ' || SpeedEntryOf(sample.tables, speed) > 0) << title;
    const std::string cost = r.Get(FieldId::COST);
    EXPECT_EQ(cost, FormatNumber(" " + Trim(cost), "####.##")) << title;
  }
  EXPECT_EQ(CodesOf(FieldId::RATE), (std::set<char>{'G', 'P', '3', 'R', 'X', 'N'}));
  EXPECT_EQ(CodesOf(FieldId::SPEED), (std::set<char>{' ', 'E', 'L', 'S'}));
  // Every category and origin with a descriptive name has recordings.
  const std::set<char> categories = CodesOf(FieldId::CATEGORY), origins = CodesOf(FieldId::ORIGIN);
  for (char code = 'A'; code <= 'Z'; ++code) {
    if (Trim(CategoryName(sample.tables, code)).size() > 3) {
      EXPECT_TRUE(categories.count(code)) << "category " << code;
    }
    if (Trim(OriginName(sample.tables, code)).size() > 3) {
      EXPECT_TRUE(origins.count(code)) << "origin " << code;
    }
  }
  EXPECT_GE(categories.size(), 12u);
  EXPECT_GE(origins.size(), 5u);
}

TEST_F(SampleCatalogueTest, TapesHoldSeveralRecordingsAndPlacesAreShared) {
  std::map<std::string, std::set<std::string>> startsOnTape;
  std::map<std::string, int> recordingsOnTape;
  std::map<std::string, int> recordingsInPlace;
  for (const TapeRecord& r : stored) {
    startsOnTape[r.Get(FieldId::TAPENO)].insert(r.Get(FieldId::START));
    ++recordingsOnTape[r.Get(FieldId::TAPENO)];
    ++recordingsInPlace[r.Get(FieldId::CABINET) + r.Get(FieldId::SHELF)];
  }
  int sharedTapes = 0;
  for (const auto& [tape, count] : recordingsOnTape) {
    if (count > 1) ++sharedTapes;
    EXPECT_EQ(startsOnTape[tape].size(), size_t(count)) << "tape " << tape;
  }
  EXPECT_GE(sharedTapes, 20);
  EXPECT_LE(recordingsInPlace.size(), 20u);  // many recordings on each shelf
  int crowdedShelves = 0;
  for (const auto& place : recordingsInPlace) crowdedShelves += place.second >= 10;
  EXPECT_GE(crowdedShelves, 5);
}

// Each index holds every record once, in key order, with the catalogue's own
// keys: walking it gives the storage-place order with its duplicate keys.
TEST_F(SampleCatalogueTest, IndexesWalkEveryRecordInKeyOrder) {
  TableEngine engine;
  for (int i = 0; i < kIndexCount; ++i) {
    int handle = 0, status = -1, unique = -1, keyLength = 0, keyType = -1;
    std::string expression;
    OpenIndex(engine, handle, status, dir.File("SAMPLE" + std::to_string(i + 1) + ".NDX"), 3,
              unique, expression, keyLength, keyType, kOpenIndexExisting);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(CheckIndexLayout(i, unique, expression, keyLength, keyType), 0);
    std::set<uint32_t> seen;
    std::string key, previous;
    uint32_t number = 0;
    int duplicates = 0;
    for (PositionMode mode = PositionMode::FIRST;; mode = PositionMode::NEXT) {
      PositionIndex(engine, handle, status, key, number, mode);
      if (status == kStatusEndOfIndex) break;
      ASSERT_EQ(status, 0);
      ASSERT_GE(number, 1u);
      ASSERT_LE(number, stored.size());
      EXPECT_EQ(key, IndexKey(stored[number - 1], i));
      EXPECT_LE(previous, key);
      duplicates += key == previous;
      previous = key;
      seen.insert(number);
    }
    EXPECT_EQ(seen.size(), stored.size()) << "index " << i + 1;
    if (i == 2) {
      EXPECT_GT(duplicates, 50);  // tapes with several recordings
    }
    CloseIndex(engine, handle, status);
  }
}

TEST_F(SampleCatalogueTest, ConfigurationFileGivesTheNamesBack) {
  const std::string bytes = ReadWholeFile(dir.File("SAMPLE.CFG"));
  const std::vector<std::string> lines = SplitConfigurationLines(bytes);
  ASSERT_EQ(lines.size(), size_t(kConfigurationLines));
  EXPECT_EQ(bytes, ConfigurationText(sample.settings, sample.tables));
  Settings settings;
  CodeTables tables;
  LoadBuiltInCodeTables(tables);
  ApplyConfigurationLines(lines, settings, tables);
  EXPECT_TRUE(settings.ColourOn);
  EXPECT_EQ(settings.PrinterPort, 1);
  EXPECT_EQ(tables.categoryNames, sample.tables.categoryNames);
  EXPECT_EQ(tables.originNames, sample.tables.originNames);
  // Names fit the record screen's 12 columns, so none is shown cut.
  for (char code = 'A'; code <= 'Z'; ++code) {
    EXPECT_LE(Trim(CategoryName(tables, code)).size(), 12u) << code;
    EXPECT_LE(Trim(OriginName(tables, code)).size(), 12u) << code;
  }
}

TEST_F(SampleCatalogueTest, IndependentCheckerAcceptsIt) {
  TAPLOG_SKIP_WITHOUT_SHARED_TOOL("check-catalogue");
  std::string output;
  const std::string checker = SharedToolPath("check-catalogue");
  EXPECT_EQ(RunCommand(checker + " " + dir.path() + " SAMPLE", output), 0) << output;
  EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
  EXPECT_NE(output.find("catalogue ok: " + std::to_string(stored.size()) + " records"),
            std::string::npos)
      << output;
}

TEST(SampleBuild, MistakesNameTheFileAndLeaveNoFiles) {
  TempDir dir;
  taplog::testing::WriteWholeFile(dir.File("bad.txt"), "COLOUR: ON\n\nTAPENO: 1\nRATE: Q\n");
  SampleCatalogue sample;
  std::string error;
  EXPECT_FALSE(BuildSampleCatalogue(dir.File("bad.txt"), dir.path(), sample, error));
  EXPECT_EQ(error, dir.File("bad.txt") + ":4: RATE is one of G P 3 R X N");
  EXPECT_FALSE(BuildSampleCatalogue(dir.File("missing.txt"), dir.path(), sample, error));
  EXPECT_EQ(error, dir.File("missing.txt") + ": cannot be read");
  EXPECT_EQ(ReadWholeFile(dir.File("SAMPLE.DBF")), "");
}

TEST(SampleBuild, AFolderThatCannotBeWrittenFailsCleanly) {
  TempDir dir;
  SampleCatalogue sample;
  std::string error;
  ASSERT_TRUE(ParseSampleCatalogue("COLOUR: ON\n\nTAPENO: 1\nTITLE: X\n", sample, error));
  EXPECT_FALSE(WriteSampleCatalogue(sample, dir.File("no/such/folder"), error));
  EXPECT_EQ(error, dir.File("no/such/folder") + ": cannot be entered: No such file or directory");
  // A folder that holds something else under a name of the catalogue: the
  // message names the file, and what was written is removed.
  std::filesystem::create_directory("out");
  std::filesystem::create_directory("out/SAMPLE.CFG");
  EXPECT_FALSE(WriteSampleCatalogue(sample, "out", error));
  EXPECT_EQ(error.rfind("out/SAMPLE.CFG: cannot be written: ", 0), 0u) << error;
  EXPECT_FALSE(std::filesystem::exists("out/SAMPLE.DBF"));
  EXPECT_EQ(std::filesystem::current_path().string(), dir.path());
}

TEST(SampleBuild, WorksInAFolderWithALongPath) {
  TempDir dir;
  std::string folder = dir.path();
  while (folder.size() < 200) {
    folder += "/a-rather-long-folder-name";
    std::filesystem::create_directory(folder);
  }
  SampleCatalogue sample;
  std::string error;
  ASSERT_TRUE(BuildSampleCatalogue(kTextPath, folder, sample, error)) << error;
  for (const char* name : {"SAMPLE.DBF", "SAMPLE1.NDX", "SAMPLE2.NDX", "SAMPLE3.NDX", "SAMPLE.CFG"})
    EXPECT_GT(std::filesystem::file_size(folder + "/" + name), 0u) << name;
  EXPECT_EQ(std::filesystem::current_path().string(), dir.path());
}

// The builder leaves the record of a clean close beside the files, so the
// first start of the demonstration catalogue (in its own folder or in a copy
// that keeps the files' times, as `make run` makes) opens it as it is instead
// of rebuilding indexes that another program might have left behind.
TEST_F(SampleCatalogueTest, ComesWithTheRecordOfACleanClose) {
  const std::string record = ReadWholeFile(dir.File("SAMPLE.RUN"));
  TempDir copy;
  for (const char* name : {"SAMPLE.DBF", "SAMPLE1.NDX", "SAMPLE2.NDX", "SAMPLE3.NDX"})
    std::filesystem::copy_file(dir.File(name), copy.File(name));
  CatalogueFiles files;
  NameCatalogueFiles(files, "SAMPLE");
  EXPECT_EQ(FileChangedSinceClose(files, record), "SAMPLE.DBF");  // copied with new times
  for (const char* name : {"SAMPLE.DBF", "SAMPLE1.NDX", "SAMPLE2.NDX", "SAMPLE3.NDX"})
    std::filesystem::last_write_time(copy.File(name),
                                     std::filesystem::last_write_time(dir.File(name)));
  EXPECT_EQ(FileChangedSinceClose(files, record), "");
}

}  // namespace
}  // namespace taplog::sample
