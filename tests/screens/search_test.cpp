// The Search command through the whole program: the box, where the walk
// starts and stops, the page and the highlight bar after a find, and the
// endings without one.
#include "screen_helpers.h"

namespace taplog::testing {
namespace {

const int kBlinking = Attr(15, 9);  // (15, 1) plus 128

std::vector<TapeRecord> Titled(const std::vector<std::string>& titles) {
  std::vector<TapeRecord> records;
  for (size_t i = 0; i < titles.size(); ++i) {
    records.push_back(Record(std::to_string(i + 1), titles[i]).Filled("CAB", "S1"));
  }
  return records;
}

class Search : public ProgramTest {
 protected:
  // "s", the field emptied (Alt-C), the text and Enter.
  void SearchFor(const std::string& text) {
    d().Type("s").Press(kKeyAltC).Type(text).Press(kKeyEnter);
    ASSERT_TRUE(d().WaitIdle());
  }
  void Down(int rows) {
    for (int i = 0; i < rows; ++i) d().Press(kKeyDown);
    ASSERT_TRUE(d().WaitIdle());
  }
  bool NotFoundShown() {
    return RowText(screen(), 11).substr(28, 28) == "End of File! Item Not Found!";
  }
};

TEST_F(Search, TheBoxAsksForTheTextOfTheLastSearch) {
  StartSample(Titled({"ALIEN", "ALIENS", "BETA"}));
  d().Type("s");
  ASSERT_TRUE(d().WaitIdle());
  const Console& con = screen();
  ExpectCell(con, 10, 25, 201, Attr(0, 1));
  ExpectCell(con, 13, 59, 188, Attr(0, 1));
  ExpectAttr(con, 11, 26, Attr(3, 1), 7);
  ExpectText(con, 11, 33, "Search for what?", Attr(15, 1));
  ExpectText(con, 12, 27, std::string(31, ' '), kFieldAttribute);
  ExpectAttr(con, 14, 27, Attr(8, 0), 35);
  ExpectAttr(con, 11, 60, Attr(8, 0), 2);
  ExpectCursor(con, 12, 27);
  EXPECT_TRUE(con.cursorVisible);

  // Blanks around the word are dropped: it is searched bare and shown so.
  d().Type("  aliens  ").Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "ALIENS");
  d().Type("s");
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 12, 27, "aliens" + std::string(25, ' '), kFieldAttribute);
}

TEST_F(Search, AFindPutsTheRecordOnRowOneWithTheBarOnIt) {
  StartSample(Titled({"ALIEN", "ALIENS", "BETA", "DELTA", "GAMMA"}));
  SearchFor("alien");
  EXPECT_EQ(TitleOnRow(1), "ALIENS");
  EXPECT_EQ(BarRow(), 1);

  Down(2);  // the bar on DELTA, row 3
  SearchFor("GaMmA");
  EXPECT_EQ(TitleOnRow(1), "GAMMA");
  EXPECT_TRUE(RowBlank(2));
  EXPECT_EQ(BarRow(), 1) << "the bar stands on the record the search found";
}

TEST_F(Search, NothingFoundLeavesTheListAsItWas) {
  StartSample(Titled({"ALIEN", "ALIENS", "BETA", "DELTA", "GAMMA"}));
  Down(2);
  const std::vector<Cell> before = screen().cells;
  SearchFor("zebra");
  ASSERT_TRUE(NotFoundShown()) << ScreenText(screen());
  ExpectText(screen(), 11, 29, "End of File! Item Not Found!", kBlinking);
  d().Type("x");  // taken and dropped
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, before)) << ScreenText(screen());
}

// With the bar on a row under the box, the box keeps its field while it
// shows its message, and the bar comes back whole afterwards.
TEST_F(Search, TheBarUnderTheBoxLeavesTheBoxAlone) {
  StartSample(NumberedRecords(15));
  Down(9);  // page row 10: screen row 12, the field's row
  const std::vector<Cell> before = screen().cells;
  SearchFor("zebra");
  ASSERT_TRUE(NotFoundShown());
  ExpectText(screen(), 12, 27, "zebra" + std::string(26, ' '), kFieldAttribute);
  ExpectCell(screen(), 12, 25, 186, Attr(0, 1));
  d().Type("x");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, before)) << ScreenText(screen());
}

// The highlighted record is never tested, and neither is anything before it:
// no wrap-around.
TEST_F(Search, TheWalkStartsAfterTheHighlightedRecord) {
  StartSample(Titled({"ALIEN", "ALIENS", "BETA", "DELTA", "GAMMA"}));
  Down(3);
  SearchFor("delta");
  EXPECT_TRUE(NotFoundShown());
  d().Type("x");
  SearchFor("alien");
  EXPECT_TRUE(NotFoundShown());
}

// Six records with one key in storage-place order: the walk goes on from the
// highlighted row's own entry, neither testing it again nor skipping the
// equal keys after it.
TEST_F(Search, EqualKeysAfterTheHighlightedRowAreTestedInTurn) {
  struct Case {
    int row;
    const char* text;
    const char* found;  // "" for not found
  } cases[] = {
      {3, "copy", "Copy 4"},
      {3, "copy 4", "Copy 4"},
      {3, "copy 3", ""},
      {6, "copy", ""},
      {1, "copy 6", "Copy 6"},
  };
  std::vector<TapeRecord> records;
  for (int i = 1; i <= 6; ++i) {
    records.push_back(Record("1", "Copy " + std::to_string(i)).Filled("CAB", "S1"));
  }
  StartSample(records);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("row ") + std::to_string(c.row) + ", " + c.text);
    d().Type("oc");  // OrderBy Cabinet: every key the same
    d().Press(kKeyCtrlHome);
    Down(c.row - 1);
    ASSERT_EQ(TitleUnderBar(), "Copy " + std::to_string(c.row));
    SearchFor(c.text);
    if (*c.found) {
      EXPECT_EQ(TitleOnRow(1), c.found);
      EXPECT_EQ(BarRow(), 1);
    } else {
      EXPECT_TRUE(NotFoundShown()) << ScreenText(screen());
      d().Type("x");
    }
  }
}

TEST_F(Search, FromAnEmptyRowTheFirstRecordIsTestedToo) {
  StartSample(Titled({"ALIEN", "BETA", "GAMMA"}));
  Down(4);  // row 5, empty
  ASSERT_EQ(BarRow(), 5);
  SearchFor("alien");
  EXPECT_EQ(TitleOnRow(1), "ALIEN");
  EXPECT_EQ(BarRow(), 1);
}

TEST_F(Search, AnEmptyTextFindsTheNextRecord) {
  StartSample(Titled({"ALIEN", "BETA", "GAMMA"}));
  SearchFor("   ");
  EXPECT_EQ(TitleOnRow(1), "BETA");
}

TEST_F(Search, AnEmptyCatalogueFindsNothing) {
  StartSample({});
  SearchFor("alien");
  EXPECT_TRUE(NotFoundShown());
}

// Esc searches nothing and keeps the text as edited; the next search shows
// it without its blanks.
TEST_F(Search, EscLeavesTheListAndKeepsTheText) {
  StartSample(Titled({"ALIEN", "BETA", "GAMMA"}));
  const std::vector<Cell> before = screen().cells;
  d().Type("s").Type("  beta").Press(kKeyEsc);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, before)) << ScreenText(screen());
  d().Type("s");
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 12, 27, "beta" + std::string(27, ' '), kFieldAttribute);
  d().Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "BETA");
}

// The table cut short under the running program: the search stops at the
// first record it cannot read and says so, instead of testing what the
// buffer held before.
TEST_F(Search, ARecordThatCannotBeReadStopsTheSearch) {
  StartSample(NumberedRecords(25));
  const std::vector<Cell> before = screen().cells;
  CutTableFile("SAMPLE", 20);
  SearchFor("Title 25");
  ExpectText(screen(), 11, 31, "Error Reading DataBase", kBlinking);
  ASSERT_FALSE(d().backend().sounds.empty());
  EXPECT_EQ(d().backend().sounds.back().tune, 6);
  d().Type("x");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, before)) << "the list stays as it was";
}

// An index entry naming a record past the table's end is a damaged index,
// as it is for the browser: the fatal screen, and the next start rebuilds.
TEST_F(Search, AnEntryPastTheTableIsADamagedIndex) {
  WriteConfigurationFile("SAMPLE", true);
  CreateCatalogue("SAMPLE", NumberedRecords(25));
  DamageIndexEntry("SAMPLE", 2, 22);  // Title 23, beyond the first page
  driver = std::make_unique<ProgramDriver>(RunTaplog);
  d().Type("d");
  ASSERT_TRUE(d().WaitIdle());
  ASSERT_EQ(TitleOnRow(20), "Title 20");
  d().Type("s").Type("Title 25").Press(kKeyEnter);
  EXPECT_EQ(d().WaitEnd(), 1);
  EXPECT_TRUE(ScreenContains(screen(), "Can't read database INDEX file: SAMPLE2.NDX"))
      << ScreenText(screen());
}

}  // namespace
}  // namespace taplog::testing
