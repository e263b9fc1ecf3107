// The record browser through the whole program: column stops, paging,
// Ctrl+Home/End, one-line scrolls over equal keys, and OrderBy.
#include <set>

#include "screen_helpers.h"

namespace taplog::testing {
namespace {

class Browser : public ProgramTest {};

// Both snapshots are copies of the whole screen, so a key that should do nothing fails the test if
// it alters any cell, not just the list columns. Home and End are held to the same snapshots: each
// must reach its end stop in one press.
TEST_F(Browser, LeftAtTheFirstStopAndRightAtTheLastStayPut) {
  StartSample({Record("42", "Alien").Filled("CAB7", "S3")});
  const std::vector<Cell> atStart = screen().cells;
  d().Press(kKeyLeft);
  EXPECT_TRUE(SameCells(screen().cells, atStart));

  // Stop 0 shows positions 1-78 without a break between the two slices.
  ExpectText(screen(), 3, 2, " \xB3        42\xB3 *** \xB3 PG \xB3(C)omedy    \xB3");

  // Twelve presses lead from stop 0 to stop 12; the thirteenth, further down, is the one that must
  // change nothing.
  for (int i = 0; i < 12; ++i) d().Press(kKeyRight);
  ASSERT_TRUE(d().WaitIdle());
  const std::vector<Cell> atEnd = screen().cells;
  // Stop 12: the title (positions 44-78) at columns 2-36, positions 142-184
  // at columns 37-79.
  ExpectText(screen(), 3, 2, "Alien" + std::string(30, ' ') + "\xB3", 112);
  // Column 37 holds the rule at position 142, so this text starts at position 143. The literal is
  // broken after \xB3 because a hex escape takes in all hex digits that follow, and C, A, B and 7
  // are hex digits.
  ExpectText(screen(), 3, 38, "  19.95\xB3" "CAB7   \xB3" "S3    \xB3");
  ExpectText(screen(), 2, 2, "Title");
  ExpectText(screen(), 2, 41, "Cost");
  d().Press(kKeyRight);
  EXPECT_TRUE(SameCells(screen().cells, atEnd));
  d().Press(kKeyHome);
  EXPECT_TRUE(SameCells(screen().cells, atStart));
  d().Press(kKeyEnd);
  EXPECT_TRUE(SameCells(screen().cells, atEnd));
}

TEST_F(Browser, StopFiveKeepsTheTitleLeftAndStartsTheRightPartAtColour) {
  StartSample({Record("42", "Alien").Filled("", "")});
  for (int i = 0; i < 5; ++i) d().Press(kKeyRight);
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 3, 2, "Alien");
  // Column 37 is where the right part begins at stop 12 too; only the positions shown there
  // differ.
  ExpectText(screen(), 3, 37, "\xB3" "Color\xB3(P)urchased ");
}

TEST_F(Browser, CtrlEndOnFiveRecordsFillsTheLastFiveRows) {
  StartSample(NumberedRecords(5));
  // Ctrl+End puts the last entry on row 20 and fills upward, so with five records entry n lands on
  // row 15 + n: Title 01 on row 16, Title 05 on row 20.
  d().Press(kKeyCtrlEnd);
  ASSERT_TRUE(d().WaitIdle());
  for (int row = 1; row <= 15; ++row) EXPECT_TRUE(RowBlank(row)) << row;
  for (int row = 16; row <= 20; ++row) {
    EXPECT_EQ(TitleOnRow(row), "Title 0" + std::to_string(row - 15)) << row;
  }
  EXPECT_EQ(BarRow(), 20);
  d().Press(kKeyCtrlHome);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "Title 01");
  EXPECT_EQ(TitleOnRow(5), "Title 05");
  EXPECT_TRUE(RowBlank(6));
  EXPECT_EQ(BarRow(), 1);
}

TEST_F(Browser, PgUpOnTheFirstPageShowsTheFirstEntryAloneOnRowTwenty) {
  StartSample(NumberedRecords(8));
  // PgUp carries row 1's entry to row 20 and fills upward from it. Nothing comes before Title 01,
  // so the rows above stay blank and the bar is left on an empty row.
  d().Press(kKeyPgUp);
  ASSERT_TRUE(d().WaitIdle());
  for (int row = 1; row <= 19; ++row) EXPECT_TRUE(RowBlank(row)) << row;
  EXPECT_EQ(TitleOnRow(20), "Title 01");
  EXPECT_EQ(BarRow(), 1) << "the current row keeps its number";
  // PgDn from here: row 20's entry comes on row 1.
  d().Press(kKeyPgDn);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "Title 01");
  EXPECT_EQ(TitleOnRow(8), "Title 08");
}

TEST_F(Browser, PgDnWithAnEmptyRowTwentyStartsFromTheFirstEntry) {
  StartSample(NumberedRecords(3));
  // Row 20 is blank with three records, so there is no entry to carry to row 1. The Down before it
  // moves the bar to row 2, which shows that paging keeps the bar's row rather than resetting it
  // to 1.
  d().Press(kKeyDown).Press(kKeyPgDn);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "Title 01");
  EXPECT_EQ(BarRow(), 2);
}

// Neighbouring pages share one entry, so a page advances by 19: 1-20, 20-39, then 39-45, which
// fills seven rows.
TEST_F(Browser, PagingForwardAndBackOverFortyFiveRecords) {
  StartSample(NumberedRecords(45));
  d().Press(kKeyPgDn);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "Title 20");
  EXPECT_EQ(TitleOnRow(20), "Title 39");
  d().Press(kKeyPgDn);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "Title 39");
  EXPECT_EQ(TitleOnRow(7), "Title 45");
  EXPECT_TRUE(RowBlank(8));
  d().Press(kKeyPgUp);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "Title 20");
  EXPECT_EQ(TitleOnRow(20), "Title 39");
}

TEST_F(Browser, ScrollingDownAndUpOneLine) {
  StartSample(NumberedRecords(22));
  // Nineteen presses take the bar to row 20; the twentieth scrolls the list by one.
  for (int i = 0; i < 20; ++i) d().Press(kKeyDown);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(BarRow(), 20);
  EXPECT_EQ(TitleOnRow(1), "Title 02");
  EXPECT_EQ(TitleOnRow(20), "Title 21");
  d().Press(kKeyDown).Press(kKeyDown);  // the last entry, then nothing more
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "Title 03");
  EXPECT_EQ(TitleOnRow(20), "Title 22");
  // From Title 03 on row 1: nineteen presses raise the bar to row 1, two scroll in Title 02 and
  // Title 01, and the last finds nothing before them.
  for (int i = 0; i < 22; ++i) d().Press(kKeyUp);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(BarRow(), 1);
  EXPECT_EQ(TitleOnRow(1), "Title 01");
  EXPECT_EQ(TitleOnRow(20), "Title 20");
}

// Twenty-five records with one storage-place key: in storage-place order
// they stand in record-number order, and every one shows exactly once while
// scrolling and while paging.
TEST_F(Browser, EqualKeysShowOnceEachWhileScrollingAndPaging) {
  // Record 1 is "Same 25" and record 25 is "Same 01", so a list that broke ties by title would
  // come out reversed and fail.
  std::vector<TapeRecord> records;
  for (int i = 1; i <= 25; ++i) {
    char title[32];
    std::snprintf(title, sizeof title, "Same %02d", 26 - i);  // titles sort the other way
    records.push_back(Record("1", title).Filled("CAB", "S1"));
  }
  StartSample(records);
  d().Type("o").Type("c");  // OrderBy, Cabinet
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "Same 25");

  std::vector<std::string> seen;
  // The title is read before each press, so 24 presses and the read after the loop give 25 titles.
  // Comparing them by position catches a skipped entry as well as a repeated one.
  for (int i = 0; i < 24; ++i) {
    seen.push_back(TitleUnderBar());
    d().Press(kKeyDown);
  }
  seen.push_back(TitleUnderBar());
  d().Press(kKeyDown);  // past the last: nothing changes
  EXPECT_EQ(TitleUnderBar(), "Same 01");
  ASSERT_EQ(seen.size(), 25u);
  for (int i = 0; i < 25; ++i) {
    char title[32];
    std::snprintf(title, sizeof title, "Same %02d", 25 - i);
    EXPECT_EQ(seen[i], title) << i;
  }

  // Scrolling back up shows them again in reverse.
  for (int i = 0; i < 24; ++i) d().Press(kKeyUp);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(BarRow(), 1);
  EXPECT_EQ(TitleOnRow(1), "Same 25");
  EXPECT_EQ(TitleOnRow(20), "Same 06");

  // Paging: rows 1-20, then row 20's entry on row 1 and the five after it.
  d().Press(kKeyCtrlHome).Press(kKeyPgDn);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "Same 06");
  EXPECT_EQ(TitleOnRow(6), "Same 01");
  EXPECT_TRUE(RowBlank(7));
  d().Press(kKeyPgUp);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(20), "Same 06");
  EXPECT_EQ(TitleOnRow(1), "Same 25");
  // A title shown twice would leave fewer than twenty in the set.
  std::set<std::string> page;
  for (int row = 1; row <= 20; ++row) page.insert(TitleOnRow(row));
  EXPECT_EQ(page.size(), 20u);
}

TEST_F(Browser, OrderByKeepsTheBarOnItsScreenRow) {
  std::vector<TapeRecord> records;
  // By title, row 4 is Delta; by number, the order of this array, it is Charlie. The bar thus
  // keeps its row and not its record, and the page starts from the new order's first entry.
  const char* titles[] = {"Delta", "Alpha", "Echo", "Charlie", "Bravo"};
  for (int i = 0; i < 5; ++i) {
    records.push_back(Record(std::to_string(i + 1), titles[i]).Filled("", ""));
  }
  StartSample(records);
  EXPECT_EQ(TitleOnRow(1), "Alpha");
  d().Press(kKeyDown).Press(kKeyDown).Press(kKeyDown);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(BarRow(), 4);
  d().Type("o").Type("n");  // OrderBy, Number
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(BarRow(), 4);
  EXPECT_EQ(TitleOnRow(1), "Delta");
  EXPECT_EQ(TitleUnderBar(), "Charlie");
  d().PressWithAlt('o').Type("t");  // back to title order
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(BarRow(), 4);
  EXPECT_EQ(TitleUnderBar(), "Delta");
}

}  // namespace
}  // namespace taplog::testing
