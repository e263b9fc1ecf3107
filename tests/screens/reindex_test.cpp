// The re-index reached from the Dynamics menu of the running program.
#include <sys/stat.h>

#include "screen_helpers.h"

namespace taplog::testing {
namespace {

long FileBytes(const char* name) {
  struct stat st {};
  return stat(name, &st) == 0 ? long(st.st_size) : -1;
}

class Reindex : public ProgramTest {};

TEST_F(Reindex, DynamicsReIndexDropsErasedRecordsAndTheListShowsTheRest) {
  WriteConfigurationFile("SAMPLE", true);
  CreateCatalogue("SAMPLE", NumberedRecords(4));
  EraseCatalogueRecords("SAMPLE", {2});
  driver = std::make_unique<ProgramDriver>(RunTaplog);
  d().Type("d");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(2), "Title 03");  // the erased record is out of the indexes

  d().Type("d").Press(kKeyEnter);  // Dynamics, ReIndex Database
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 18, 21, "    Begin ReIndexing Now? (Yes/No):", Attr(14, 1));
  ExpectCell(screen(), 18, 57, ' ', 112);
  d().Type("y");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "Title 01");
  EXPECT_EQ(TitleOnRow(2), "Title 03");
  EXPECT_EQ(TitleOnRow(3), "Title 04");
  EXPECT_TRUE(RowBlank(4));

  d().Type("q");
  EXPECT_EQ(d().WaitEnd(), 0);
  EXPECT_EQ(FileBytes("SAMPLE.DBF"), 897 + 3 * 553 + 1);
}

TEST_F(Reindex, TheDialogJoinsItsRulesAndKeepsItsEdgesOverTheList) {
  StartSample(NumberedRecords(30));
  d().Type("d").Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  const Console& con = screen();
  for (int row : {7, 12, 17}) {
    ExpectCell(con, row, 20, 199, Attr(3, 1));  // the rules meet the double sides
    ExpectCell(con, row, 61, 182, Attr(3, 1));
  }
  ExpectCell(con, 8, 20, 186, Attr(3, 1));
  // The list's column lines above and below stop at the top and bottom
  // edges, which stay plain.
  for (int column : {25, 38, 44}) {
    ExpectCell(con, 4, column, 179);
    ExpectCell(con, 5, column, 205, Attr(3, 1));
    ExpectCell(con, 19, column, 205, Attr(3, 1));
  }
  ExpectCell(con, 5, 21, 205, Attr(3, 1));
  ExpectCell(con, 5, 20, 201, Attr(3, 1));
  ExpectCell(con, 19, 61, 188, Attr(3, 1));
  d().Type("n");
}

TEST_F(Reindex, AnyOtherAnswerLeavesTheCatalogueAndTheScreenAsTheyWere) {
  StartSample(NumberedRecords(3));
  const std::vector<Cell> before = screen().cells;
  d().Type("d").Press(kKeyEnter).Type("n");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, before)) << ScreenText(screen());
}

}  // namespace
}  // namespace taplog::testing
