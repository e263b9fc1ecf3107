// A table changed by another dBASE program between two runs: the lists show
// it as it now is, in all three orders.
#include "screen_helpers.h"
#include "support/foreign_edit.h"

namespace taplog::testing {
namespace {

class ChangedElsewhere : public ProgramTest {
 protected:
  std::vector<std::string> Titles(int count) {
    std::vector<std::string> titles;
    for (int row = 1; row <= count; ++row) titles.push_back(TitleOnRow(row));
    EXPECT_TRUE(RowBlank(count + 1));
    return titles;
  }
};

TEST_F(ChangedElsewhere, TheListsShowTheTableAsTheOtherProgramLeftItInEveryOrder) {
  WriteConfigurationFile("SAMPLE", true);
  CreateCatalogue("SAMPLE", NumberedRecords(5));  // "Title 01" .. "Title 05", cabinet CAB
  ASSERT_TRUE(EditElsewhere("SAMPLE.DBF", {2, "ZARDOZ", "9", "METROPOLIS", "A", "1", 4}));
  driver = std::make_unique<ProgramDriver>(RunTaplog);
  d().Type("d");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(Titles(5), (std::vector<std::string>{"METROPOLIS", "Title 01", "Title 03",
                                                 "Title 05", "ZARDOZ"}));
  d().Type("o").Type("n");  // OrderBy, Number: "9" stored left-justified sorts last
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(Titles(5), (std::vector<std::string>{"Title 01", "ZARDOZ", "Title 03", "Title 05",
                                                 "METROPOLIS"}));
  d().Type("o").Type("c");  // OrderBy, Cabinet: "A" before "CAB"
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(Titles(5), (std::vector<std::string>{"METROPOLIS", "Title 01", "ZARDOZ", "Title 03",
                                                 "Title 05"}));
  d().Type("q");
  EXPECT_EQ(d().WaitEnd(), 0);
}

}  // namespace
}  // namespace taplog::testing
