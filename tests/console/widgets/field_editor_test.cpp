// EditField on the in-memory console: a table of key cases (what the field
// holds, the key it leaves with, where the cursor ends), then the screen
// while editing, the cursor shapes, type-ahead and the case-keeping form.
#include "console/widgets/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "console/screen/memory_backend.h"
#include "support/screen_asserts.h"

namespace taplog {
namespace {

// A ten-character field starting here covers columns 11 to 20, so columns 10 and 21 are its
// outside neighbours. The cursor the editor takes and gives back is a screen column, which is why
// the tests add kColumn to every offset.
constexpr int kRow = 5, kColumn = 11;  // fields of the cases start at (5, 11)
// The two attributes must differ, or the tests could not tell a field still being edited from one
// that has been left.
constexpr int kEdit = Attr(0, 7), kExit = Attr(15, 1);

// The cast keeps characters above 127 positive. A plain char may be signed, and negative codes are
// extended keys here, such as -75 for Left.
std::vector<int> Keys(const std::string& typed) {
  std::vector<int> keys;
  for (char ch : typed) keys.push_back(static_cast<unsigned char>(ch));
  return keys;
}

// The first list is taken by value, so the caller's own list stays as it was. Calls nest to put a
// special key in front of typed text, as in Ins, then "X", then Enter.
std::vector<int> Then(std::vector<int> keys, const std::vector<int>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// One row of the key table. The two flags stand last with a default of 0, so that rows which are
// not about them can leave them out.
struct EditCase {
  const char* what;
  std::string text;
  int cursorOffset;  // from the field's first column
  bool insert;       // the cursor shape at entry asks for insert mode
  std::vector<int> keys;
  std::string wantText;
  int wantKey;
  int wantOffset;
  int numeric = 0;
  int capitals = 0;
};

// GoogleTest prints a parameter through this operator, so a failing row is named by its
// description. It has to stay in the namespace of EditCase to be found.
std::ostream& operator<<(std::ostream& out, const EditCase& c) { return out << c.what; }

class EditFieldTest : public ::testing::Test {
 protected:
  EditFieldTest() { AttachBackend(con, backend); }

  // The -1 values show up in a failing check if the editor does not write a result back; a length
  // is never negative.
  struct Result {
    std::string text;
    int length = -1, key = -1, cursor = -1;
  };
  // Runs one edit to its end on a copy of the text, so constants such as kFull can be passed in.
  // The keys must be queued beforehand, ending with one that leaves the field, because an edit
  // that runs out of script throws ScriptUsedUp. The cursor is a screen column, not an offset.
  Result Run(const std::string& text, int cursor, int numeric = 0, int capitals = 0,
             bool keepCase = false) {
    Result r;
    r.text = text;
    r.cursor = cursor;
    if (keepCase) {
      EditFieldKeepingCase(con, r.text, r.length, r.key, numeric, capitals, kExit, kEdit, kRow,
                           kColumn, r.cursor);
    } else {
      EditField(con, r.text, r.length, r.key, numeric, capitals, kExit, kEdit, kRow, kColumn,
                r.cursor);
    }
    return r;
  }
  void Press(const std::vector<int>& keys) {
    for (int key : keys) backend.Press(key);
  }

  Console con;
  MemoryBackend backend;
};

// These strings must stay above kCases: objects of one source file are initialised in the order
// they are written, and the table copies them. Their ten characters also set the width of the
// field, since EditField is given no width.
const std::string kFull = "abcdefghij";      // ten characters, the field full
const std::string kShort = "abcdef    ";     // six characters in ten
const std::string kBlank = "          ";

// Offsets count from 0, so 9 is the last column of a ten-character field. Backspace at offset 3 of
// "abcdef" takes out the "c" at offset 2 and leaves the cursor there. End on "ab  c" goes to
// offset 5, just past the "c", but on a full field it is held at 9. A cursor passed in at offset
// 40 is first brought to 9, so one Left ends at 8. Rows end with a leaving key, often Enter; the
// first row needs none, as typing in the last column leaves by itself.
const EditCase kCases[] = {
    {"typing in the last column writes and leaves with the character", kFull, 9, false,
     Keys("z"), "abcdefghiz", 'z', 9},
    {"typing moves the cursor right", kBlank, 0, false, Then(Keys("ab"), {kKeyEnter}),
     "ab        ", kKeyEnter, 2},
    {"Backspace on the first column leaves with 8, nothing changed", kFull, 0, false,
     {kKeyBackspace}, kFull, kKeyBackspace, 0},
    {"Backspace elsewhere deletes left of the cursor", kShort, 3, false,
     {kKeyBackspace, kKeyEnter}, "abdef     ", kKeyEnter, 2},
    {"Left on the first column leaves with -75", kFull, 0, false, {kKeyLeft}, kFull, kKeyLeft,
     0},
    {"Right on the last column leaves with -77", kFull, 9, false, {kKeyRight}, kFull,
     kKeyRight, 9},
    {"Left and Right move inside the field", kShort, 4, false,
     {kKeyLeft, kKeyLeft, kKeyRight, kKeyTab}, kShort, kKeyTab, 3},
    {"Del shifts the rest left and the cursor stays", kShort, 2, false, {kKeyDel, kKeyEnter},
     "abdef     ", kKeyEnter, 2},
    {"Del on the last column blanks it", kFull, 9, false, {kKeyDel, kKeyEnter}, "abcdefghi ",
     kKeyEnter, 9},
    {"insert mode on a full field pushes the last character out", kFull, 0, true,
     Then(Keys("X"), {kKeyEnter}), "Xabcdefghi", kKeyEnter, 1},
    {"Ins toggles overwrite into insert", kShort, 0, false,
     Then({kKeyIns}, Then(Keys("X"), {kKeyEnter})), "Xabcdef   ", kKeyEnter, 1},
    {"Ins toggles insert into overwrite", kShort, 0, true,
     Then({kKeyIns}, Then(Keys("X"), {kKeyEnter})), "Xbcdef    ", kKeyEnter, 1},
    {"Home goes to the first column", kShort, 5, false, {kKeyHome, kKeyEsc}, kShort, kKeyEsc,
     0},
    {"End goes after the last character", "ab  c     ", 0, false, {kKeyEnd, kKeyEnter},
     "ab  c     ", kKeyEnter, 5},
    {"End on a full field stays on the last column", kFull, 0, false, {kKeyEnd, kKeyEnter},
     kFull, kKeyEnter, 9},
    {"End on a blank field goes to the first column", kBlank, 6, false, {kKeyEnd, kKeyEnter},
     kBlank, kKeyEnter, 0},
    {"Alt-C blanks the field and goes to the first column", kShort, 4, false,
     {kKeyAltC, kKeyEnter}, kBlank, kKeyEnter, 0},
    {"Alt-R brings back the text passed in, the cursor stays", kShort, 0, false,
     Then(Keys("xyz"), {kKeyAltR, kKeyEnter}), kShort, kKeyEnter, 3},
    {"numeric: letters other than E and e are ignored", kBlank, 0, false,
     Then(Keys("x-1.5qE3"), {kKeyEnter}), "-1.5E3    ", kKeyEnter, 6, 1},
    {"numeric flag 2 counts as not set", kBlank, 0, false, Then(Keys("xy"), {kKeyEnter}),
     "xy        ", kKeyEnter, 2, 2},
    {"capitals: small letters typed become capitals", kBlank, 0, false,
     Then(Keys("ab1"), {kKeyEnter}), "AB1       ", kKeyEnter, 3, 0, 1},
    {"capitals: the text passed in is given back in capitals", "the end   ", 0, false,
     {kKeyEnter}, "THE END   ", kKeyEnter, 0, 0, 1},
    {"capitals flag -1 counts as not set", kBlank, 0, false, Then(Keys("ab"), {kKeyEnter}),
     "ab        ", kKeyEnter, 2, 0, -1},
    {"a cursor left of the field starts on its first column", kShort, -5, false,
     Then(Keys("X"), {kKeyEnter}), "Xbcdef    ", kKeyEnter, 1},
    {"a cursor right of the field starts on its last column", kShort, 40, false,
     {kKeyLeft, kKeyEnter}, kShort, kKeyEnter, 8},
};

// The base is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EditFieldCases : public EditFieldTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditFieldCases, Keys) {
  const EditCase& c = GetParam();
  // The editor takes its starting mode from the cursor shape it finds, so the shape has to be set
  // before the run: 0-7 asks for insert, 6-7 for overwrite.
  SetCursorShape(con, c.insert ? 0 : 6, 7);
  Press(c.keys);
  Result r = Run(c.text, kColumn + c.cursorOffset, c.numeric, c.capitals);
  EXPECT_EQ(r.text, c.wantText);
  EXPECT_EQ(r.key, c.wantKey);
  EXPECT_EQ(r.cursor, kColumn + c.wantOffset);
  // A key left over would mean that the field was left too early, even if text and cursor happen
  // to match.
  EXPECT_FALSE(backend.ScriptLeft());
}

INSTANTIATE_TEST_SUITE_P(Table, EditFieldCases, ::testing::ValuesIn(kCases));

TEST_F(EditFieldTest, EveryOtherKeyLeavesWithItsCodeAndChangesNothing) {
  // The casts give the braced list a single element type, which the loop needs to deduce it. Codes
  // 1 and 31 are control characters below the blank, which must leave the field and not be typed
  // into it.
  for (int key : {int(kKeyEnter), int(kKeyTab), int(kKeyEsc), int(kKeyCtrlEnter), 1, 31,
                  int(kKeyUp), int(kKeyDown), int(kKeyPgUp), int(kKeyPgDn), int(kKeyF1),
                  int(kKeyF10), int(kKeyShiftTab), int(kKeyAltX), int(kKeyCtrlHome)}) {
    Press({key});
    // The cursor starts inside the text, so a wrong move to either side or a changed character
    // would show.
    Result r = Run(kShort, kColumn + 2);
    EXPECT_EQ(r.key, key);
    EXPECT_EQ(r.text, kShort) << key;
    EXPECT_EQ(r.cursor, kColumn + 2) << key;
  }
}

TEST_F(EditFieldTest, LengthCountsToTheLastCharacterThatIsNotBlank) {
  // Blanks between characters count: "ab  c" has length 5. Zero characters at the end count as
  // blanks, so "ab" with two zeros has length 2; its size is given as 4 because a plain C string
  // would stop at the first zero.
  for (const auto& [text, length] : std::vector<std::pair<std::string, int>>{
           {"ab  c     ", 5}, {kBlank, 0}, {kFull, 10}, {std::string("ab\0\0", 4), 2}}) {
    Press({kKeyEnter});
    Result r = Run(text, kColumn);
    EXPECT_EQ(r.length, length) << text;
    EXPECT_EQ(r.text, text);  // trailing blanks kept
  }
}

TEST_F(EditFieldTest, AnEmptyTextReturnsAtOnceWritingNothing) {
  const std::vector<Cell> before = con.cells;
  // This key is bait: it must still be in the script after the call.
  Press({'x'});
  Result r = Run("", kColumn);
  EXPECT_EQ(r.key, kNoKey);
  EXPECT_EQ(r.length, 0);
  EXPECT_TRUE(backend.ScriptLeft());  // no key was read
  // Nothing has been drawn on this console, so the field's first cell should still have the same
  // attribute as the top left cell.
  EXPECT_EQ(con.cells[(kRow - 1) * kScreenColumns + kColumn - 1].attr, before[0].attr);
}

TEST_F(EditFieldTest, ShowsTheFieldInTheEditAttributeAndLeavesItInTheExitAttribute) {
  // The markers stand directly on both sides of the field and show any writing past its ends.
  PrintAt(con, "<", kRow, kColumn - 1, Attr(7, 0));
  PrintAt(con, ">", kRow, kColumn + 10, Attr(7, 0));
  Press(Keys("xy"));
  // The script runs out while the field waits for its next key.
  std::string text = "ab        ";
  int length = 0, key = 0, cursor = kColumn;
  // The exception ends the edit before the field is redrawn for leaving, which freezes the screen
  // as it looks during editing. The capitals flag is 1 here, so the typed "xy" shows as "XY".
  EXPECT_THROW(EditField(con, text, length, key, 0, 1, kExit, kEdit, kRow, kColumn, cursor),
               ScriptUsedUp);
  ExpectText(con, kRow, kColumn, "XY        ", kEdit);
  ExpectText(con, kRow, kColumn - 1, "<", Attr(7, 0));
  ExpectText(con, kRow, kColumn + 10, ">", Attr(7, 0));
  EXPECT_EQ(backend.cursorRow, kRow);
  EXPECT_EQ(backend.cursorColumn, kColumn + 2);

  // The second edit is left in the normal way, with Tab, to see the exit attribute. Text and
  // cursor are set again because the broken-off edit may have changed them.
  Press({kKeyTab});
  text = "ab        ";
  cursor = kColumn;
  EditField(con, text, length, key, 0, 0, kExit, kEdit, kRow, kColumn, cursor);
  ExpectText(con, kRow, kColumn, "ab        ", kExit);
}

TEST_F(EditFieldTest, TheModeShowsAsTheCursorShapeAndTheEntryShapeComesBack) {
  struct ShapeCase {
    bool monochrome;
    int entryStart, entryEnd;
    int wantStart, wantEnd;  // while editing
  };
  // On a colour screen a start of 0 or 3 means insert and is shown as 3-7, while 4 or 6 means
  // overwrite and is shown as 6-7. On a monochrome one, 12-13 and 6-13 stay as they are. The last
  // row shows that bit 0x20 in the start line does not change the mode: it gives the same shape as
  // a start of 0.
  for (const ShapeCase& c : std::vector<ShapeCase>{{false, 6, 7, 6, 7},
                                                   {false, 0, 7, 3, 7},
                                                   {false, 3, 7, 3, 7},
                                                   {false, 4, 7, 6, 7},
                                                   {true, 12, 13, 12, 13},
                                                   {true, 6, 13, 6, 13},
                                                   {false, 0x20 | 0, 7, 3, 7}}) {
    backend.monochrome = c.monochrome;
    SetCursorShape(con, c.entryStart, c.entryEnd);
    std::string text = kShort;
    int length = 0, key = 0, cursor = kColumn;
    // No keys are queued, so the edit stops at its first wait for a key with the editing shape
    // still set.
    EXPECT_THROW(EditField(con, text, length, key, 0, 0, kExit, kEdit, kRow, kColumn, cursor),
                 ScriptUsedUp);
    EXPECT_EQ(backend.cursorStart, c.wantStart) << c.entryStart << "-" << c.entryEnd;
    EXPECT_EQ(backend.cursorEnd, c.wantEnd) << c.entryStart << "-" << c.entryEnd;

    // The edit that threw did not get to put the entry shape back, so it is set again before the
    // second half.
    SetCursorShape(con, c.entryStart, c.entryEnd);
    // Ins changes the mode, and with it the shape, before the field is left. Restoring the entry
    // shape is therefore real work here, and in the last row bit 0x20 has to come back too.
    Press({kKeyIns, kKeyEnter});
    text = kShort;
    EditField(con, text, length, key, 0, 0, kExit, kEdit, kRow, kColumn, cursor);
    EXPECT_EQ(con.cursorStart, c.entryStart);
    EXPECT_EQ(con.cursorEnd, c.entryEnd);
  }
}

TEST_F(EditFieldTest, KeysTypedAheadAreAllKept) {
  // "Hello" leaves the cursor at offset 5, Left puts it on the "o", and Del removes that letter,
  // which gives "Hell".
  backend.TypeAhead(Then(Keys("Hello"), {kKeyLeft, kKeyDel, kKeyEnter}));
  Result r = Run(kBlank, kColumn);
  EXPECT_EQ(r.text, "Hell      ");
  EXPECT_EQ(r.key, kKeyEnter);
}

TEST_F(EditFieldTest, KeepingCaseLeavesStoredSmallLettersUnlessRetyped) {
  // The text given back and the text on the screen are checked apart, because in this form they
  // differ: the screen shows capitals while stored small letters are kept.
  struct CaseCase {
    std::string text;
    std::vector<int> keys;
    std::string want;
    std::string shown;
  };
  // Only typed letters become capitals in the result: Right and then "x" turn "the" into "tXe".
  // Letters that merely shift, through Del or an insert, keep their case. Alt-R after Alt-C brings
  // back the small letters as they were passed in, not the capitals shown.
  for (const CaseCase& c : std::vector<CaseCase>{
           {"the end   ", {kKeyEnter}, "the end   ", "THE END   "},
           {"the end   ", Then({kKeyRight}, Then(Keys("x"), {kKeyEnter})), "tXe end   ",
            "TXE END   "},
           {"the end   ", {kKeyDel, kKeyEnter}, "he end    ", "HE END    "},
           {"the end   ", Then({kKeyIns}, Then(Keys("a "), {kKeyEnter})), "A the end ",
            "A THE END "},
           {"the end   ", {kKeyAltC, 'b', kKeyAltR, kKeyEnter}, "the end   ", "THE END   "},
       }) {
    Press(c.keys);
    Result r = Run(c.text, kColumn, 0, 1, true);
    EXPECT_EQ(r.text, c.want);
    ExpectText(con, kRow, kColumn, c.shown, kExit);
  }
  // Without the capitals flag the case-keeping form is plain EditField.
  Press(Then(Keys("x"), {kKeyEnter}));
  EXPECT_EQ(Run("the end   ", kColumn, 0, 0, true).text, "xhe end   ");
}

}  // namespace
}  // namespace taplog
