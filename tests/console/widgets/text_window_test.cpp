// The text editor window on the in-memory console, driven the way the
// record form drives it: open, then one key per call. A table of key cases
// (the lines and the cursor after the keys), then the window on screen, the
// visits, the refusals and the bounds of the cursor.
#include "console/widgets/text_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/base/text.h"
#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "console/screen/memory_backend.h"
#include "support/screen_asserts.h"

namespace taplog {
namespace {

// A control key's code is its letter's place in the alphabet: N is the 14th, P the 16th and Y the
// 25th.
constexpr int kCtrlN = 14, kCtrlP = 16, kCtrlY = 25;
constexpr int kText = Attr(0, 7);

// The margin is one less than the line limit, so a line wrapped at 59 characters still has room
// for one blank typed after its last word. Tab stops are 4 columns apart: 1, 5, 9 and so on.
TextWindow Description() {
  TextWindow w;
  w.height = 3;
  w.width = 60;
  w.margin = 59;
  w.tabWidth = 4;
  w.textAttr = kText;
  w.lineLimit = 60;
  return w;
}

// A margin of 0 turns word wrap off, so a key that would make a line longer than the limit can
// only be refused.
TextWindow Unwrapped(int limit) {
  TextWindow w = Description();
  w.margin = 0;
  w.lineLimit = limit;
  return w;
}

// The cast keeps characters above 127 positive where char is signed. Negative numbers are used for
// keys without a character, such as Alt+3.
std::vector<int> Typed(const std::string& text) {
  std::vector<int> keys;
  for (char ch : text) keys.push_back(static_cast<unsigned char>(ch));
  return keys;
}

// Takes the first list by value, so the caller's list is not changed.
std::vector<int> Then(std::vector<int> keys, const std::vector<int>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// Holds the window record, the lines and the action between calls, as a form must: EditText gets
// all of them by reference and every test goes on from what the last call left there.
class TextWindowTest : public ::testing::Test {
 protected:
  TextWindowTest() { AttachBackend(con, backend); }

  // Opens the window at (13, 16) on text (lines 1 to N).
  void Open(const std::vector<std::string>& text) {
    // Slot 0 is a filler, so that the index of a line is its number. The number of lines in the
    // window is therefore lines.size() - 1.
    lines = {""};
    lines.insert(lines.end(), text.begin(), text.end());
    // The window has no position of its own in the record; it opens where the console cursor
    // stands.
    LocateCursor(con, 13, 16);
    action = kTextOpen;
    int key = kNoKey;
    EditText(con, lines, key, action, w);
    // A failed ASSERT leaves only this helper, and the calling test goes on. Opening must neither
    // take a key nor hand one back.
    ASSERT_EQ(action, kTextContinue);
    ASSERT_EQ(key, kNoKey);
  }
  // Hands each key to the window, as the form does for keys it leaves alone.
  void Keys(const std::vector<int>& keys) {
    for (int k : keys) {
      // EditText writes the next waiting key into its argument, so it gets a copy. What it hands
      // back is dropped here; a test that cares about it calls EditText itself.
      int key = k;
      EditText(con, lines, key, action, w);
    }
  }
  void Close() {
    int key = kNoKey;
    action = kTextClose;
    EditText(con, lines, key, action, w);
    // Closing leaves the action ready for the next visit, so that calling again with the same
    // variable opens the window.
    EXPECT_EQ(action, kTextOpen);
  }
  // Returns a copy without the filler in slot 0. Because it is a copy, Open(Text()) can rebuild
  // lines from it.
  std::vector<std::string> Text() const { return {lines.begin() + 1, lines.end()}; }
  // The clock moves on until the tune sounding now is over, so that the next
  // bell is heard (one asked for while a tune sounds is dropped).
  void QuietSpeaker() { backend.tick = std::max(backend.tick, con.tuneEndTick); }

  Console con;
  MemoryBackend backend;
  // Cursor and insert mode live in this record, not in the console, so a test sets them before
  // Open and they last from one visit to the next.
  TextWindow w = Description();
  std::vector<std::string> lines;
  int action = kTextOpen;
};

struct KeyCase {
  const char* what;
  // One entry for each line of the window, empty ones included, as Open takes the number of lines
  // from here.
  std::vector<std::string> text;
  int line, column;  // the cursor before the keys
  bool insert;
  std::vector<int> keys;
  // Compared as a whole, so the number of lines has to stay the same: a line joined or deleted
  // away must come back as an empty one at the end.
  std::vector<std::string> want;
  int wantLine, wantColumn;
  // Last and with a default, so that a row of the table names a window only when it needs another
  // one.
  TextWindow window = Description();
};

// googletest prints a parameter through this operator, so a failed case shows its sentence instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.what; }

// With a blank and 8 letters after it this makes 59 characters, a line that ends exactly at the
// margin.
const std::string k50(50, 'x');

// In the first row, 50 characters, a blank and 12 letters make 63, past the margin of 59, so the
// word moves down and the cursor stands after its 12 letters, on column 13. Tab from column 3 goes
// to the stop at 5, Shift-Tab from 10 back to 9. Opening already pulls up a line of one word that
// continues a paragraph, so a filler line below another needs two words, such as "b b", to be
// still there when the first key arrives.
const KeyCase kKeyCases[] = {
    {"a word typed across the margin moves to the next line, the cursor with it",
     {k50, "next", ""}, 1, 51, true, Typed(" abcdefghijkl"),
     {k50, "abcdefghijkl next", ""}, 2, 13},
    {"a word wrapped onto the free last line is kept", {k50, ""}, 1, 51, true,
     Typed(" abcdefghijkl"), {k50, "abcdefghijkl"}, 2, 13},
    {"a blank typed after a word that ends at the margin starts a word on the next line",
     {k50 + " abcdefgh", "", ""}, 1, 60, true, Typed(" who"), {k50 + " abcdefgh", "who", ""},
     2, 4},
    {"... and in front of a line that continues the paragraph",
     {k50 + " abcdefgh", "next", ""}, 1, 60, true, Typed(" who"),
     {k50 + " abcdefgh", "who next", ""}, 2, 4},
    {"typing in insert mode pushes the rest right", {"abd", "", ""}, 1, 3, true, Typed("c"),
     {"abcd", "", ""}, 1, 4},
    {"typing in overwrite mode replaces", {"abd", "", ""}, 1, 3, false, Typed("c"),
     {"abc", "", ""}, 1, 4},
    {"typing beyond the end pads with blanks", {"ab", "", ""}, 1, 5, true, Typed("c"),
     {"ab  c", "", ""}, 1, 6},
    {"Enter in an indented line splits it, keeping the indentation",
     {"  hello world", "", ""}, 1, 9, true, {kKeyEnter}, {"  hello", "  world", ""}, 2, 3},
    {"Enter splitting the line above a free last line moves the rest down",
     {"one", "two three", ""}, 2, 5, true, {kKeyEnter}, {"one", "two", "three"}, 3, 1},
    {"Enter with every line in use only moves the cursor", {"a a", "  b", "c c"}, 1, 2, true,
     {kKeyEnter, kKeyEnter}, {"a a", "  b", "c c"}, 3, 3},
    {"Enter in overwrite mode only moves the cursor", {"abc", "", ""}, 1, 2, false,
     {kKeyEnter}, {"abc", "", ""}, 2, 1},
    {"Enter on the last line does nothing", {"a a", "b b", "c c"}, 3, 1, true, {kKeyEnter},
     {"a a", "b b", "c c"}, 3, 1},
    {"Backspace on column 1 joins the line to the one above", {"end", "next one", ""}, 2, 1,
     true, {kKeyBackspace}, {"end next one", "", ""}, 1, 5},
    {"after a full stop the joined lines are two blanks apart", {"end.", "next one", ""}, 2,
     1, true, {kKeyBackspace}, {"end.  next one", "", ""}, 1, 7},
    {"Backspace in insert mode deletes left of the cursor", {"abcd", "", ""}, 1, 3, true,
     {kKeyBackspace}, {"acd", "", ""}, 1, 2},
    {"Backspace in overwrite mode blanks the character", {"abcd", "", ""}, 1, 3, false,
     {kKeyBackspace}, {"a cd", "", ""}, 1, 2},
    {"Backspace in overwrite mode removes the last character", {"abcd", "", ""}, 1, 5,
     false, {kKeyBackspace}, {"abc", "", ""}, 1, 4},
    {"Shift-Tab from column 3 goes to column 1", {"", "", ""}, 1, 3, false, {kKeyShiftTab},
     {"", "", ""}, 1, 1},
    {"Shift-Tab from column 10 goes to column 9, deleting in insert mode",
     {"abcdefghij", "", ""}, 1, 10, true, {kKeyShiftTab}, {"abcdefghj", "", ""}, 1, 9},
    {"Tab inside the text inserts blanks to the stop", {"abcdef", "", ""}, 1, 3, true,
     {kKeyTab}, {"ab  cdef", "", ""}, 1, 5},
    {"Tab in overwrite mode only moves", {"abcdef", "", ""}, 1, 3, false, {kKeyTab},
     {"abcdef", "", ""}, 1, 5},
    {"Up on line 1 changes nothing", {"a a", "b b", "c c"}, 1, 2, true, {kKeyUp},
     {"a a", "b b", "c c"}, 1, 2},
    {"Down on line N changes nothing", {"a a", "b b", "c c"}, 3, 2, true, {kKeyDown},
     {"a a", "b b", "c c"}, 3, 2},
    {"Down keeps the column", {"abc", "", ""}, 1, 3, true, {kKeyDown}, {"abc", "", ""}, 2,
     3},
    {"Left on column 1 goes to the margin of the line above", {"a a", "b b", ""}, 2, 1, true,
     {kKeyLeft}, {"a a", "b b", ""}, 1, 59},
    {"Right beyond the margin goes to column 1 of the next line", {"a a", "b b", ""}, 1, 59,
     true, {kKeyRight}, {"a a", "b b", ""}, 2, 1},
    {"Right beyond the margin of line N goes to its column 1", {"a a", "b b", "c c"}, 3, 59,
     true, {kKeyRight}, {"a a", "b b", "c c"}, 3, 1},
    {"Home goes after the indentation, then to column 1", {"   abc", "", ""}, 1, 6, true,
     {kKeyHome}, {"   abc", "", ""}, 1, 4},
    {"Home twice goes to column 1", {"   abc", "", ""}, 1, 6, true, {kKeyHome, kKeyHome},
     {"   abc", "", ""}, 1, 1},
    {"End goes after the last character", {"abc", "", ""}, 1, 1, true, {kKeyEnd},
     {"abc", "", ""}, 1, 4},
    {"End after a full stop goes two columns after it", {"abc.", "", ""}, 1, 1, true,
     {kKeyEnd}, {"abc.", "", ""}, 1, 6},
    {"Ctrl-Right from a blank before a word skips it", {"one two three", "", ""}, 1, 4,
     true, {kKeyCtrlRight}, {"one two three", "", ""}, 1, 9},
    {"Ctrl-Right from a word's first character goes to the next word",
     {"one two three", "", ""}, 1, 1, true, {kKeyCtrlRight}, {"one two three", "", ""}, 1,
     5},
    {"Ctrl-Right at the end of a line goes on to the next used line",
     {"one", "  two", ""}, 1, 2, true, {kKeyCtrlRight}, {"one", "  two", ""}, 2, 3},
    {"Ctrl-Right stops after the last character of the last used line",
     {"one two", "", ""}, 1, 5, true, {kKeyCtrlRight, kKeyCtrlRight}, {"one two", "", ""}, 1,
     8},
    {"Ctrl-Left goes to the start of the word before", {"one two three", "", ""}, 1, 9,
     true, {kKeyCtrlLeft}, {"one two three", "", ""}, 1, 5},
    {"Ctrl-Left from column 1 continues on the line above", {"one two", "three four", ""}, 2,
     1, true, {kKeyCtrlLeft}, {"one two", "three four", ""}, 1, 5},
    {"Ctrl-Left on line 1 stops at column 1", {"  one", "", ""}, 1, 3, true,
     {kKeyCtrlLeft}, {"  one", "", ""}, 1, 1},
    {"Del on a character deletes it", {"abcd", "", ""}, 1, 2, true, {kKeyDel},
     {"acd", "", ""}, 1, 2},
    {"Del beyond the end appends the next line", {"ab", "  cd", ""}, 1, 4, true, {kKeyDel},
     {"ab cd", "", ""}, 1, 4},
    {"Del at the end of the last line does nothing", {"a a", "b b", "c c"}, 3, 5, true,
     {kKeyDel}, {"a a", "b b", "c c"}, 3, 5},
    {"a double Left from column 2 stops at column 1", {"abc", "", ""}, 1, 2, true,
     {kKeyLeft}, {"abc", "", ""}, 1, 1},
    {"Ctrl-Y deletes the cursor line", {"one a", "two b", "three c"}, 1, 2, true, {kCtrlY},
     {"two b", "three c", ""}, 1, 2},
    {"Ctrl-Y on a line not in use deletes nothing", {"one a", "two b", ""}, 3, 1, true,
     {kCtrlY}, {"one a", "two b", ""}, 3, 1},
    {"Ctrl-N inserts an empty line at the cursor", {"one a", "two b", ""}, 1, 1, true,
     {kCtrlN}, {"", "one a", "two b"}, 1, 1},
    {"Ctrl-N with the last line in use does nothing", {"one a", "two b", "three c"}, 1, 1,
     true, {kCtrlN}, {"one a", "two b", "three c"}, 1, 1},
    {"Ctrl-P types the next key as a character", {"", "", ""}, 1, 1, true, {kCtrlP, 7},
     {"\x07", "", ""}, 1, 2},
    {"Ctrl-PgUp goes to line 1, column 1", {"one a", "two b", ""}, 2, 3, true,
     {kKeyCtrlPgUp}, {"one a", "two b", ""}, 1, 1},
    {"Ctrl-End goes to the window's last row", {"a a", "b b", "c c"}, 2, 1, true,
     {kKeyCtrlEnd}, {"a a", "b b", "c c"}, 3, 1},
    {"Ctrl-Home goes to the window's first row", {"a a", "b b", "c c"}, 2, 1, true,
     {kKeyCtrlHome}, {"a a", "b b", "c c"}, 1, 1},
    {"a one-word line continuing a paragraph is pulled up when the window opens",
     {"one", "two", ""}, 1, 1, true, {}, {"one two", "", ""}, 1, 1},
    {"a line beginning with a blank starts a paragraph of its own",
     {"one", " two", ""}, 1, 1, true, {}, {"one", " two", ""}, 1, 1},
    {"Esc and function keys do nothing", {"a", "", ""}, 1, 1, true,
     {kKeyEsc, kKeyF1, kKeyF10, kKeyPgUp, 1}, {"a", "", ""}, 1, 1},
    {"Right without wrapping stops at the line limit", {"abcdefghij", "", ""}, 1, 10, true,
     {kKeyRight, kKeyEnd}, {"abcdefghij", "", ""}, 1, 10, Unwrapped(10)},
    {"trailing blanks go from a line the cursor leaves", {"ab", "", ""}, 1, 3, true,
     Then(Typed("  "), {kKeyDown}), {"ab", "", ""}, 2, 5},
};

// Joins the fixture with the table, so each row runs on a console and window record of its own.
class TextWindowKeys : public TextWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TextWindowKeys, Keys) {
  const KeyCase& c = GetParam();
  // The window must be replaced first, since the assignment also overwrites the cursor and the
  // insert mode set below it.
  w = c.window;
  w.cursorLine = c.line;
  w.cursorColumn = c.column;
  w.insert = c.insert;
  // Opening may already change the text; the row without keys tests just that.
  Open(c.text);
  // A key whose second copy is waiting moves twice: the double Left case
  // has its second Left waiting.
  if (std::string(c.what).find("double Left") != std::string::npos) backend.Press(kKeyLeft);
  // The second Left is waiting in the backend when the first is handled, and both are used up in
  // this one call. From column 2 they must stop at column 1.
  Keys(c.keys);
  EXPECT_EQ(Text(), c.want);
  EXPECT_EQ(w.cursorLine, c.wantLine);
  EXPECT_EQ(w.cursorColumn, c.wantColumn);
}

// Makes a separate test of every row, numbered in table order, so one failing row does not hide
// the others.
INSTANTIATE_TEST_SUITE_P(Table, TextWindowKeys, ::testing::ValuesIn(kKeyCases));

TEST_F(TextWindowTest, DrawsTheLinesInTheTextAttributeAndPlacesTheCursor) {
  // Dots in another attribute surround the window, so that a cell painted outside it shows. The
  // window covers rows 13 to 15 and columns 16 to 75.
  FillArea(con, 1, 1, 25, 80, Attr(8, 6), '.');
  w.cursorLine = 2;
  w.cursorColumn = 4;
  Open({"first line", "second line", ""});
  // The backend's cursor is compared below, and it follows the console's only when the console is
  // flushed.
  Flush(con);
  ExpectText(con, 13, 16, "first line" + std::string(50, ' '), kText);
  ExpectText(con, 14, 16, "second line" + std::string(49, ' '), kText);
  ExpectText(con, 15, 16, std::string(60, ' '), kText);
  ExpectText(con, 13, 15, ".", Attr(8, 6));
  ExpectText(con, 13, 76, ".", Attr(8, 6));
  ExpectText(con, 16, 16, ".", Attr(8, 6));
  EXPECT_EQ(backend.cursorRow, 14);
  EXPECT_EQ(backend.cursorColumn, 19);
}

TEST_F(TextWindowTest, OpeningReWrapsALongFirstLineBeforeAnythingIsShown) {
  // The stored line may be longer than the window is wide, so the 80 characters are within the
  // limit and only the margin calls for a wrap.
  w.lineLimit = 255;
  std::string longLine;
  for (int i = 0; i < 16; ++i) longLine += "word ";
  longLine.resize(80, 'z');  // 80 characters
  Open({longLine, "", ""});
  const std::vector<std::string> text = Text();
  // Twelve words of four letters and the 11 blanks between them make 59, so the break comes at the
  // margin itself.
  EXPECT_LE(text[0].size(), 59u);
  // The break uses up one blank. With it put back, the two lines must give the whole text again.
  EXPECT_EQ(text[0] + " " + text[1], longLine);
  ExpectText(con, 13, 16, text[0], kText);
}

TEST_F(TextWindowTest, ASecondVisitStartsWhereTheFirstLeft) {
  Open({"one two", "three four", ""});
  Keys({kKeyDown, kKeyEnd});
  Close();
  EXPECT_EQ(con.cursorStart, 6);  // the overwrite shape after closing
  Open(Text());
  EXPECT_EQ(w.cursorLine, 2);
  EXPECT_EQ(w.cursorColumn, 11);
  EXPECT_EQ(con.cursorRow, 14);
  EXPECT_EQ(con.cursorColumn, 26);
}

TEST_F(TextWindowTest, InsModeShowsAsTheCursorShapeAndCarriesOver) {
  Open({"", "", ""});
  EXPECT_TRUE(w.insert);  // a record used for the first time
  EXPECT_EQ(con.cursorStart, 3);
  Keys({kKeyIns});
  EXPECT_EQ(con.cursorStart, 6);
  EXPECT_EQ(con.cursorEnd, 7);
  Close();
  Open(Text());
  EXPECT_FALSE(w.insert);
}

TEST_F(TextWindowTest, ContinueHandsBackTheNextWaitingKeyWithoutActingOnIt) {
  Open({"abc", "", ""});
  // Tab has to be waiting before the call, because EditText looks for the next key after it has
  // acted on the one it was given.
  backend.TypeAhead({kKeyTab});
  int key = 'x';
  EditText(con, lines, key, action, w);
  EXPECT_EQ(key, kKeyTab);
  EXPECT_EQ(Text()[0], "xabc");  // x was acted on, Tab only handed back
  // Tab is deliberately not passed back in. The caller decides what to do with a key handed to it,
  // and one it keeps never reaches the text.
  key = kNoKey;
  EditText(con, lines, key, action, w);
  EXPECT_EQ(key, kNoKey);  // nothing waiting: no key, no wait
}

// A key that would make a stored line longer than its field is refused
// with the bell, changing nothing.
TEST_F(TextWindowTest, AKeyThatWouldOverfillAStoredLineIsRefusedWithTheBell) {
  struct Refusal {
    const char* what;
    std::vector<std::string> text;
    int line, column;
    std::vector<int> keys;
    TextWindow window;
  };
  // Lines of one 59-character word each fill the window up to the margin, so a wrap finds no room
  // further down.
  const std::string a59(59, 'a'), b59(59, 'b'), c59(59, 'c');
  for (const Refusal& r : std::vector<Refusal>{
           {"an insertion whose wrap overflows the last line", {a59, b59, c59}, 1, 1,
            Typed("z"), Description()},
           {"typing on a full last line", {"a a", "b b", c59}, 3, 60, Typed("z"),
            Description()},
           {"Del joining two lines without wrapping", {"abcdef", "ghijkl", ""}, 1, 7,
            {kKeyDel}, Unwrapped(10)},
           {"Backspace joining two lines without wrapping", {"abcdef", "ghijkl", ""}, 2, 1,
            {kKeyBackspace}, Unwrapped(10)},
           {"typing past the limit without wrapping", {"abcdefghij", "", ""}, 1, 10,
            Typed("zz"), Unwrapped(10)},
       }) {
    SCOPED_TRACE(r.what);
    w = r.window;
    w.cursorLine = r.line;
    w.cursorColumn = r.column;
    // The bell of the case before may still be sounding, and a new one would then be dropped and
    // the last check would fail.
    QuietSpeaker();
    backend.sounds.clear();
    Open(r.text);
    // Taken after opening, which may itself move the cursor, so that the comparison shows the
    // effect of the keys alone.
    const TextWindow before = w;
    Keys(r.keys);
    // The case that types two characters is checked just for the line length and the bell.
    if (std::string(r.what) != "typing past the limit without wrapping") {
      EXPECT_EQ(Text(), r.text);
      EXPECT_EQ(w.cursorLine, before.cursorLine);
      EXPECT_EQ(w.cursorColumn, before.cursorColumn);
    }
    // Counts trailing blanks too, since they take up room in the stored field like any other
    // character.
    for (const std::string& line : Text()) EXPECT_LE(int(line.size()), w.lineLimit);
    ASSERT_FALSE(backend.sounds.empty());
  }
}

TEST_F(TextWindowTest, CtrlYShowsTheLineInTheFieldAttributeForOneTickFirst) {
  Open({"one a", "two b", ""});
  const int64_t before = backend.tick;
  Keys({kCtrlY});
  // The backend's clock makes the pause visible: deleting the line takes exactly one tick, and by
  // then row 13 shows the line that moved up, in the normal attribute.
  EXPECT_EQ(backend.tick, before + 1);
  ExpectText(con, 13, 16, "two b", kText);
}

TEST_F(TextWindowTest, AfterAFullLineTheCursorStandsJustRightOfTheWindowWithoutScrolling) {
  const std::string full = k50 + " abcdefgh";  // 59 characters
  w.cursorColumn = 60;
  Open({full, "", ""});
  // The blank is the 60th character and fills the window, so the cursor goes to column 61 of the
  // line, screen column 16 + 60 = 76. The first visible column must stay 1.
  Keys(Typed(" "));
  Flush(con);
  EXPECT_EQ(w.firstColumn, 1);
  ExpectText(con, 13, 16, full + " ", kText);
  EXPECT_EQ(backend.cursorRow, 13);
  EXPECT_EQ(backend.cursorColumn, 76);
}

TEST_F(TextWindowTest, OpeningDoesNotReWrapTextIntoLinesLongerThanTheLimit) {
  // One character past the margin but within the limit of 60, and without a blank to break at.
  // Opening has to leave all three lines alone.
  const std::string full(60, 'a');
  Open({full, full, full});
  EXPECT_EQ(Text(), (std::vector<std::string>{full, full, full}));
}

int CharactersOf(const std::vector<std::string>& text) {
  int n = 0;
  // Blanks are left out because wrapping, joining and padding add and remove them; the other
  // characters must survive all of that.
  for (const std::string& line : text) n += int(line.size() - std::count(line.begin(), line.end(), ' '));
  return n;
}

// Random typing, moves and deletions in both of the form's windows, reopened
// now and then: no key loses or invents a character it did not type or
// delete, no line outgrows its field, and the cursor stays inside the text
// (at most just after a line that fills its field).
TEST_F(TextWindowTest, NoKeyLosesTextAndNoLineOutgrowsItsField) {
  const int others[] = {kKeyEnter, kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyHome, kKeyEnd,
                        kKeyCtrlLeft, kKeyCtrlRight, kKeyTab, kKeyShiftTab, kKeyPgUp, kKeyPgDn,
                        kKeyCtrlHome, kKeyCtrlEnd, kKeyCtrlPgUp, kKeyCtrlPgDn, kKeyIns,
                        kKeyBackspace, kKeyDel, kCtrlY, kCtrlN};
  // The fixed seed makes a failure repeat. The numbers are cut down with % and not with a standard
  // distribution, whose results may differ between libraries.
  std::mt19937 random(20240521);
  for (int round = 0; round < 200; ++round) {
    const bool awards = round % 2 == 1;
    w = Description();
    // The second window has 2 lines instead of 3 and is 3 columns wider, again with the margin one
    // below the limit.
    if (awards) {
      w.height = 2;
      w.width = w.lineLimit = 63;
      w.margin = 62;
    }
    Open(std::vector<std::string>(awards ? 2 : 3));
    std::string keys;  // for the message
    for (int i = 0; i < 300; ++i) {
      // Reopens before keys 100, 200 and 300 of a round. The text is read again after this, so a
      // re-wrap on opening is not put down to the key.
      if (i % 100 == 99) {
        Close();
        Open(Text());
      }
      // Six picks in ten type a letter or, one time in four, a blank; one types a full stop, which
      // has spacing rules of its own; three take a key from the list.
      const int pick = int(random() % 10);
      const int key = pick < 6 ? (random() % 4 == 0 ? ' ' : 'a' + int(random() % 26))
                      : pick < 7 ? '.'
                                 : others[random() % std::size(others)];
      const std::vector<std::string> before = Text();
      const bool insert = w.insert;
      // Has to be read before the key: after Ctrl-Y the line is gone and another one stands in its
      // place.
      const int lineCharacters = CharactersOf({lines[w.cursorLine]});
      // A bell dropped because the last one still sounds would make a refused key look like one
      // that lost its character.
      QuietSpeaker();
      const size_t bells = backend.sounds.size();
      Keys({key});
      keys += std::to_string(key) + " ";
      const int change = CharactersOf(Text()) - CharactersOf(before);
      // The rule for every key without a branch below: moves, Enter, Tab, Ins and Ctrl-N may shift
      // text about but not change its characters.
      bool kept = change == 0;
      if (key >= 32 && key <= 255) {
        // A bell means refused, so nothing may change. In insert mode a blank adds 0 and anything
        // else 1. Overwriting ranges from -1, a blank over a letter, to +1, a letter over a blank
        // or past the end.
        kept = backend.sounds.size() != bells ? change == 0
               : insert                       ? change == (key != ' ')
                                              : change >= -1 && change <= 1;
      } else if (key == kKeyBackspace || key == kKeyDel) {
        // 0 is allowed for a deleted blank, a join of two lines or a key with nothing to delete.
        kept = change == 0 || change == -1;
      } else if (key == kCtrlY) {
        // The cursor line goes completely or, when it is not in use, not at all.
        kept = change == 0 || change == -lineCharacters;
      } else if (key == kKeyShiftTab) {
        // Going back to the stop before passes at most tabWidth columns, so no more characters
        // than that can be deleted.
        kept = change <= 0 && change >= -w.tabWidth;
      }
      ASSERT_TRUE(kept) << "key " << key << " changed the characters by " << change
                        << "\nkeys: " << keys;
      for (const std::string& line : Text()) {
        // Blanks at the end do not count here, unlike in the refusal test, as they go when the
        // cursor leaves the line.
        ASSERT_LE(int(TrimRight(line).size()), w.lineLimit) << keys;
      }
      // Slot 0 is no line, so the last valid number is lines.size() - 1.
      ASSERT_TRUE(w.cursorLine >= 1 && w.cursorLine <= int(lines.size()) - 1) << keys;
      // One column past the limit is allowed, for the cursor just after a full line: 61 in a field
      // of 60.
      ASSERT_TRUE(w.cursorColumn >= 1 && w.cursorColumn <= w.lineLimit + 1) << keys;
    }
  }
}

}  // namespace
}  // namespace taplog
