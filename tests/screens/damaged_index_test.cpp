// An index found damaged while browsing ends on the fatal screen, and the
// next start rebuilds the indexes from the table.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "catalogue/engine/ndx_format.h"
#include "console/base/text.h"
#include "sample/sample_builder.h"
#include "screen_helpers.h"

namespace taplog::testing {
namespace {

// The title under the highlight bar at each of count places, stepping down
// the list, sorted.
std::vector<std::string> TitlesSteppingDown(ProgramDriver& program, size_t count) {
  std::vector<std::string> titles;
  while (titles.size() < count) {
    for (int row = 1; row <= 20; ++row) {
      if (program.screen().cells[(row + 1) * kScreenColumns + 1].attr != 112) continue;
      std::string title = RowText(program.screen(), row + 2).substr(44, 35);
      titles.push_back(title.substr(0, title.find_last_not_of(' ') + 1));
    }
    program.Press(kKeyDown);
  }
  std::sort(titles.begin(), titles.end());
  return titles;
}

TEST(DamagedIndexEntry, ARecordNumberPastTheTableIsADamagedIndex) {
  TempDir dir;
  sample::SampleCatalogue sample;
  std::string error;
  ASSERT_TRUE(sample::BuildSampleCatalogue(TAPLOG_SOURCE_DIR "/data/sample_catalogue.txt", "",
                                           sample, error))
      << error;
  ASSERT_EQ(sample.records.size(), 214u);
  {
    // One clean run, so that the close records what the files look like.
    ProgramDriver first(RunTaplog);
    first.Type("d");
    ASSERT_TRUE(first.WaitIdle());
    first.Type("q");
    ASSERT_EQ(first.WaitEnd(), 0);
  }
  // One flipped bit in the third byte of the 49th title-order entry's record
  // number: it now points 65536 records further, past the table's end. The
  // damage comes from below (the disk), so the file keeps its time.
  std::string index = ReadWholeFile("SAMPLE2.NDX");
  const std::vector<size_t> offsets = RecordNumberOffsets(index);
  ASSERT_EQ(offsets.size(), 214u);
  index[offsets[48] + 2] ^= 0x01;
  const auto written = std::filesystem::last_write_time("SAMPLE2.NDX");
  WriteWholeFile("SAMPLE2.NDX", index);
  std::filesystem::last_write_time("SAMPLE2.NDX", written);

  {
    ProgramDriver program(RunTaplog);
    program.Type("d");
    ASSERT_TRUE(program.WaitIdle());
    program.Press(kKeyPgDn).Press(kKeyPgDn);  // the third page holds entries 41 to 60
    EXPECT_EQ(program.WaitEnd(), 1);
    EXPECT_TRUE(ScreenContains(program.screen(), " Fatal DBF error ")) << ScreenText(program.screen());
    EXPECT_TRUE(ScreenContains(program.screen(), "Can't read database INDEX file: SAMPLE2.NDX"));
    EXPECT_TRUE(ScreenContains(program.screen(), "Table engine error 155"));
  }
  // The next start rebuilds the indexes; stepping down the list meets every
  // recording once (a short list would leave the bar on its last row).
  ProgramDriver again(RunTaplog);
  again.Type("d");
  ASSERT_TRUE(again.WaitIdle());
  std::vector<std::string> titles;
  for (const TapeRecord& record : sample.records)
    titles.push_back(Trim(record.Get(FieldId::TITLE)));
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(TitlesSteppingDown(again, titles.size()), titles);
  again.Type("q");
  EXPECT_EQ(again.WaitEnd(), 0);
}

class DamagedIndex : public ProgramTest {};

TEST_F(DamagedIndex, EndsOnTheFatalScreenAndTheNextStartRebuildsTheIndexes) {
  WriteConfigurationFile("SAMPLE", true);
  CreateCatalogue("SAMPLE", NumberedRecords(200));
  // Every page after the header of the title index turns to garbage; the
  // header itself stays sound, so the index still opens. The damage comes
  // from below (the disk), not from a program: the file keeps its time, so
  // the start takes the index for the one its last close left.
  std::string index = ReadWholeFile("SAMPLE2.NDX");
  ASSERT_GT(index.size(), 1024u);
  for (size_t i = 512; i < index.size(); ++i) index[i] = char(0xFF);
  const auto written = std::filesystem::last_write_time("SAMPLE2.NDX");
  WriteWholeFile("SAMPLE2.NDX", index);
  std::filesystem::last_write_time("SAMPLE2.NDX", written);

  driver = std::make_unique<ProgramDriver>(RunTaplog);
  d().Type("d");
  EXPECT_EQ(d().WaitEnd(), 1);
  EXPECT_TRUE(ScreenContains(screen(), " Fatal DBF error ")) << ScreenText(screen());
  EXPECT_TRUE(ScreenContains(screen(), "Can't read database INDEX file: SAMPLE2.NDX"));
  EXPECT_TRUE(ScreenContains(screen(), "Table engine error 155"));

  ProgramDriver again(RunTaplog);
  again.Type("d");
  ASSERT_TRUE(again.WaitIdle());
  driver = nullptr;
  EXPECT_EQ(RowText(again.screen(), 3).substr(44, 8), "Title 01") << ScreenText(again.screen());
  again.Type("q");
  EXPECT_EQ(again.WaitEnd(), 0);
}

}  // namespace
}  // namespace taplog::testing
