// The console operations on the in-memory backend: cells, frames, windows,
// scrolling, save and restore, the keyboard rules, tunes and delays.
#include "console/screen/console.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "console/screen/backend.h"
#include "console/screen/keys.h"
#include "console/screen/memory_backend.h"
#include "console/screen/speaker.h"
#include "support/screen_asserts.h"

namespace taplog {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { AttachBackend(con, backend); }
  Console con;
  MemoryBackend backend;
};

TEST_F(ConsoleTest, PrintAtWritesCharactersAndAttributes) {
  PrintAt(con, "Hello", 3, 10, 0x1E);
  ExpectText(con, 3, 10, "Hello", 0x1E);
  ExpectCell(con, 3, 9, ' ', 7);
  ExpectCell(con, 3, 15, ' ', 7);
  PrintAt(con, "", 3, 10, 0x70);
  ExpectText(con, 3, 10, "Hello", 0x1E);
}

TEST_F(ConsoleTest, AttributeCharactersOnlyKeepsColours) {
  FillArea(con, 5, 1, 5, 80, 0x4F, '.');
  PrintAt(con, "abc", 5, 2, kCharactersOnly);
  ExpectText(con, 5, 1, ".abc.", 0x4F);

  con.cursorRow = 5;
  con.cursorColumn = 20;
  PrintAtCursor(con, "xy", kCharactersOnly);
  ExpectText(con, 5, 20, "xy", 0x4F);

  FillArea(con, 5, 30, 5, 31, kCharactersOnly, '#');
  ExpectText(con, 5, 30, "##", 0x4F);

  DrawBox(con, 4, 40, 6, 42, 1, kCharactersOnly);
  ExpectText(con, 5, 40, "\xB3.\xB3", 0x4F);
  ExpectAttr(con, 4, 40, 7, 3);

  std::string lines[] = {"row"};
  con.cursorColumn = 50;
  PrintRows(con, lines, 1, 1, 5, kCharactersOnly);
  ExpectText(con, 5, 50, "row  ", 0x4F);
}

TEST_F(ConsoleTest, TextPastColumn80RunsOnToTheNextRow) {
  PrintAt(con, "ABCDE", 2, 78, 0x17);
  ExpectText(con, 2, 78, "ABC", 0x17);
  ExpectText(con, 3, 1, "DE", 0x17);
  // Past the last cell of the screen nothing is written (and nothing breaks).
  PrintAt(con, "XYZ", 25, 79, 0x17);
  ExpectText(con, 25, 79, "XY", 0x17);
  FillArea(con, 1, 79, 1, 82, 0x20, '*');
  ExpectText(con, 2, 1, "**", 0x20);
}

TEST_F(ConsoleTest, FillAndPaintArea) {
  FillArea(con, 2, 3, 4, 6, 0x1F, 0);
  for (int r = 2; r <= 4; ++r) ExpectText(con, r, 3, std::string(4, '\0'), 0x1F);
  ExpectCell(con, 5, 3, ' ', 7);
  PaintArea(con, 3, 4, 3, 5, kShadowAttribute);
  ExpectText(con, 3, 3, std::string(4, '\0'));
  ExpectAttr(con, 3, 4, kShadowAttribute, 2);
  ExpectAttr(con, 3, 3, 0x1F);
  ExpectAttr(con, 3, 6, 0x1F);
}

TEST_F(ConsoleTest, DrawBoxStyles) {
  struct Case {
    int style;
    std::string top, middle, bottom;
  } cases[] = {
      {1, "\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"},
      {2, "\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"},
      {3, "\xD5\xCD\xCD\xB8", "\xB3  \xB3", "\xD4\xCD\xCD\xBE"},
      {4, "\xD6\xC4\xC4\xB7", "\xBA  \xBA", "\xD3\xC4\xC4\xBD"},
      {7, "\x07\x07\x07\x07", "\x07  \x07", "\x07\x07\x07\x07"},
      {0, std::string(4, '\0'), std::string("\0  \0", 4), std::string(4, '\0')},
      {219, "\xDB\xDB\xDB\xDB", "\xDB  \xDB", "\xDB\xDB\xDB\xDB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    ClearScreen(con);
    DrawBox(con, 10, 20, 13, 23, c.style, 0x30);
    ExpectText(con, 10, 20, c.top, 0x30);
    ExpectText(con, 11, 20, c.middle);
    ExpectText(con, 12, 20, c.middle);
    ExpectText(con, 13, 20, c.bottom, 0x30);
    ExpectAttr(con, 11, 21, 7, 2);  // the inside is not touched
  }
}

// Columns 29 to 51 of a frame's row over the lines of DrawLinesUnderABox:
// what is outside, the corner, the edge with a junction at 40 and 45, the
// corner, what is outside.
std::string FrameRow(int outside, int leftCorner, int edge, int junction, int rightCorner) {
  auto c = [](int code) { return std::string(1, static_cast<char>(code)); };
  std::string edges = std::string(9, static_cast<char>(edge)) + c(junction) +
                      std::string(4, static_cast<char>(edge)) + c(junction) +
                      std::string(4, static_cast<char>(edge));
  return c(outside) + c(leftCorner) + edges + c(rightCorner) + c(outside);
}

// The lines a box is drawn over below: a single horizontal line on row 5 and
// single vertical lines in columns 40 and 45 running through the screen.
void DrawLinesUnderABox(Console& con) {
  ClearScreen(con);
  FillArea(con, 5, 1, 5, 80, 0x17, 196);
  FillArea(con, 1, 40, 25, 40, 0x17, 179);
  FillArea(con, 1, 45, 25, 45, 0x17, 179);
  CellAt(con, 5, 40).ch = 197;
  CellAt(con, 5, 45).ch = 197;
}

// A window drawn over other lines (its top edge on the line of row 5, the
// verticals running into its top and bottom edges) keeps its own frame: no
// edge or corner takes in a line from outside. A box hung with its top edge
// on a line (a pull-down on the list's top frame) joins that line at its top
// corners, where code page 437 has the piece, and nothing else.
TEST_F(ConsoleTest, AWindowOverOtherLinesKeepsItsFramePlainAHungBoxJoinsItsLine) {
  struct Case {
    int style;
    bool hung;
    std::string top, bottom;
  } cases[] = {
      {1, false, FrameRow(196, 218, 196, 196, 191), FrameRow(' ', 192, 196, 196, 217)},
      {2, false, FrameRow(196, 201, 205, 205, 187), FrameRow(' ', 200, 205, 205, 188)},
      {3, false, FrameRow(196, 213, 205, 205, 184), FrameRow(' ', 212, 205, 205, 190)},
      {4, false, FrameRow(196, 214, 196, 196, 183), FrameRow(' ', 211, 196, 196, 189)},
      {1, true, FrameRow(196, 194, 196, 196, 194), FrameRow(' ', 192, 196, 196, 217)},
      // no piece joins a single line to a double corner
      {2, true, FrameRow(196, 201, 205, 205, 187), FrameRow(' ', 200, 205, 205, 188)},
      {3, true, FrameRow(196, 213, 205, 205, 184), FrameRow(' ', 212, 205, 205, 190)},
      {4, true, FrameRow(196, 210, 196, 196, 210), FrameRow(' ', 211, 196, 196, 189)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style) + (c.hung ? ", hung" : ""));
    DrawLinesUnderABox(con);
    Window window = OpenWindow(con, 5, 30, 10, 50, c.style, 0x1E, 0x1F);
    if (c.hung) {
      JoinHungFrame(con, 5, 30, 10, 50, c.style);
    } else {
      JoinWindowFrame(con, window);
    }
    ExpectText(con, 5, 29, c.top);
    ExpectText(con, 10, 29, c.bottom);
    ExpectAttr(con, 5, 30, 0x1E, 21);   // the frame keeps its colour
    ExpectCell(con, 5, 29, 196, 0x17);  // and the line outside is untouched
    ExpectCell(con, 7, 30, c.style == 1 || c.style == 3 ? 179 : 186);
    CloseWindow(con, window);
  }
}

TEST_F(ConsoleTest, RulesAcrossAWindowJoinItsFrameUntilTheyAreErased) {
  Window window = OpenWindow(con, 5, 20, 12, 40, 2, 0x1E, 0x1F);
  PrintAt(con, std::string(19, '\xC4'), 7, 21, 0x1F);  // single rule
  PrintAt(con, std::string(19, '\xCD'), 9, 21, 0x1F);  // double rule
  PrintAt(con, "\xB3", 11, 30, 0x1F);                  // a line up to the bottom edge
  JoinWindowFrame(con, window);
  ExpectCell(con, 7, 20, 199);  // ╟
  ExpectCell(con, 7, 40, 182);  // ╢
  ExpectCell(con, 9, 20, 204);  // ╠
  ExpectCell(con, 9, 40, 185);  // ╣
  ExpectCell(con, 12, 30, 207);  // ╧
  ExpectCell(con, 8, 20, 186);  // ║ where nothing meets it
  FillArea(con, 7, 21, 11, 39, 0x1F, ' ');
  JoinWindowFrame(con, window);
  for (int row : {7, 9}) {
    ExpectCell(con, row, 20, 186);
    ExpectCell(con, row, 40, 186);
  }
  ExpectCell(con, 12, 30, 205);
  CloseWindow(con, window);
}

TEST_F(ConsoleTest, AreaCellsCountsTheRectangle) {
  EXPECT_EQ(AreaCells(1, 5, 25, 75), 1775);
  EXPECT_EQ(AreaCells(1, 1, 25, 80), 2000);
  EXPECT_EQ(AreaCells(7, 7, 7, 7), 1);
}

TEST_F(ConsoleTest, SaveBufferIsRowByRowCharacterLowAttributeHigh) {
  PrintAt(con, "ab", 4, 10, 0x12);
  PrintAt(con, "cd", 5, 10, 0x34);
  SaveBuffer buffer;
  SaveArea(con, 4, 10, 5, 11, buffer);
  ASSERT_EQ(buffer.size(), 4u);
  EXPECT_EQ(buffer[0], 0x1200 | 'a');
  EXPECT_EQ(buffer[1], 0x1200 | 'b');
  EXPECT_EQ(buffer[2], 0x3400 | 'c');
  EXPECT_EQ(buffer[3], 0x3400 | 'd');

  FillArea(con, 1, 1, 25, 80, 0x70, 'x');
  RestoreArea(con, 4, 10, 5, 11, buffer);
  ExpectText(con, 4, 9, "xab", kAnyAttr);
  ExpectText(con, 4, 10, "ab", 0x12);
  ExpectText(con, 5, 10, "cd", 0x34);
  ExpectCell(con, 5, 12, 'x', 0x70);
}

TEST_F(ConsoleTest, WindowSavesShadowsFillsFramesAndRestores) {
  for (int r = 1; r <= 25; ++r) PrintAt(con, std::string(80, 'a' + r % 26), r, 1, 0x1E);
  std::vector<Cell> before = con.cells;

  Window window = OpenWindow(con, 5, 10, 8, 30, 2, 0x4F, 0x47);
  EXPECT_EQ(window.saved.size(), static_cast<size_t>(AreaCells(5, 10, 9, 32)));
  ExpectText(con, 5, 10, "\xC9" + std::string(19, '\xCD') + "\xBB", 0x4F);
  ExpectText(con, 6, 11, std::string(19, ' '), 0x47);
  ExpectAttr(con, 6, 10, 0x4F);
  // The shadow: one row below and two columns to the right, characters kept.
  ExpectAttr(con, 6, 31, kShadowAttribute, 2);
  ExpectAttr(con, 9, 12, kShadowAttribute, 21);
  ExpectText(con, 9, 12, std::string(21, 'a' + 9 % 26));
  ExpectAttr(con, 9, 10, 0x1E, 2);  // left of the shadow
  ExpectAttr(con, 5, 31, 0x1E, 2);  // above the shadow

  CloseWindow(con, window);
  EXPECT_TRUE(window.saved.empty());
  EXPECT_TRUE(SameCells(con.cells, before)) << ScreenText(con);

  // A window may ask for its own shadow attribute.
  Window own = OpenWindow(con, 5, 10, 8, 30, 1, 0x4F, 0x47, 0x0F);
  ExpectAttr(con, 9, 12, 0x0F, 21);
  CloseWindow(con, own);
  EXPECT_TRUE(SameCells(con.cells, before)) << ScreenText(con);
}

TEST_F(ConsoleTest, PrintRowsShowsASliceOfEachLinePadded) {
  std::string lines[] = {"0123456789", "abc", ""};
  LocateCursor(con, 3, 5);
  PrintRows(con, lines, 3, 3, 6, 0x1A);
  ExpectText(con, 3, 5, "234567", 0x1A);
  ExpectText(con, 4, 5, "c     ", 0x1A);
  ExpectText(con, 5, 5, "      ", 0x1A);
  ExpectCell(con, 6, 5, ' ', 7);
  EXPECT_EQ(con.cursorRow, 3);
  EXPECT_EQ(con.cursorColumn, 5);
}

TEST_F(ConsoleTest, PrintRowsColouredTakesEachCellsAttribute) {
  std::string lines[] = {"abcd", "efgh"};
  std::string colours[] = {"\x01\x02\x03\x04", "\x11\x12\xFF\x14"};
  LocateCursor(con, 10, 1);
  PrintRowsColoured(con, lines, colours, 2, 2, 3, 0);
  ExpectText(con, 10, 1, "bcd");
  ExpectAttr(con, 10, 1, 2);
  ExpectAttr(con, 10, 3, 4);
  ExpectText(con, 11, 1, "fgh");
  ExpectAttr(con, 11, 2, 0xFF);  // a literal attribute here, not "characters only"
}

// Rows 1-5, columns 1-4: "aaaa" "bbbb" ... in attribute 0x10 + row.
void FillLetters(Console& con) {
  for (int r = 1; r <= 5; ++r) PrintAt(con, std::string(4, 'a' + r - 1), r, 1, 0x10 + r);
}

TEST_F(ConsoleTest, ScrollUpAndDownMoveCellsAndBlankTheVacatedRows) {
  FillLetters(con);
  ScrollAreaUp(con, 2, 2, 5, 3, 2, -1);
  ExpectText(con, 1, 1, "aaaa");
  ExpectText(con, 2, 1, "bddb");
  ExpectAttr(con, 2, 2, 0x14);  // attribute moved with the character
  ExpectText(con, 3, 1, "ceec");
  ExpectText(con, 4, 1, "d  d");
  ExpectAttr(con, 4, 2, 0x14);  // vacated: blank, attribute kept
  ExpectText(con, 5, 1, "e  e");
  ExpectAttr(con, 5, 2, 0x15);

  ClearScreen(con);
  FillLetters(con);
  ScrollAreaDown(con, 1, 1, 5, 4, 1, 0);
  ExpectText(con, 1, 1, "    ");
  ExpectAttr(con, 1, 1, 0x11);
  ExpectText(con, 2, 1, "aaaa", 0x11);
  ExpectText(con, 5, 1, "dddd", 0x14);

  ClearScreen(con);
  FillLetters(con);
  ScrollAreaUp(con, 1, 1, 5, 4, 0, 0);
  ExpectText(con, 1, 1, "aaaa", 0x11);
  ScrollAreaUp(con, 1, 1, 5, 4, 5, 0);
  for (int r = 1; r <= 5; ++r) ExpectText(con, r, 1, "    ", 0x10 + r);
}

TEST_F(ConsoleTest, ScrollLeftAndRightMoveColumns) {
  PrintAt(con, "abcdef", 1, 1, 0x1F);
  PrintAt(con, "ghijkl", 2, 1, 0x2F);
  ScrollAreaLeft(con, 1, 2, 2, 5, 1, 0);
  ExpectText(con, 1, 1, "acde f", 0x1F);
  ExpectText(con, 2, 1, "gijk l", 0x2F);
  ScrollAreaRight(con, 1, 1, 1, 6, 2, 0);
  ExpectText(con, 1, 1, "  acde", 0x1F);
}

TEST_F(ConsoleTest, TeletypeOutputWrapsAndScrolls) {
  ClearScreen(con);
  PrintText(con, "Fatal");
  EXPECT_EQ(con.cursorColumn, 6);
  PrintLine(con, " DBF error");
  EXPECT_EQ(con.cursorRow, 2);
  EXPECT_EQ(con.cursorColumn, 1);
  ExpectText(con, 1, 1, "Fatal DBF error ", 7);
  LocateCursor(con, 25, 1);
  PrintText(con, "bottom");
  PrintLine(con);
  EXPECT_EQ(con.cursorRow, 25);
  ExpectText(con, 24, 1, "bottom");
  ExpectText(con, 25, 1, std::string(80, ' '), 7);
  ExpectText(con, 1, 1, "                ");  // row 2 (blank) moved up
}

TEST_F(ConsoleTest, CursorAndScreenInfo) {
  SetCursorShape(con, 0, 7);
  CursorOff(con);
  EXPECT_FALSE(con.cursorVisible);
  CursorOn(con);
  EXPECT_TRUE(con.cursorVisible);
  EXPECT_EQ(con.cursorStart, 0);
  EXPECT_EQ(con.cursorEnd, 7);
  // A shape whose start line has the cursor-off bit (0x20) is a hidden
  // cursor; CursorOn shows it with the same scan lines.
  SetCursorShape(con, 0x20 | 6, 7);
  CursorOn(con);
  EXPECT_TRUE(con.cursorVisible);
  EXPECT_EQ(con.cursorStart, 6);
  EXPECT_EQ(con.cursorEnd, 7);

  int mode, page, pageBytes, rows, columns;
  ScreenInfo(con, mode, page, pageBytes, rows, columns);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(pageBytes, 4096);
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(columns, 80);
  EXPECT_FALSE(MonochromeDisplayClass(con));
  backend.monochrome = true;
  EXPECT_TRUE(MonochromeDisplayClass(con));
  ScreenInfo(con, mode, page, pageBytes, rows, columns);
  EXPECT_EQ(mode, 7);
}

TEST_F(ConsoleTest, CellAccess) {
  PrintAt(con, "xyz", 25, 78, 0x5A);
  EXPECT_EQ(CellAt(con, 25, 80).ch, 'z');
  EXPECT_EQ(RowText(con, 25).substr(77), "xyz");
  EXPECT_EQ(RowText(con, 25).size(), 80u);
  EXPECT_THROW(CellAt(con, 26, 1), std::out_of_range);
  EXPECT_THROW(CellAt(con, 1, 81), std::out_of_range);
}

// --- keyboard ---

TEST_F(ConsoleTest, WaitKeyDiscardsTypeAheadAndReturnsTheNextKey) {
  backend.TypeAhead({'a', 'b', 'c'});
  backend.Press('d');
  EXPECT_EQ(WaitKey(con), 'd');
  EXPECT_THROW(WaitKey(con), ScriptUsedUp);
}

TEST_F(ConsoleTest, NextKeyKeepsTypeAheadAndPassesOverAltEvents) {
  backend.TypeAhead({'a', 'b'});
  backend.AltDown();
  backend.AltUp();
  backend.Press('c');
  EXPECT_EQ(NextKey(con), 'a');
  EXPECT_EQ(NextKey(con), 'b');
  EXPECT_EQ(NextKey(con), 'c');
  EXPECT_THROW(NextKey(con), ScriptUsedUp);
}

TEST_F(ConsoleTest, ScriptedKeysArriveOneAtATimeAsTheProgramAsks) {
  backend.Type("xy");
  EXPECT_EQ(KeysWaiting(con), 0);  // typed only when the program asks
  EXPECT_EQ(WaitKey(con), 'x');
  EXPECT_EQ(WaitKey(con), 'y');
}

TEST_F(ConsoleTest, ReadKeyKeyReadyAndKeysWaiting) {
  EXPECT_EQ(ReadKey(con), kNoKey);
  EXPECT_EQ(KeyReady(con), kNoKey);
  EXPECT_EQ(IdleReadKey(con), kNoKey);
  backend.TypeAhead({kKeyF1, 'q'});
  EXPECT_EQ(KeysWaiting(con), 2);
  EXPECT_EQ(KeyReady(con), kKeyF1);
  EXPECT_EQ(KeyReady(con), kKeyF1);  // left waiting
  EXPECT_EQ(ReadKey(con), kKeyF1);
  EXPECT_EQ(KeysWaiting(con), 1);
  EXPECT_EQ(IdleReadKey(con), 'q');
  EXPECT_EQ(KeysWaiting(con), 0);
}

// The input ends for good (as the terminal's does at a signal or when it is
// gone): from the next read on, every read ends at once, keys waiting
// included, with kKeyInputEnded; the program's hook hears the exit code at
// each, and without one the reads still wait for nothing.
TEST_F(ConsoleTest, OnceTheInputHasEndedEveryReadEndsAtOnce) {
  backend.TypeAhead({'a', 'b'});
  EXPECT_EQ(ReadKey(con), 'a');
  std::vector<int> heard;
  con.onInputEnd = [&heard](int exitCode) { heard.push_back(exitCode); };
  backend.keyboard.endCode = 130;
  const struct {
    const char* name;
    std::function<int()> read;
  } reads[] = {
      {"WaitKey", [&] { return WaitKey(con); }},
      {"NextKey", [&] { return NextKey(con); }},
      {"ReadKey", [&] { return ReadKey(con); }},
      {"IdleReadKey", [&] { return IdleReadKey(con); }},
      {"KeyReady", [&] { return KeyReady(con); }},
      {"KeysWaiting", [&] { return KeysWaiting(con) == 0 ? kKeyInputEnded : kNoKey; }},
      {"DiscardTypeAhead", [&] { DiscardTypeAhead(con); return kKeyInputEnded; }},
  };
  for (const auto& r : reads) EXPECT_EQ(r.read(), kKeyInputEnded) << r.name;
  EXPECT_EQ(heard, std::vector<int>(7, 130));
  con.onInputEnd = nullptr;
  EXPECT_EQ(WaitKey(con), kKeyInputEnded);  // the script is used up: it would throw
}

TEST_F(ConsoleTest, AfterAKeyThatCameWithAltIdleReadKeyOnlyLooks) {
  // Where Alt comes only with a key, the read after that key must let the
  // program see Alt go: it takes nothing from the script, waits for nothing.
  backend.PressWithAlt(kKeyAltZ);
  backend.Press('k');
  EXPECT_EQ(IdleReadKey(con), kKeyAltZ);
  EXPECT_EQ(AltHeld(con), -1);
  EXPECT_EQ(IdleReadKey(con), kNoKey);
  EXPECT_EQ(AltHeld(con), 0);
  EXPECT_EQ(IdleReadKey(con), 'k');
}

TEST_F(ConsoleTest, KeysWaitingCountsUpToFifteen) {
  backend.TypeAhead(std::vector<int>(20, 'k'));
  EXPECT_EQ(KeysWaiting(con), 15);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ReadKey(con), 'k');
  EXPECT_EQ(KeysWaiting(con), 0);
}

TEST_F(ConsoleTest, AltPressAndReleaseEachTakeAReadOfTheirOwn) {
  backend.AltDown();
  backend.Press(kKeyAltO);
  backend.AltUp();
  EXPECT_EQ(AltHeld(con), 0);
  EXPECT_EQ(ReadKey(con), kNoKey);
  EXPECT_EQ(AltHeld(con), -1);
  EXPECT_EQ(ReadKey(con), kKeyAltO);
  EXPECT_EQ(AltHeld(con), -1);
  EXPECT_EQ(ReadKey(con), kNoKey);
  EXPECT_EQ(AltHeld(con), 0);
}

TEST_F(ConsoleTest, KeysWaitingStopsAtAnAltEventAndLeavesItAlone) {
  backend.TypeAhead({'a'});
  backend.AltDown();
  EXPECT_EQ(ReadKey(con), 'a');
  EXPECT_EQ(KeyReady(con), kNoKey);  // the Alt press arrives ...
  EXPECT_EQ(KeysWaiting(con), 0);    // ... is not a keystroke ...
  EXPECT_EQ(AltHeld(con), -1);       // ... and was taken by KeyReady
}

TEST_F(ConsoleTest, KeyThatCameWithAltHoldsAltUntilTheNextRead) {
  backend.PressWithAlt(kKeyAltX);
  EXPECT_EQ(WaitKey(con), kKeyAltX);
  EXPECT_EQ(AltHeld(con), -1);
  EXPECT_EQ(KeysWaiting(con), 0);
  EXPECT_EQ(AltHeld(con), -1);  // counting keys is not a read
  EXPECT_EQ(ReadKey(con), kNoKey);
  EXPECT_EQ(AltHeld(con), 0);
}

TEST_F(ConsoleTest, WaitKeyTakesAltEventsWhileWaiting) {
  backend.AltDown();
  backend.AltUp();
  backend.AltDown();
  backend.Press('z');
  EXPECT_EQ(WaitKey(con), 'z');
  EXPECT_EQ(AltHeld(con), -1);
}

// A character typed that code page 437 has no form for is refused with the
// bell where it arrives: no read ever returns it, waiting or not.
TEST_F(ConsoleTest, AForeignCharacterIsRefusedWithTheBellAndNeverRead) {
  backend.TypeAhead({'a', kKeyForeignCharacter, kKeyForeignCharacter, 'b'});
  EXPECT_EQ(KeysWaiting(con), 2);
  ASSERT_EQ(backend.sounds.size(), 1u);  // one bell for what came together
  EXPECT_EQ(backend.sounds[0].tune, kAlertTune);
  EXPECT_EQ(ReadKey(con), 'a');
  EXPECT_EQ(KeyReady(con), 'b');
  EXPECT_EQ(NextKey(con), 'b');
  backend.tick += TuneTicks(kAlertTune);
  backend.Press(kKeyForeignCharacter);
  backend.Press('c');
  EXPECT_EQ(NextKey(con), 'c');
  EXPECT_EQ(backend.sounds.size(), 2u);
  backend.Press(kKeyForeignCharacter);
  backend.Press('d');
  EXPECT_EQ(WaitKey(con), 'd');
  EXPECT_EQ(ReadKey(con), kNoKey);
}

TEST_F(ConsoleTest, ReadingTheKeyboardPresentsTheScreen) {
  PrintAt(con, "shown", 1, 1, 0x1F);
  EXPECT_EQ(backend.frames, 0);
  ReadKey(con);
  EXPECT_EQ(backend.frames, 1);
  EXPECT_EQ(backend.shown[0].ch, 's');
  EXPECT_EQ(backend.shown[0].attr, 0x1F);
}

// --- sound and time ---

TEST_F(ConsoleTest, PlayTuneStartsItsNotesAndGoesOnAtOnce) {
  struct Case {
    int tune;
    int64_t ticks;  // how long it sounds
    bool sounds;
  } cases[] = {{0, 0, false},  {11, 0, false}, {-3, 0, false}, {1, 5, true}, {5, 5, true},
               {6, 4, true},   {7, 10, true},  {8, 8, true},   {9, 6, true}, {10, 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("tune " + std::to_string(c.tune));
    backend.sounds.clear();
    const int64_t start = backend.tick;
    PlayTune(con, c.tune);
    EXPECT_EQ(backend.tick, start) << "the program does not wait for the tune";
    ASSERT_EQ(backend.sounds.size(), c.sounds ? 1u : 0u);
    if (c.sounds) {
      EXPECT_EQ(backend.sounds[0].tune, c.tune);
      EXPECT_EQ(backend.sounds[0].tick, start);
    }
    EXPECT_EQ(TuneTicks(c.tune), c.ticks);
    backend.tick += c.ticks;  // the tune is over
  }
}

TEST_F(ConsoleTest, OneTuneSoundsAtATimeAndKeysAreReadWhileItSounds) {
  backend.tick = 100;
  PlayTune(con, kAlertTune);
  backend.TypeAhead({'a', 'b'});
  for (int i = 0; i < 1000; ++i) PlayTune(con, kAlertTune);  // dropped: the first still sounds
  EXPECT_EQ(ReadKey(con), 'a');
  backend.tick += TuneTicks(kAlertTune) - 1;
  PlayTune(con, 1);  // still sounding
  EXPECT_EQ(ReadKey(con), 'b');
  EXPECT_EQ(backend.tick, 100 + TuneTicks(kAlertTune) - 1);
  ASSERT_EQ(backend.sounds.size(), 1u);
  backend.tick += 1;  // its last note is over
  PlayTune(con, 1);
  ASSERT_EQ(backend.sounds.size(), 2u);
  EXPECT_EQ(backend.sounds[1].tune, 1);
  EXPECT_EQ(backend.sounds[1].tick, 100 + TuneTicks(kAlertTune));
}

TEST_F(ConsoleTest, DelayTicksWaitsOnTheClock) {
  DelayTicks(con, 0);
  DelayTicks(con, -5);
  EXPECT_EQ(backend.tick, 0);
  DelayTicks(con, 18);
  EXPECT_EQ(backend.tick, 18);
}

}  // namespace
}  // namespace taplog
