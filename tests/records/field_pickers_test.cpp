// The seven field pickers and the name editor on the in-memory console: a
// table of key cases per picker (the code stored and the key handed back),
// then where each window stands, the highlight it starts on, the rename and
// a rename whose save fails.
#include "records/field_pickers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue/tape_record.h"
#include "console/screen/colour_scheme.h"
#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "console/screen/memory_backend.h"
#include "console/screen/speaker.h"
#include "records/code_tables.h"
#include "support/screen_asserts.h"

namespace taplog {
namespace {

using Picker = std::function<int(PickerContext&, TapeRecord&)>;

// Gives each test its own console, script of keys, tables and record. The pickers run for real
// against these, so a test queues its keys first and then reads the record, the tables or the
// screen cells.
class PickerTest : public ::testing::Test {
 protected:
  PickerTest() {
    AttachBackend(con, backend);
    FillColourTable(colours, true);
    LoadBuiltInCodeTables(codes);
    // Dots in a colour of their own stand for the form behind the window, so a cell the picker
    // fails to restore shows up in a comparison with the earlier screen.
    FillArea(con, 1, 1, 25, 80, Attr(8, 6), '.');
  }
  // The whole script must be queued before the call, because the picker returns only when a key
  // closes it. If the keys run out while it still waits, the backend throws ScriptUsedUp.
  int Run(const Picker& picker, const std::vector<int>& keys) {
    for (int key : keys) backend.Press(key);
    return picker(context, record);
  }
  // Opens the picker and stops it at its first wait for a key.
  void OpenOnly(const Picker& picker) { EXPECT_THROW(picker(context, record), ScriptUsedUp); }

  Console con;
  MemoryBackend backend;
  ColourTable colours;
  CodeTables codes;
  TapeRecord record;
  int saves = 0;
  // A text put here makes the next save report a failure with that text; the save is still
  // counted.
  std::string saveFailure;
  // Declared last because it is built from the console and tables above. A rename made through it
  // shows up in codes, and the callback reads saveFailure at the time of each save, so a test can
  // set it after construction.
  PickerContext context{con, colours, codes, [this] {
                          ++saves;
                          return saveFailure;
                        }};
};

// One scripted visit to a picker. The keys must be exactly those the picker uses up, the closing
// key included, because the test also fails on keys left over.
struct PickCase {
  const char* what;
  FieldId field;
  char code;  // stored before the picker opens
  std::vector<int> keys;
  char wantCode;
  int wantKey;
};

// Lets GoogleTest name a failing case by its description instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const PickCase& c) { return out << c.what; }

// A field without a case of its own falls through to the speed picker, so a new picker needs its
// case here before rows are added for it.
Picker PickerOf(FieldId field) {
  switch (field) {
    case FieldId::STARS: return StarsPicker;
    case FieldId::CATEGORY: return CategoryPicker;
    case FieldId::RATE: return RatingPicker;
    case FieldId::ORIGIN: return OriginPicker;
    case FieldId::BW: return ColourPicker;
    case FieldId::SUBTITLES: return SubtitlesPicker;
    default: return SpeedPicker;
  }
}

// Category and origin entries follow the alphabet, so Down from 'U' gives 'V'. Ratings run G, P,
// 3, R, X, N, so Up from 'N' gives 'X'. Stars count in halves from 'A': three stars are six steps,
// 'G', and '+' takes 'C' to 'D'. BW holds 'Y' for black and white, so typing 'b' stores 'Y'. Esc
// differs by picker: the three lists leave the old code alone, while speed and stars keep what was
// last shown.
const PickCase kPicks[] = {
    {"category: Enter stores the highlighted entry", FieldId::CATEGORY, 'U', {kKeyEnter}, 'U',
     kKeyEnter},
    {"category: Down then Tab", FieldId::CATEGORY, 'U', {kKeyDown, kKeyTab}, 'V', kKeyTab},
    {"category: every closing key stores", FieldId::CATEGORY, 'C', {kKeyF10}, 'C', kKeyF10},
    {"category: a letter without a name is stored and closes with Enter", FieldId::CATEGORY, 'U',
     {'q'}, 'Q', kKeyEnter},
    {"category: Esc stores nothing", FieldId::CATEGORY, 'C', {kKeyDown, kKeyEsc}, 'C', kKeyEsc},
    {"category: unknown keys are ignored", FieldId::CATEGORY, 'C', {'1', kKeyF1, kKeyShiftTab}, 'C',
     kKeyShiftTab},
    {"category: a small letter stored starts on the default entry", FieldId::CATEGORY, 'c',
     {kKeyEnter}, 'U', kKeyEnter},
    {"category: [ stored starts on the default entry", FieldId::CATEGORY, '[', {kKeyEnter}, 'U',
     kKeyEnter},
    {"category: a blank starts on the default entry", FieldId::CATEGORY, ' ', {kKeyUp, kKeyEnter},
     'T', kKeyEnter},
    {"category: PgDn highlights entry 26", FieldId::CATEGORY, 'A', {kKeyPgDn, kKeyEnter}, 'Z',
     kKeyEnter},
    {"category: a second PgDn does nothing", FieldId::CATEGORY, 'A', {kKeyPgDn, kKeyUp, kKeyPgDn,
     kKeyEnter}, 'Y', kKeyEnter},
    {"category: PgUp from the second half highlights entry 1", FieldId::CATEGORY, 'E',
     {kKeyPgDn, kKeyPgUp, kKeyEnter}, 'A', kKeyEnter},
    {"origin: PgDn does nothing", FieldId::ORIGIN, 'T', {kKeyPgDn, kKeyEnter}, 'T', kKeyEnter},
    {"origin: a small letter stored starts on the default entry", FieldId::ORIGIN, 'h',
     {kKeyCtrlEnter}, 'T', kKeyCtrlEnter},
    {"origin: a letter typed", FieldId::ORIGIN, 'T', {'h'}, 'H', kKeyEnter},
    {"rating: Enter on the default", FieldId::RATE, ' ', {kKeyEnter}, 'N', kKeyEnter},
    {"rating: small letters are stored as capitals", FieldId::RATE, 'N', {'g'}, 'G', kKeyEnter},
    {"rating: 3 is a code", FieldId::RATE, 'N', {'3'}, '3', kKeyEnter},
    {"rating: a letter that is no rating is ignored", FieldId::RATE, 'N', {'q', kKeyUp, kKeyTab},
     'X', kKeyTab},
    {"rating: Esc stores nothing", FieldId::RATE, 'P', {kKeyDown, kKeyEsc}, 'P', kKeyEsc},
    {"rating: a small letter stored starts on Not Rated", FieldId::RATE, 'x', {kKeyUp, kKeyEnter},
     'X', kKeyEnter},
    {"speed: a blank leaves with EP", FieldId::SPEED, ' ', {kKeyTab}, 'E', kKeyTab},
    {"speed: a letter is stored and closes", FieldId::SPEED, 'E', {'s'}, 'S', kKeyEnter},
    {"speed: Esc keeps the highlighted speed", FieldId::SPEED, 'E', {kKeyDown, kKeyEsc}, 'L',
     kKeyEsc},
    {"speed: other keys store the highlight and stay", FieldId::SPEED, 'E',
     {kKeyDown, 'x', kKeyF10}, 'L', kKeyF10},
    {"speed: a code outside ELS starts on EP", FieldId::SPEED, 'Q', {kKeyEnter}, 'E', kKeyEnter},
    {"stars: a blank leaves as no stars", FieldId::STARS, ' ', {kKeyTab}, 'A', kKeyTab},
    {"stars: 3 is three stars and closes", FieldId::STARS, 'A', {'3'}, 'G', kKeyEnter},
    {"stars: + at five stars does nothing", FieldId::STARS, 'K', {'+', kKeyEnter}, 'K', kKeyEnter},
    {"stars: - at none does nothing", FieldId::STARS, 'A', {'-', kKeyEnter}, 'A', kKeyEnter},
    {"stars: Esc keeps the stars shown", FieldId::STARS, 'C', {'+', kKeyEsc}, 'D', kKeyEsc},
    {"stars: a code above K starts at none", FieldId::STARS, 'Z', {'+', kKeyEnter}, 'B', kKeyEnter},
    {"stars: 0 is none", FieldId::STARS, 'E', {'x', '0'}, 'A', kKeyEnter},
    {"colour: B is black and white", FieldId::BW, 'N', {'b'}, 'Y', kKeyEnter},
    {"colour: C is colour", FieldId::BW, 'Y', {'C'}, 'N', kKeyEnter},
    {"colour: Esc leaves it", FieldId::BW, 'Y', {'x', kKeyEsc}, 'Y', kKeyEsc},
    {"subtitles: y", FieldId::SUBTITLES, 'N', {'y'}, 'Y', kKeyEnter},
    {"subtitles: N", FieldId::SUBTITLES, 'Y', {'N'}, 'N', kKeyEnter},
    {"subtitles: Esc leaves it", FieldId::SUBTITLES, 'N', {'q', kKeyEsc}, 'N', kKeyEsc},
};

// Joins the fixture to the table, so each row runs as a test of its own with a fresh screen and
// record.
class PickerCases : public PickerTest, public ::testing::WithParamInterface<PickCase> {};

// Plays one row and checks the key handed back, the code stored, that the script is used up, and
// that the screen is as it was.
TEST_P(PickerCases, Keys) {
  const PickCase& c = GetParam();
  record.Set(c.field, std::string(1, c.code));
  // Copied after the background is drawn and before the picker opens, which makes it the picture
  // the picker has to put back.
  const std::vector<Cell> before = con.cells;
  EXPECT_EQ(Run(PickerOf(c.field), c.keys), c.wantKey);
  EXPECT_EQ(record.Code(c.field), c.wantCode);
  // Catches a picker that closes too early and leaves keys behind. One that closes too late has
  // already thrown ScriptUsedUp in Run.
  EXPECT_FALSE(backend.ScriptLeft());
  // The window and its shadow are gone without a trace.
  for (size_t i = 0; i < before.size(); ++i) {
    // ASSERT stops at the first cell that differs; a window left standing would otherwise report a
    // failure for each of its cells.
    ASSERT_EQ(con.cells[i].ch, before[i].ch) << i;
    ASSERT_EQ(con.cells[i].attr, before[i].attr) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PickerCases, ::testing::ValuesIn(kPicks));

// The lists have two columns of 13 entries, starting on row 7. 'U' is entry 21, the eighth in the
// second column, so it stands on row 14; 'T' is one entry earlier, on row 13.
TEST_F(PickerTest, ANewRecordOpensTheListsOnUnknownTelevisionAndNotRated) {
  record.Set(FieldId::CATEGORY, "U");
  record.Set(FieldId::ORIGIN, "T");
  record.Set(FieldId::RATE, "N");
  const int normal = Attr(15, 0), lit = Attr(0, 7);

  // The exception leaves the picker at its first wait with the window still drawn, so the cells
  // can be read afterwards.
  OpenOnly(CategoryPicker);
  // 218 and 217 are the top left and bottom right corners of a single-line box in the PC character
  // set, so these two cells fix the window's place and size. The shadow lies one row lower and two
  // columns further right: it ends in column 36 where the box ends in 34.
  ExpectCell(con, 6, 2, 218, Attr(2, 0));
  ExpectCell(con, 20, 34, 217, Attr(2, 0));
  ExpectText(con, 20, 26, "F4 Edit", Attr(14, 0));
  ExpectText(con, 7, 3, "(A)dventure    ", normal);
  ExpectText(con, 19, 3, "(M)            ", normal);
  ExpectText(con, 7, 19, "(N)            ", normal);
  ExpectText(con, 14, 19, "(U)nknown      ", lit);
  ExpectAttr(con, 21, 4, Attr(8, 0), 33);  // the shadow
  ExpectAttr(con, 7, 36, Attr(8, 0), 1);

  OpenOnly(OriginPicker);
  ExpectText(con, 20, 70, "F4 Edit", Attr(14, 0));
  ExpectText(con, 13, 63, "(T)elevision   ", lit);
  ExpectText(con, 14, 47, "(H)omeCamera   ", normal);

  ClearScreen(con);  // the boxes above stay drawn; a box over them keeps its own corners
  OpenOnly(RatingPicker);
  // Between the borders in columns 33 and 53 there are 19 columns, the width of a rating text, and
  // rows 7 to 12 hold the six ratings.
  ExpectCell(con, 6, 33, 218, Attr(2, 0));
  ExpectCell(con, 13, 53, 217, Attr(2, 0));
  ExpectText(con, 7, 34, "(G)eneral          ", normal);
  ExpectText(con, 12, 34, "(N)ot Rated        ", lit);
}

TEST_F(PickerTest, TheSmallPickersShowTheirTexts) {
  record.Set(FieldId::STARS, "D");
  OpenOnly(StarsPicker);
  ExpectText(con, 6, 63, " (+) (-) or # ", Attr(14, 0));
  ExpectText(con, 5, 63, "Stars:", Attr(15, 0));
  // 'D' is three halves: one star and the half sign, which is character 171, AB in hexadecimal.
  ExpectText(con, 5, 71, "   *\xAB", Attr(11, 0));

  record.Set(FieldId::BW, "Y");
  OpenOnly(ColourPicker);
  ExpectText(con, 9, 4, "(C)olor:", Attr(7, 0));
  // With 'Y' stored, the black and white line is the lit one and its answer is in capitals; the
  // colour line is dimmer and says "no".
  ExpectText(con, 10, 4, "(B)& W :", Attr(14, 0));
  ExpectText(con, 9, 13, "no ", Attr(7, 0));
  ExpectText(con, 10, 13, "YES", Attr(15, 0));

  record.Set(FieldId::SUBTITLES, "Y");
  OpenOnly(SubtitlesPicker);
  ExpectText(con, 9, 55, "Subtitles? (Y/N): ", Attr(15, 0));
  ExpectText(con, 9, 73, "Yes", Attr(14, 0));

  record.Set(FieldId::SPEED, "S");
  OpenOnly(SpeedPicker);
  ExpectText(con, 13, 20, "EP ", Attr(15, 0));
  ExpectText(con, 15, 20, "SLP", Attr(0, 7));
}

// The code stored is the letter of the entry chosen, whatever its name holds.
TEST_F(PickerTest, ThePickerStoresTheEntrysLetterNotACharacterOfItsName) {
  // Entry 5 belongs to 'E'. The blank name and the "xy" name below have no letter in their second
  // position, so a picker reading the code out of the name would store a blank or 'y' instead.
  codes.categoryNames[5] = std::string(15, ' ');     // a blank line in the file
  codes.originNames[5] = "xy" + std::string(13, ' ');
  record.Set(FieldId::CATEGORY, "E");
  EXPECT_EQ(Run(CategoryPicker, {kKeyEnter}), kKeyEnter);
  EXPECT_EQ(record.Code(FieldId::CATEGORY), 'E');
  record.Set(FieldId::ORIGIN, "E");
  Run(OriginPicker, {kKeyTab});
  EXPECT_EQ(record.Code(FieldId::ORIGIN), 'E');
}

TEST_F(PickerTest, F4RenamesTheHighlightedEntryAndSavesAtOnce) {
  record.Set(FieldId::CATEGORY, "U");
  // F4 opens the editor on the highlighted entry and Alt+C empties its field. The first Enter
  // closes the editor and saves; the second closes the list and stores the code.
  Run(CategoryPicker, {kKeyF4, kKeyAltC, 'N', 'e', 'u', 't', 'r', 'a', 'l', kKeyEnter,
                       kKeyEnter});
  // The editor hands back "(U)", the seven letters typed and five blanks, which keeps the name at
  // 15 characters.
  EXPECT_EQ(codes.categoryNames[21], "(U)Neutral     ");
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(record.Code(FieldId::CATEGORY), 'U');

  // The list shows the new name; Esc in the editor changes and saves nothing.
  EXPECT_THROW(Run(CategoryPicker, {kKeyF4, 'x', kKeyEsc}), ScriptUsedUp);
  // Esc closed only the editor. The list was waiting for its next key when the script ran out, so
  // it is still on the screen to be read.
  ExpectText(con, 14, 19, "(U)Neutral     ", Attr(0, 7));
  EXPECT_EQ(codes.categoryNames[21], "(U)Neutral     ");
  EXPECT_EQ(saves, 1);
}

TEST_F(PickerTest, TheNameEditorKeepsTheLetterAndAtMostTenCharacters) {
  std::string name = "(H)orror       ";
  // Fourteen letters for a field of ten: 'a' to 'j' fill it, then 'k' to 'n' each replace the
  // tenth, leaving "abcdefghi" and 'n'. Two blanks follow to make up the 15 characters.
  for (char ch : std::string("abcdefghijklmn")) backend.Press(ch);
  backend.Press(kKeyEnter);
  EXPECT_TRUE(EditName(con, colours, name));
  EXPECT_EQ(name.size(), 15u);
  EXPECT_EQ(name.substr(0, 3), "(H)");
  EXPECT_EQ(name.substr(3), "abcdefghin  ");  // the last column takes each later key

  name = "(H)orror       ";
  backend.Press(kKeyEsc);
  // False tells the caller that nothing was accepted, and the name passed in must be unchanged.
  EXPECT_FALSE(EditName(con, colours, name));
  EXPECT_EQ(name, "(H)orror       ");
}

TEST_F(PickerTest, TheNameEditorWindowShowsTheLetterBeforeTheField) {
  std::string name = "(H)orror       ";
  // No key is queued, so the editor throws at its first wait and leaves its window and cursor to
  // be checked.
  EXPECT_THROW(EditName(con, colours, name), ScriptUsedUp);
  ExpectCell(con, 9, 30, 218, Attr(2, 0));
  ExpectCell(con, 11, 45, 217, Attr(2, 0));
  ExpectText(con, 10, 31, "(H)", Attr(0, 7));
  // The letter in brackets takes columns 31 to 33 and is outside the field. Editing covers the ten
  // columns from 34 on, and the cursor starts on the first of them.
  ExpectText(con, 10, 34, "orror     ", Attr(0, 7));
  EXPECT_EQ(con.cursorRow, 10);
  EXPECT_EQ(con.cursorColumn, 34);
}

TEST_F(PickerTest, ARenameWhoseSaveFailsSaysSoAndStaysForTheRun) {
  saveFailure = "Can't write TAPLOG.CFG";
  record.Set(FieldId::ORIGIN, "T");
  // The message waits for a key; the picker then goes on with the new name.
  EXPECT_EQ(Run(OriginPicker, {kKeyF4, kKeyAltC, 'T', 'V', kKeyEnter, ' ', kKeyEnter}),
            kKeyEnter);
  // The new name stays in the table although the save failed; it is not rolled back. 'T' is entry
  // 20.
  EXPECT_EQ(codes.originNames[20], "(T)TV          ");
  EXPECT_EQ(saves, 1);
  // Must stop the test when no sound was made, because back() on an empty list is undefined.
  ASSERT_FALSE(backend.sounds.empty());
  EXPECT_EQ(backend.sounds.back().tune, kAlertTune);

  // Enter on an unchanged name saves as well, and so fails again. This time no key answers the
  // message, so it is still on the screen when the script ends.
  EXPECT_THROW(Run(OriginPicker, {kKeyF4, kKeyEnter}), ScriptUsedUp);
  EXPECT_TRUE(ScreenContains(con, "Can't write TAPLOG.CFG"));
}

}  // namespace
}  // namespace taplog
