// Dynamics -> Statistics through the whole program: the choice, the counts
// and totals of a catalogue, the keys of the choice, and a walk that fails.
#include "screen_helpers.h"

namespace taplog::testing {
namespace {

// Three comedies, two horror films, one without a category and one with a
// small letter; ratings P, G, g and ?. Recording n is "Title n" on tape n.
std::vector<TapeRecord> Collection() {
  const struct {
    char category, rate;
    const char* cost;
  } rows[] = {{'C', 'P', "  19.95"}, {'C', 'P', "  19.95"}, {'C', 'G', "  19.95"},
              {'H', 'g', "   5.00"}, {'H', '?', "   5.00"}, {' ', 'P', "   1.50"},
              {'c', 'P', "   0.00"}};
  std::vector<TapeRecord> records;
  for (const auto& row : rows) {
    const std::string n = std::to_string(records.size() + 1);
    records.push_back(Record(n, "Title " + n)
                          .Filled("CAB", "S1")
                          .Set(FieldId::CATEGORY, row.category)
                          .Set(FieldId::RATE, row.rate)
                          .Set(FieldId::COST, row.cost));
  }
  return records;
}

class Statistics : public ProgramTest {
 protected:
  void OpenChoice() {
    d().Type("ds");  // Dynamics, Statistics
    ASSERT_TRUE(d().WaitIdle());
  }
  // The result row for code number n (0 "(?)unknown") of a table whose top
  // frame is on row top.
  std::string ResultRow(int top, int n) { return RowText(screen(), top + 1 + n).substr(20, 31); }
};

TEST_F(Statistics, TheChoiceOffersThreeStatistics) {
  StartSample(Collection());
  const std::vector<Cell> before = screen().cells;
  OpenChoice();
  const Console& con = screen();
  ExpectCell(con, 2, 50, 218, Attr(7, 6));
  ExpectCell(con, 7, 69, 217, Attr(7, 6));
  ExpectText(con, 3, 51, " Which Statistic? ", Attr(14, 6));
  ExpectText(con, 4, 53, "Category Index", Attr(0, 7));
  ExpectText(con, 5, 53, "Rating Index  ", Attr(0, 6));
  ExpectText(con, 6, 53, "Origin Index  ", Attr(0, 6));
  ExpectAttr(con, 4, 51, Attr(0, 6), 2);
  ExpectAttr(con, 8, 52, kShadowAttribute, 20);
  d().Press(kKeyEsc);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, before)) << ScreenText(screen());
}

TEST_F(Statistics, CategoryCountsAndCostsWithAFirstRowForInvalidCodes) {
  std::vector<TapeRecord> records = Collection();
  records.push_back(Record("8", "Title 8")
                        .Filled("CAB", "S1")
                        .Set(FieldId::CATEGORY, 'H')
                        .Set(FieldId::RATE, 'P')
                        .Set(FieldId::COST, "  99.00"));
  WriteConfigurationFile("SAMPLE", true);
  CreateCatalogue("SAMPLE", records);
  EraseCatalogueRecords("SAMPLE", {8});  // erased records are not counted
  driver = std::make_unique<ProgramDriver>(RunTaplog);
  d().Type("d");
  ASSERT_TRUE(d().WaitIdle());
  const std::vector<Cell> before = screen().cells;
  OpenChoice();
  d().Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  const Console& con = screen();
  const char line = '\xC4';
  ExpectText(con, 1, 21,
             "Category" + std::string(8, line) + "Count" + std::string(6, line) + "Cost",
             Attr(15, 1));
  ExpectCell(con, 1, 20, 218, Attr(15, 1));
  ExpectCell(con, 22, 54, 217, Attr(15, 1));
  EXPECT_EQ(ResultRow(1, 0), "(?)unknown          2      1.50");
  ExpectAttr(con, 2, 21, Attr(14, 1), 33);
  EXPECT_EQ(ResultRow(1, 1), "(A)dventure                    ");
  EXPECT_EQ(ResultRow(1, 3), "(C)omedy            3     59.85");
  EXPECT_EQ(ResultRow(1, 8), "(H)orror            2     10.00");
  // The table scrolls one row at a time as far as the last code.
  for (int i = 0; i < 9; ++i) d().Press(kKeyDown);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(RowText(screen(), 21).substr(20, 3), "(Z)");
  EXPECT_EQ(RowText(screen(), 2).substr(20, 3), "(G)");
  d().Press(kKeyEnter).Press(kKeyEsc);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, before)) << ScreenText(screen());
}

// Only G is G: a small g and a ? count as invalid ratings.
TEST_F(Statistics, RatingCodesCompareExactly) {
  StartSample(Collection());
  OpenChoice();
  d().Type("r");
  ASSERT_TRUE(d().WaitIdle());
  // Rows 8 to 16 (the frame's corners join the list's column lines).
  ExpectAttr(screen(), 8, 20, Attr(15, 1));
  ExpectText(screen(), 8, 21, "Rating", Attr(15, 1));
  ExpectAttr(screen(), 16, 21, Attr(15, 1));
  ExpectCell(screen(), 16, 21, 196);
  ExpectAttr(screen(), 17, 22, kShadowAttribute, 35);
  EXPECT_EQ(ResultRow(8, 0), "(?)unknown          2     10.00");
  EXPECT_EQ(ResultRow(8, 1), "(G)eneral           1     19.95");
  EXPECT_EQ(ResultRow(8, 2), "(P)arental Guid     4     41.40");
}

// Tab, Ctrl-Enter, Shift-Tab and F10 choose the selected statistic, as
// Enter does; a letter chooses its own; any other key keeps the list.
TEST_F(Statistics, KeysThatEndTheChoice) {
  StartSample(Collection());
  struct Case {
    std::vector<int> keys;
    const char* heading;
  } cases[] = {
      {{kKeyDown, kKeyTab}, "Rating"},          {{kKeyDown, kKeyCtrlEnter}, "Rating"},
      {{kKeyDown, kKeyDown, kKeyShiftTab}, "Origin"}, {{kKeyF10}, "Category"},
      {{kKeyDown, 'x', kKeyEnter}, "Rating"},   {{kKeyDown, kKeyDown, 'C'}, "Category"},
      {{'O'}, "Origin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    OpenChoice();
    for (int key : c.keys) d().Press(key);
    ASSERT_TRUE(d().WaitIdle());
    int row = 0, column = 0;
    ASSERT_TRUE(FindText(screen(), c.heading + std::string(1, '\xC4'), row, column))
        << ScreenText(screen());
    EXPECT_EQ(column, 21);
    d().Press(kKeyEsc);
    ASSERT_TRUE(d().WaitIdle());
  }
}

TEST_F(Statistics, AnEmptyCatalogueLeavesEveryRowBlank) {
  StartSample({});
  OpenChoice();
  d().Type("o");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(ResultRow(1, 0), "(?)unknown" + std::string(21, ' '));
  EXPECT_EQ(ResultRow(1, 8), "(H)omeCamera" + std::string(19, ' '));
}

// A record that cannot be read (the table cut short under the running
// program): the walk says so, and no table of partial totals follows.
TEST_F(Statistics, AReadFailureSaysSoInsteadOfShowingPartialTotals) {
  StartSample(Collection());
  CutTableFile("SAMPLE", 4);  // under the running program
  const std::vector<Cell> before = screen().cells;
  OpenChoice();
  d().Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 15, 21, "         Error Reading DataBase         ", Attr(15, 9));
  ExpectText(screen(), 6, 21, "             Statistics                 ", Attr(14, 1));
  EXPECT_EQ(d().backend().sounds.back().tune, 6);
  d().Type("x");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, before)) << ScreenText(screen());
}

}  // namespace
}  // namespace taplog::testing
