// The menu bar itself: its drawing, help lines, and the poll of the main
// loop (Alt keys, lone Alt, selection mode, F10 for terminals without Alt
// events).
#include "console/widgets/menu_bar.h"

#include "menu_fixture.h"

namespace taplog::menu_test {
namespace {

// --- drawing and help lines, no keyboard ---------------------------------

TEST(MenuBarDrawing, TitlesColumnsAndAltKeys) {
  Console con;
  MenuBar bar;
  SetUpMenuBar(bar, TestColours());
  DrawMenuBar(con, bar);
  ExpectPlainBar(con);
  const int columns[kMenuCount] = {4, 10, 15, 23, 30, 39, 47, 54, 64, 70};
  const int altKeys[kMenuCount] = {kKeyAltV, kKeyAltA, kKeyAltC, kKeyAltE, kKeyAltO,
                                   kKeyAltS, kKeyAltP, kKeyAltD, kKeyAltI, kKeyAltQ};
  for (int m = 0; m < kMenuCount; ++m) {
    EXPECT_EQ(bar.titleColumns[m], columns[m]) << m;
    EXPECT_EQ(bar.hotKeys[m], -altKeys[m]) << m;
  }
}

TEST(MenuBarDrawing, DigitTitlesGetAltDigitCodesAndOthersNone) {
  Console con;
  MenuBar bar;
  SetUpMenuBar(bar, TestColours());
  bar.entries[kMenuView][0] = "1st";
  bar.entries[kMenuAdd][0] = "0ne";
  bar.entries[kMenuQuit][0] = "-Quit";
  bar.entries[kMenuInfo][0] = "info";  // compared in capitals
  DrawMenuBar(con, bar);
  EXPECT_EQ(bar.hotKeys[kMenuView], 120);
  EXPECT_EQ(bar.hotKeys[kMenuAdd], 129);
  EXPECT_EQ(bar.hotKeys[kMenuQuit], 0);
  EXPECT_EQ(bar.hotKeys[kMenuInfo], -kKeyAltI);
}

TEST(MenuBarDrawing, HelpLinesLabelUpToTheColonPaddedTo78) {
  struct Case {
    int menu;
    const char* label;
    const char* text;
  } cases[] = {
      {kMenuView, " View:", " PRESS the ENTER key to instantly view a record or select this option"},
      {kMenuAdd, " Add:", " Add a new record to the database"},
      {kMenuChange, " Change:", " Change the currently hi-lighted record"},
      {kMenuErase, " Delete:", " Permanently DELETE the currently hi-lighted record"},
      {kMenuOrderBy, " Order:", "  Change the order of how the records are displayed"},
      {kMenuSearch, " Search:", " Search for something in the database"},
      {kMenuPrint, " Print:", " Print labels or reports to the printer or a file"},
      {kMenuDynamics, " Maintenance:", " Clean up the database"},
      {kMenuInfo, " Information:", " Features, Documentation, Support"},
      {kMenuQuit, " Quit:", " Exit Tape Log and return to DOS"},
  };
  MenuBar bar;
  SetUpMenuBar(bar, TestColours());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    Console con;
    ShowHelpLine(con, bar, c.menu);
    std::string label = c.label;
    std::string rest = c.text;
    rest.resize(kHelpLineWidth - label.size(), ' ');
    ExpectText(con, 24, 2, label, Attr(14, 1));
    ExpectText(con, 24, 2 + static_cast<int>(label.size()), rest, Attr(15, 1));
    ExpectCell(con, 24, 1, ' ', 7);
    ExpectCell(con, 24, 80, ' ', 7);
  }
}

TEST(MenuBarDrawing, HelpLinePrinterWithoutAColonUsesTheTextColour) {
  Console con;
  PrintHelpLine(con, "no label here", 5, 10, 0x1E, 0x1F);
  ExpectText(con, 5, 10, "no label here", 0x1F);
  PrintHelpLine(con, "Tape: a: b", 6, 3, 0x1E, 0x1F);
  ExpectText(con, 6, 3, "Tape:", 0x1E);
  ExpectText(con, 6, 8, " a: b", 0x1F);
  PrintHelpLine(con, "", 7, 3, 0x1E, 0x1F);
  ExpectCell(con, 7, 3, ' ', 7);
}

// --- polling -----------------------------------------------------------------

class PollTest : public MenuTest {
 protected:
  void SetUp() override { StartPolling(); }

  // Selection mode with menu m highlighted: its zone (0, 7), hot letter
  // (14, 7), the other hot letters marked, and its help line on row 24.
  void ExpectHighlighted(int m, const char* helpLabel) {
    const Console& con = screen();
    ExpectRow(con, 1, kPlainBar);
    const MenuBar& bar = run_->bar;
    for (int t = 0; t < kMenuCount; ++t) {
      int column = bar.titleColumns[t];
      int length = static_cast<int>(bar.entries[t][0].size());
      bool lit = t == m;
      ExpectAttr(con, 1, column - 1, lit ? Attr(0, 7) : Attr(0, 6));
      ExpectAttr(con, 1, column, lit ? Attr(14, 7) : Attr(14, 6));
      ExpectAttr(con, 1, column + 1, lit ? Attr(0, 7) : Attr(0, 6), length);
    }
    ExpectText(con, 24, 2, helpLabel, Attr(14, 1));
    EXPECT_TRUE(run().selectionMode);
  }
};

TEST_F(PollTest, LoneAltEntersSelectionModeRightMovesEnterChooses) {
  std::vector<Cell> before = Snapshot(screen());
  driver().AltDown();
  // While Alt is down every hot letter is marked and View's help line shows.
  ExpectAttr(screen(), 1, 4, Attr(14, 6));
  ExpectAttr(screen(), 1, 70, Attr(14, 6));
  ExpectAttr(screen(), 1, 5, Attr(0, 6), 3);
  ExpectText(screen(), 24, 2, " View:", Attr(14, 1));
  EXPECT_FALSE(screen().cursorVisible);
  EXPECT_FALSE(run().selectionMode);

  driver().AltUp();
  ExpectHighlighted(kMenuView, " View:");
  ExpectAttr(screen(), 1, 3, Attr(0, 7), 1);
  ExpectAttr(screen(), 1, 8, Attr(0, 7), 1);
  ExpectAttr(screen(), 1, 9, Attr(0, 6), 1);

  driver().Press(kKeyRight);
  ExpectHighlighted(kMenuAdd, " Add:");
  ExpectText(screen(), 24, 7, " Add a new record to the database", Attr(15, 1));
  EXPECT_TRUE(outcomes().empty());

  driver().Press(kKeyEnter);
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuAdd, 0, kNoKey}));
  EXPECT_FALSE(run().selectionMode);
  ExpectPlainBar(screen());
  EXPECT_TRUE(screen().cursorVisible);
  ExpectSameScreen(before, screen(), {24});
}

TEST_F(PollTest, SecondLoneAltLeavesSelectionModeAndHandsBackEsc) {
  driver().AltTap();
  ExpectHighlighted(kMenuView, " View:");
  driver().AltTap();
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0], (Outcome{-1, 0, kKeyEsc}));
  EXPECT_FALSE(run().selectionMode);
  ExpectPlainBar(screen());
  // The highlight is remembered, but a lone Alt starts again on View.
  driver().AltTap().Press(kKeyRight).Press(kKeyRight);
  ExpectHighlighted(kMenuChange, " Change:");
  driver().Press(kKeyEsc).AltTap();
  ExpectHighlighted(kMenuView, " View:");
}

TEST_F(PollTest, LetterOfNoTitleLeavesSelectionModeAndIsPassedOn) {
  driver().AltTap().Type("X");
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0], (Outcome{-1, 0, 'X'}));
  EXPECT_FALSE(run().selectionMode);
  ExpectPlainBar(screen());
}

TEST_F(PollTest, SelectionModeKeys) {
  struct Case {
    std::vector<int> keys;  // after the lone Alt
    Outcome last;           // the last outcome handed back
    bool selection;         // selection mode afterwards
  } cases[] = {
      {{kKeyLeft, kKeyEnter}, {kMenuQuit, 0, kNoKey}, false},  // View - 1 wraps to Quit
      {{kKeyLeft, kKeyRight, kKeyDown}, {kMenuView, 0, kNoKey}, false},
      {{kKeyRight, kKeyRight, kKeyUp}, {kMenuChange, 0, kNoKey}, false},
      {{'s'}, {kMenuSearch, 0, kNoKey}, false},                 // first letter, small
      {{'Q'}, {kMenuQuit, 0, kNoKey}, false},
      {{kKeyEsc}, {-1, 0, kKeyEsc}, false},
      {{kKeyDel}, {-1, 0, kKeyDel}, false},
      {{kKeyPgDn}, {-1, 0, kKeyPgDn}, false},
  };
  for (const Case& c : cases) {
    size_t seen = outcomes().size();
    driver().AltTap();
    for (int key : c.keys) driver().Press(key);
    const std::vector<Outcome>& got = outcomes();
    ASSERT_EQ(got.size(), seen + 1) << c.last;
    EXPECT_EQ(got.back(), c.last);
    EXPECT_EQ(run().selectionMode, c.selection) << c.last;
    ExpectPlainBar(screen());
  }
  // Right from Quit wraps to View.
  driver().AltTap();
  for (int i = 0; i < 10; ++i) driver().Press(kKeyRight);
  ExpectHighlighted(kMenuView, " View:");
}

TEST_F(PollTest, AltLetterChoosesDirectlyInEveryState) {
  // Plain key, key typed with real Alt held, key from a terminal without Alt
  // events, and from selection mode.
  driver().Press(kKeyAltV);
  driver().AltDown().Press(kKeyAltA).AltUp();
  driver().PressWithAlt(kKeyAltC);
  driver().AltTap().Press(kKeyAltE);
  ASSERT_EQ(outcomes().size(), 4u);
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuView, 0, kKeyAltV}));
  EXPECT_EQ(outcomes()[1], (Outcome{kMenuAdd, 0, kKeyAltA}));
  EXPECT_EQ(outcomes()[2], (Outcome{kMenuChange, 0, kKeyAltC}));
  EXPECT_EQ(outcomes()[3], (Outcome{kMenuErase, 0, kKeyAltE}));
  EXPECT_FALSE(run().selectionMode);
  ExpectPlainBar(screen());
  EXPECT_TRUE(screen().cursorVisible);
}

TEST_F(PollTest, OtherKeysPassThroughOutsideSelectionMode) {
  driver().Press(kKeyDown).Type("x").Press(kKeyEnter);
  ASSERT_EQ(outcomes().size(), 3u);
  EXPECT_EQ(outcomes()[0], (Outcome{-1, 0, kKeyDown}));
  EXPECT_EQ(outcomes()[1], (Outcome{-1, 0, 'x'}));
  EXPECT_EQ(outcomes()[2], (Outcome{-1, 0, kKeyEnter}));
  ExpectPlainBar(screen());
}

TEST_F(PollTest, KeyTypedWithAltIsNoLoneAlt) {
  // Real Alt: down, a key that chooses nothing, up. The release leaves the
  // bar and hands back Esc.
  driver().AltDown().Press(kKeyAltZ).AltUp();
  ASSERT_EQ(outcomes().size(), 2u);
  EXPECT_EQ(outcomes()[0], (Outcome{-1, 0, kKeyAltZ}));
  EXPECT_EQ(outcomes()[1], (Outcome{-1, 0, kKeyEsc}));
  EXPECT_FALSE(run().selectionMode);
  ExpectPlainBar(screen());
  driver().AltTap();
  ExpectHighlighted(kMenuView, " View:");
  driver().Press(kKeyEsc);

  // A terminal without Alt events: the key comes with Alt, and on the next
  // pass, before any other key, Alt is gone: the bar hands back Esc.
  driver().PressWithAlt(kKeyAltZ).Press(kKeyDown);
  ASSERT_EQ(outcomes().size(), 6u);
  EXPECT_EQ(outcomes()[3], (Outcome{-1, 0, kKeyAltZ}));
  EXPECT_EQ(outcomes()[4], (Outcome{-1, 0, kKeyEsc}));
  EXPECT_EQ(outcomes()[5], (Outcome{-1, 0, kKeyDown}));
  EXPECT_FALSE(run().selectionMode);
  ExpectPlainBar(screen());
  driver().Press(kKeyF10);
  ExpectHighlighted(kMenuView, " View:");
}

TEST_F(PollTest, F10ActsAsALoneAlt) {
  std::vector<Cell> before = Snapshot(screen());
  driver().Press(kKeyF10);
  ExpectHighlighted(kMenuView, " View:");
  EXPECT_FALSE(screen().cursorVisible);
  EXPECT_TRUE(outcomes().empty());

  driver().Press(kKeyRight).Press(kKeyRight);
  ExpectHighlighted(kMenuChange, " Change:");
  driver().Press(kKeyF10);  // leaves, handing back Esc in place of F10
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0], (Outcome{-1, 0, kKeyEsc}));
  EXPECT_FALSE(run().selectionMode);
  ExpectSameScreen(before, screen(), {24});

  driver().Press(kKeyF10).Press(kKeyEnter);
  ASSERT_EQ(outcomes().size(), 2u);
  EXPECT_EQ(outcomes()[1], (Outcome{kMenuView, 0, kNoKey}));
  ExpectPlainBar(screen());
}

TEST_F(PollTest, F10EntersSelectionModeEvenWithKeysTypedAhead) {
  // All three are waiting when the F10 is read.
  driver().TypeAhead(std::vector<int>{kKeyF10, kKeyRight, kKeyEnter});
  ASSERT_EQ(outcomes().size(), 1u);
  EXPECT_EQ(outcomes()[0], (Outcome{kMenuAdd, 0, kNoKey}));
}

}  // namespace
}  // namespace taplog::menu_test
