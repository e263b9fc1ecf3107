// The modal pull-down: its boxes, shadows and separators, moving over the
// items and between menus, choosing by letter, and the screen it leaves.
#include "console/widgets/menu_bar.h"

#include <algorithm>
#include <stdexcept>

#include "menu_fixture.h"

namespace taplog::menu_test {
namespace {

// One box as it must stand on screen.
struct Box {
  // Serves both as the key BoxOf searches for and as the index into bar.entries, so a row of
  // kBoxes needs no item texts of its own.
  int menu;
  // The title with one blank on either side: OrderBy stands in columns 30 to 36 of kPlainBar, so
  // its zone is 29 to 37.
  int zoneLeft, zoneRight;    // title zone on row 1
  // One column inside the frame on either side: Print has items in 46 to 63 and its frame in 45
  // and 64.
  int itemLeft, itemRight;    // item rows
  int frameLeft, frameRight;  // frame columns
  // Gives the number of entries too: items begin on row 3, so there are frameBottom - 3 of them.
  // Print ends on row 12 and has 9, separator included, on rows 3 to 11.
  int frameBottom;            // frame rows 2 to this
};

// Written out as plain numbers, not computed from the bar, so a changed title or item text that
// alters a box needs its row here changed as well.
const Box kBoxes[] = {
    {kMenuOrderBy, 29, 37, 29, 37, 28, 38, 6},
    {kMenuPrint, 46, 52, 46, 63, 45, 64, 12},
    {kMenuDynamics, 53, 62, 53, 70, 52, 71, 6},
    {kMenuInfo, 63, 68, 63, 77, 62, 78, 6},
};

// Throws for a menu without a row in the table, such as Search. The reference stays valid, as it
// points into the constant table.
const Box& BoxOf(int menu) {
  for (const Box& b : kBoxes) {
    if (b.menu == menu) return b;
  }
  throw std::logic_error("no box");
}

// Item i of box b is the highlighted one, every other item plain.
void ExpectItemLit(const Console& con, const MenuBar& bar, const Box& b, int lit,
                   const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  int width = b.itemRight - b.itemLeft + 1;
  for (int i = 1; i <= b.frameBottom - 3; ++i) {
    // A separator has no highlight and no first letter to mark, so its row is left to the frame
    // checks.
    if (bar.entries[b.menu][i] == "-") continue;
    int row = i + 2;
    bool on = i == lit;
    // Three runs cover the row: the leading blank, the first letter in its own foreground, then
    // the rest. Checking the items that are not lit as well catches a highlight left behind after
    // a move.
    ExpectAttr(con, row, b.itemLeft, on ? Attr(0, 7) : Attr(0, 6), 1, file, line);
    ExpectAttr(con, row, b.itemLeft + 1, on ? Attr(14, 7) : Attr(14, 6), 1, file, line);
    ExpectAttr(con, row, b.itemLeft + 2, on ? Attr(0, 7) : Attr(0, 6), width - 2, file, line);
  }
  // The cursor belongs on the first letter of the lit item: item 1 of OrderBy puts it on row 3,
  // column 30.
  ExpectCursor(con, lit + 2, b.itemLeft + 1, file, line);
}

// Starts no program by itself. Each test calls StartPullDown with the menu and item it needs.
class PullDownTest : public MenuTest {};

TEST_F(PullDownTest, BoxesFramesShadowsAndTitleZones) {
  for (const Box& b : kBoxes) {
    SCOPED_TRACE(b.menu);
    // Item 0 is no item of the box. The check further down expects item 1 to be lit all the same.
    StartPullDown(b.menu, 0);
    // screen() waits until the program is idle, so the box is complete before anything is compared
    // and run_->bar can be read without run().
    const Console& con = screen();
    const MenuBar& bar = run_->bar;
    int n = b.frameBottom - 3;

    // Only the title zone is lit, its hot letter not marked.
    ExpectRow(con, 1, kPlainBar);
    // The three runs must add up to the whole row: for OrderBy 28 columns before the zone, 9 lit
    // and 43 after it make 80.
    ExpectAttr(con, 1, 1, Attr(0, 6), b.zoneLeft - 1);
    ExpectAttr(con, 1, b.zoneLeft, Attr(0, 7), b.zoneRight - b.zoneLeft + 1);
    ExpectAttr(con, 1, b.zoneRight + 1, Attr(0, 6), 80 - b.zoneRight);

    // Frame.
    int inner = b.frameRight - b.frameLeft - 1;
    ExpectText(con, 2, b.frameLeft, "\xDA" + std::string(inner, '\xC4') + "\xBF", Attr(7, 6));
    ExpectText(con, b.frameBottom, b.frameLeft, "\xC0" + std::string(inner, '\xC4') + "\xD9",
               Attr(7, 6));
    // Item i stands on row i + 2, so row - 2 is the entry number. On a separator row the side
    // pieces differ, because the line across runs into them.
    for (int row = 3; row < b.frameBottom; ++row) {
      bool separator = bar.entries[b.menu][row - 2] == "-";  // joins the frame
      ExpectCell(con, row, b.frameLeft, separator ? 195 : 179, Attr(7, 6));
      ExpectCell(con, row, b.frameRight, separator ? 180 : 179, Attr(7, 6));
    }

    // Items: a blank, the text, padding; the first one highlighted.
    for (int i = 1; i <= n; ++i) {
      const std::string& text = bar.entries[b.menu][i];
      if (text == "-") continue;
      std::string shown = " " + text;
      // Pads to the full item width, since the highlight and the blanks must reach the frame: "
      // Title" becomes 9 characters in OrderBy.
      shown.resize(b.itemRight - b.itemLeft + 1, ' ');
      ExpectText(con, i + 2, b.itemLeft, shown);
    }
    ExpectItemLit(con, bar, b, 1);

    // Shadow: two columns right of the frame from row 3, one row below it
    // from two columns in; the cells beside it untouched.
    for (int row = 3; row <= b.frameBottom + 1; ++row) {
      // For OrderBy these are columns 39 and 40 on rows 3 to 7. Only attributes are compared here.
      ExpectAttr(con, row, b.frameRight + 1, kShadowAttribute, 2);
    }
    // For OrderBy this is row 7 from column 30, 9 columns to 38; columns 39 and 40 were covered by
    // the loop above.
    ExpectAttr(con, b.frameBottom + 1, b.frameLeft + 2, kShadowAttribute,
               b.frameRight - b.frameLeft - 1);
    ExpectBackdrop(con, 2, b.frameRight + 1, 2, std::min(b.frameRight + 2, 80));
    ExpectBackdrop(con, b.frameBottom + 1, b.frameLeft, b.frameBottom + 1, b.frameLeft + 1);
    // The column after the shadow exists only when the frame ends by column 77. Info ends at 78,
    // which would make it column 81.
    if (b.frameRight + 3 <= 80) ExpectBackdrop(con, 2, b.frameRight + 3, 23, b.frameRight + 3);
    // The backdrop checks stop at row 23 because the pull-down writes the menu's description on
    // row 24.
    ExpectBackdrop(con, b.frameBottom + 2, 1, 23, 80);
    ExpectBackdrop(con, 2, 1, 23, b.frameLeft - 1);
    // Every box gets a new program and a new MenuRun, so no menu, item or bar state carries over.
    // con and bar refer to the old ones and must not be used after this.
    driver_.reset();
    run_ = std::make_shared<MenuRun>();
  }
}

TEST_F(PullDownTest, InfoBoxEndsAtColumn78WithItsShadowIn79And80) {
  StartPullDown(kMenuInfo, 1);
  const Console& con = screen();
  ExpectCell(con, 2, 78, 191, Attr(7, 6));
  ExpectCell(con, 6, 78, 217, Attr(7, 6));
  for (int row = 3; row <= 7; ++row) ExpectAttr(con, row, 79, kShadowAttribute, 2);
  // 17 columns from 64 end exactly at column 80, the last one on the screen.
  ExpectAttr(con, 7, 64, kShadowAttribute, 17);
  // Nothing ran on into the next row.
  ExpectBackdrop(con, 2, 1, 8, 2);
}

// Item 8 is the separator, on row 10. The keys act one after another on the same open box, so each
// expected item depends on the steps before it.
TEST_F(PullDownTest, PrintSeparatorIsSkippedAndTheListWraps) {
  StartPullDown(kMenuPrint, 1);
  const Box& b = BoxOf(kMenuPrint);
  ExpectText(screen(), 10, 45, "\xC3" + std::string(18, '\xC4') + "\xB4", Attr(7, 6));
  struct Step {
    int key;
    int item;
  } steps[] = {
      {kKeyEnd, 9},  {kKeyUp, 7},   {kKeyDown, 9}, {kKeyDown, 1}, {kKeyUp, 9},
      {kKeyHome, 1}, {kKeyDown, 2}, {kKeyUp, 1},   {kKeyF1, 1},   {'-', 1},
  };
  // Up from 9 must land on 7 and Down from 7 on 9, past the separator; Down from 9 wraps to 1 and
  // Up from 1 to 9. F1 and '-' leave the highlight where it is, although '-' is the separator's
  // own text.
  for (const Step& s : steps) {
    driver().Press(s.key);
    SCOPED_TRACE(s.key);
    ExpectItemLit(screen(), run_->bar, b, s.item);
    ExpectText(screen(), 10, 45, "\xC3" + std::string(18, '\xC4') + "\xB4", Attr(7, 6));
  }
  // None of these keys may end the call, as a finished call would have recorded an outcome.
  EXPECT_TRUE(outcomes().empty());
}

// A choice by letter reports Enter as its key, just like a choice with Enter, in either case of
// the letter. A letter that fits no item is ignored: after 'x', Down still moves from item 1 to
// item 2.
TEST_F(PullDownTest, FirstLetterChoosesAtOnce) {
  struct Case {
    int menu;
    std::vector<int> keys;
    Outcome outcome;
  } cases[] = {
      {kMenuPrint, {'3'}, {kMenuPrint, 6, kKeyEnter}},
      {kMenuPrint, {'-', 'p'}, {kMenuPrint, 9, kKeyEnter}},  // "-" does nothing
      {kMenuPrint, {'x', kKeyDown, kKeyEnter}, {kMenuPrint, 2, kKeyEnter}},
      {kMenuOrderBy, {'n'}, {kMenuOrderBy, 2, kKeyEnter}},
      {kMenuDynamics, {'S'}, {kMenuDynamics, 3, kKeyEnter}},
      {kMenuInfo, {'d'}, {kMenuInfo, 2, kKeyEnter}},
      {kMenuInfo, {kKeyEsc}, {kMenuInfo, 1, kKeyEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    StartPullDown(c.menu, 1);
    for (int key : c.keys) driver().Press(key);
    // After a choice the loop opens the box again and waits, so one outcome means that exactly one
    // call ended.
    ASSERT_EQ(outcomes().size(), 1u);
    EXPECT_EQ(outcomes()[0], c.outcome);
    EXPECT_FALSE(run().bar.holdAfterChoice);
    driver_.reset();
    run_ = std::make_shared<MenuRun>();
  }
}

// The setup runs before the program starts, so the box is first drawn with these texts. Two of
// them begin with T to show in which order the search goes.
TEST_F(PullDownTest, LettersAreLookedForAfterTheCurrentItemFirst) {
  StartPullDown(kMenuOrderBy, 1, [](MenuBar& bar) {
    bar.entries[kMenuOrderBy][1] = "Tape";
    bar.entries[kMenuOrderBy][2] = "Number";
    bar.entries[kMenuOrderBy][3] = "Title";
  });
  driver().Type("t");  // from item 1: item 3
  driver().Type("t");  // reopened on item 3: wraps to item 1
  // Down lights item 2 of the reopened box; from there the next T is item 3, not item 1.
  driver().Press(kKeyDown).Type("T");
  ASSERT_EQ(outcomes().size(), 3u);
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuOrderBy, 3, kKeyEnter}));
  EXPECT_EQ(outcomes()[1], (Outcome{kMenuOrderBy, 1, kKeyEnter}));
  EXPECT_EQ(outcomes()[2], (Outcome{kMenuOrderBy, 3, kKeyEnter}));
}

TEST_F(PullDownTest, AltDigitCountsAsTheDigitWhileAltIsHeld) {
  StartPullDown(kMenuPrint, 1);
  driver().AltDown().Press(-122);  // Alt+3
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuPrint, 6, kKeyEnter}));
  // Alt is still down when the item is chosen, and the bar has to remember that until the key is
  // released.
  EXPECT_TRUE(run().bar.holdAfterChoice);
}

TEST_F(PullDownTest, LeftAndRightMoveToTheNeighbouringMenus) {
  StartPullDown(kMenuOrderBy, 1);
  std::vector<Cell> shown = Snapshot(screen());
  driver().Press(kKeyRight);
  // Search has no items: the box is gone, only its title zone is lit.
  const Console& con = screen();
  // Search has columns 38 to 45: 37 columns before it, 8 lit and 35 after it make the 80 of the
  // row.
  ExpectAttr(con, 1, 1, Attr(0, 6), 37);
  ExpectAttr(con, 1, 38, Attr(0, 7), 8);
  ExpectAttr(con, 1, 46, Attr(0, 6), 35);
  ExpectText(con, 24, 2, " Search:", Attr(14, 1));
  ExpectBackdrop(con, 2, 1, 23, 80);
  // Back to OrderBy: the box as it was.
  driver().Press(kKeyLeft);
  ExpectSameScreen(shown, screen(), {24});
  // Lights item 2 before leaving. Coming back must start on item 1 again, as the item is not kept
  // once another menu has been shown.
  driver().Press(kKeyDown).Press(kKeyRight).Press(kKeyLeft);
  ExpectItemLit(screen(), run_->bar, BoxOf(kMenuOrderBy), 1);  // another menu came between
  driver().Press(kKeyRight).Press(kKeyEnter);
  ASSERT_EQ(outcomes().size(), 1u);
  // The item is 1 although Search has no items, because this program records run.item as it
  // stands; the polling program would record 0.
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuSearch, 1, kKeyEnter}));
}

TEST_F(PullDownTest, LeftFromViewIsQuitAndRightFromQuitIsView) {
  StartPullDown(kMenuOrderBy, 1);
  // The Lefts pass Erase, Change, Add and View, and the fifth goes round the end of the bar to
  // Quit.
  for (int i = 0; i < 5; ++i) driver().Press(kKeyLeft);  // to View, then Quit
  ExpectAttr(screen(), 1, 69, Attr(0, 7), 6);
  ExpectText(screen(), 24, 2, " Quit:", Attr(14, 1));
  driver().Press(kKeyRight);
  ExpectAttr(screen(), 1, 3, Attr(0, 7), 6);
  ExpectAttr(screen(), 1, 69, Attr(0, 6), 6);
  driver().Press(kKeyEnter);
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0].menu, kMenuView);
}

// --- through the poll, as the main loop runs it -------------------------

class PolledPullDownTest : public MenuTest {
 protected:
  // The polling program already runs when a test body begins. A test that needs another bar must
  // first drop driver_ and run_, as the one with wide items does.
  void SetUp() override { StartPolling(); }
};

TEST_F(PolledPullDownTest, AltOOpensOrderByOnTitleAndNChoosesNumber) {
  driver().AltDown().Press(kKeyAltO);
  ExpectItemLit(screen(), run_->bar, BoxOf(kMenuOrderBy), 1);
  ExpectText(screen(), 3, 29, " Title   ");
  ExpectText(screen(), 24, 2, " Order:", Attr(14, 1));
  // The hidden cursor is still moved: ExpectItemLit has just checked its position.
  EXPECT_FALSE(screen().cursorVisible);
  driver().AltUp().Type("n");
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuOrderBy, 2, kKeyEnter}));
  ExpectPlainBar(screen());
  // Letting go of the Alt that opened the menu must not count as a lone Alt, which would switch
  // selection mode on.
  EXPECT_FALSE(run().selectionMode);
}

TEST_F(PolledPullDownTest, AltHeldThroughOAndTChoosesTitleAndTheReleaseIsNoLoneAlt) {
  driver().AltDown().Press(kKeyAltO).Press(kKeyAltT);
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuOrderBy, 1, kKeyEnter}));
  EXPECT_TRUE(run().bar.holdAfterChoice);
  // The release only clears the hold: no selection mode, no lit title and no further outcome.
  driver().AltUp();
  EXPECT_FALSE(run().selectionMode);
  EXPECT_FALSE(run().bar.holdAfterChoice);
  ExpectPlainBar(screen());
  EXPECT_EQ(outcomes().size(), 1u);
  // The next lone Alt works as ever.
  driver().AltTap();
  EXPECT_TRUE(run().selectionMode);
}

TEST_F(PolledPullDownTest, AltOThenAltTFromATerminalWithoutAltEvents) {
  // No release of Alt will ever arrive here, so a hold that waited for one would swallow the next
  // key. Down must come back as an ordinary key.
  driver().PressWithAlt(kKeyAltO).PressWithAlt(kKeyAltT).Press(kKeyDown);
  ASSERT_EQ(outcomes().size(), 2u);
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuOrderBy, 1, kKeyEnter}));
  EXPECT_EQ(outcomes()[1], (Outcome{-1, 0, kKeyDown}));
  EXPECT_FALSE(run().selectionMode);
  ExpectPlainBar(screen());
}

TEST_F(PolledPullDownTest, EscReturnsEscAndRestoresTheScreen) {
  std::vector<Cell> before = Snapshot(screen());
  driver().Press(kKeyAltP);
  ExpectText(screen(), 3, 46, " Spine Label      ");
  // Visits Dynamics on the way, so Print is back on item 1 when Esc ends it, and the screen under
  // both boxes must be restored.
  driver().Press(kKeyDown).Press(kKeyRight).Press(kKeyLeft).Press(kKeyEsc);
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuPrint, 1, kKeyEsc}));
  ExpectSameScreen(before, screen(), {24});
}

TEST_F(PolledPullDownTest, WideItemsMoveTheBoxLeftAndDropTheRightShadow) {
  // Ends the program from SetUp, whose bar has the usual items; the entry has to be changed before
  // the bar is first used.
  driver_.reset();
  run_ = std::make_shared<MenuRun>();
  StartPolling([](MenuBar& bar) {
    bar.entries[kMenuInfo][1] = "Features of the whole program";  // 29 characters
  });
  std::vector<Cell> before = Snapshot(screen());
  driver().Press(kKeyAltI);
  // 29 + 63 + 2 > 80: items from column 78 - 29 = 49 to 79, frame 48 to 80.
  const Console& con = screen();
  ExpectCell(con, 2, 48, 218, Attr(7, 6));
  ExpectCell(con, 2, 80, 191, Attr(7, 6));
  ExpectCell(con, 6, 80, 217, Attr(7, 6));
  ExpectText(con, 3, 49, " Features of the whole program ");
  ExpectAttr(con, 3, 49, Attr(0, 7));
  ExpectAttr(con, 3, 50, Attr(14, 7));
  ExpectAttr(con, 3, 51, Attr(0, 7), 29);
  // The bottom shadow starts two columns into the frame, at 50, and its 31 columns end at 80. To
  // the right of the frame there is no column left for a shadow.
  ExpectAttr(con, 7, 50, kShadowAttribute, 31);
  ExpectBackdrop(con, 7, 48, 7, 49);
  // The title zone stays where the title is.
  ExpectAttr(con, 1, 63, Attr(0, 7), 6);
  // Nothing was painted past column 80 onto the next rows.
  ExpectBackdrop(con, 2, 1, 8, 47);
  driver().Press(kKeyEsc);
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuInfo, 1, kKeyEsc}));
  ExpectSameScreen(before, screen(), {24});
}

TEST_F(PolledPullDownTest, SelectionModeDownOpensTheBox) {
  driver().AltTap();
  // Four Rights lead from View over Add, Change and Erase to OrderBy.
  for (int i = 0; i < 4; ++i) driver().Press(kKeyRight);
  driver().Press(kKeyDown);
  ExpectItemLit(screen(), run_->bar, BoxOf(kMenuOrderBy), 1);
  driver().Press(kKeyEnter);
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuOrderBy, 1, kKeyEnter}));
}

// The loop sets run.menu before each call but leaves run.item alone, so it is the pull-down that
// goes back to item 1 when the menu differs from the last one.
TEST_F(PolledPullDownTest, ReopenedOnTheSameMenuItStartsOnTheItemLastChosen) {
  driver().Press(kKeyAltP).Type("3");
  driver().Press(kKeyAltP);
  ExpectItemLit(screen(), run_->bar, BoxOf(kMenuPrint), 6);
  driver().Press(kKeyEsc).Press(kKeyAltO);
  ExpectItemLit(screen(), run_->bar, BoxOf(kMenuOrderBy), 1);
  driver().Press(kKeyDown).Press(kKeyEsc).Press(kKeyAltO);
  ExpectItemLit(screen(), run_->bar, BoxOf(kMenuOrderBy), 2);  // highlighted when it ended
  driver().Press(kKeyEsc).Press(kKeyAltP);
  ExpectItemLit(screen(), run_->bar, BoxOf(kMenuPrint), 1);
}

}  // namespace
}  // namespace taplog::menu_test
