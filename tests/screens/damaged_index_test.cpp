// An index found damaged while browsing ends on the fatal screen, and the
// next start rebuilds the indexes from the table.
#include <filesystem>

#include "screen_helpers.h"

namespace taplog::testing {
namespace {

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
