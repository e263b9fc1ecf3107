// The record form through the whole program: Add and Change from the main
// screen, the form's screen, the field loop's keys, how each field is
// stored, the tape-number suggestion, COST, the description window, and the
// browser after the record is stored.
#include "console/screen/speaker.h"
#include "screen_helpers.h"

namespace taplog::testing {
namespace {

// Only the label shows which field is active, by changing from kLabel to kActive; the value beside
// it is expected in kValue either way.
constexpr int kFrame = Attr(8, 6), kLabel = Attr(14, 6), kActive = Attr(14, 0),
              kValue = Attr(0, 7);

// For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
// is empty. For "ABC  " it gives 2, and three characters are kept.
std::string Trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Drives the form by keys and judges the result from the screen or from the table on disk. Table
// waits until the program is idle before it reads the file, so a test may call it, or Last,
// straight after the key that stores.
class Form : public ProgramTest {
 protected:
  void Keys(const std::vector<int>& keys) {
    for (int key : keys) d().Press(key);
  }
  void Tabs(int n) {
    for (int i = 0; i < n; ++i) d().Press(kKeyTab);
  }
  // Fields 1-24 of the form by the number of Tabs from TAPENO.
  void ToField(int field) { Tabs(field - 1); }
  // Drops the frame at both ends of the row but keeps the leading blank, which is why the expected
  // help texts begin with one.
  std::string HelpLine() { return Trimmed(RowText(screen(), 23).substr(1, 78)); }
  // Tells the form by its key legend, which the main screen lacks.
  bool FormOpen() { return ScreenContains(screen(), " F10-Save "); }
  std::vector<TapeRecord> Table() {
    EXPECT_TRUE(d().WaitIdle());
    return TableFileRecords("SAMPLE");
  }
  // The last record in table order, not in the browser's: the one just added, or the only one when
  // it was changed. An empty table fails the test and gives a blank record, since back() needs at
  // least one element.
  TapeRecord Last() {
    std::vector<TapeRecord> table = Table();
    EXPECT_FALSE(table.empty());
    return table.empty() ? TapeRecord{} : table.back();
  }
};

TEST_F(Form, AddOnAnEmptyCatalogueOpensTheFormWithABlankTapeNumber) {
  StartSample({});
  d().Type("a");
  ASSERT_TRUE(d().WaitIdle());
  const Console& con = screen();
  ExpectCells(con, {{1, 1, 201, kFrame},
                    {1, 80, 187, kFrame},
                    {22, 1, 204, kFrame},
                    {22, 80, 185, kFrame},
                    {25, 1, 200, kFrame}});
  ExpectTexts(con, {
      {21, 2, std::string(78, ' '), kFrame},
      {22, 17, " F10-Save ", Attr(11, 6)},
      {22, 33, " (ESC)-Stop ", Attr(11, 6)},
      {22, 51, " CtrlEnter-Backup ", Attr(11, 6)},
      {22, 27, "\xCD\xCD\xCD\xCD\xCD\xCD", kFrame},
      {3, 5, "Tape#:", kActive},
      {3, 11, std::string(10, ' '), kValue},
      {3, 24, "Title:", kLabel},
      {19, 6, "Awards:", kLabel},
      {5, 12, "(U)nknown   ", kValue},
      {5, 33, "NotRated              ", kValue},
      {5, 64, "(T)elevision", kValue},
      {7, 6, "Color", kValue},
      {7, 18, "   0.00", kValue},
      {7, 49, "English   ", kValue},
      {7, 71, "No ", kValue},
      {9, 11, "  Main", kValue},
      {3, 73, "     ", kValue},
      {23, 2, " Tape Number:", Attr(2, 6)},
      {23, 15, " How do you identify your Tapes? Letters? Numbers? or maybe both?", Attr(10, 6)},
  });
  ExpectAttr(con, 23, 2, Attr(2, 6), 13);
  ExpectAttr(con, 23, 15, Attr(10, 6), 65);
  EXPECT_TRUE(d().backend().cursorVisible);
  ExpectCursor(con, 3, 11);
}

TEST_F(Form, TheSuggestedTapeNumberFollowsTheHighest) {
  struct Case {
    std::vector<std::string> tapes;
    std::string suggested;
  } cases[] = {
      {{"12", "5"}, "        13"},
      {{"999", "7"}, "      1000"},  // a carry into the leading blank
      {{"A0099"}, "     A0100"},
  };
  for (const Case& c : cases) {
    TempDir folder;
    std::vector<TapeRecord> records;
    for (const std::string& tape : c.tapes) records.push_back(Record(tape, "T").Filled("C", "1"));
    StartSample(records);
    d().Type("a");
    ExpectText(screen(), 3, 11, c.suggested, kValue);
    d().Press(kKeyEsc).Type("q");
    EXPECT_EQ(d().WaitEnd(), 0);
  }
}

TEST_F(Form, EachFieldIsStoredByItsRule) {
  StartSample({});
  d().Type("a");
  d().Type("12").Press(kKeyTab);                      // TAPENO
  d().Type("  my Title  ").Press(kKeyTab);            // TITLE, as edited
  Tabs(5);                                            // STARS .. BW
  d().Type("12.5").Press(kKeyTab);                    // COST
  d().Type("  85").Press(kKeyTab);                    // CIRCA, as edited
  Tabs(2);                                            // LANGUAGE, SUBTITLES
  d().Press(kKeyAltC).Type("Main").Press(kKeyTab);    // CABINET
  d().Type("3").Press(kKeyTab);                       // SHELF
  d().Type("  Bob").Press(kKeyTab);                   // LOANTO
  Tabs(2);                                            // LOANDATE, TIMELEN
  d().Press(kKeyTab);                                 // SPEED
  d().Type(" 10").Press(kKeyF10);                     // START
  const TapeRecord r = Last();
  EXPECT_EQ(r.Get(FieldId::TAPENO), "        12");
  EXPECT_EQ(r.Get(FieldId::TITLE), "MY TITLE" + std::string(27, ' '));  // trimmed when stored
  EXPECT_EQ(r.Get(FieldId::STARS), "A");
  EXPECT_EQ(r.Get(FieldId::CATEGORY), "U");
  EXPECT_EQ(r.Get(FieldId::COST), "  12.50");
  EXPECT_EQ(r.Get(FieldId::CIRCA), "  85 ");
  EXPECT_EQ(r.Get(FieldId::LANGUAGE), "English   ");
  EXPECT_EQ(r.Get(FieldId::CABINET), "  Main");
  EXPECT_EQ(r.Get(FieldId::SHELF), "     3");
  EXPECT_EQ(r.Get(FieldId::LOANTO), "Bob" + std::string(17, ' '));
  EXPECT_EQ(r.Get(FieldId::SPEED), "E");
  EXPECT_EQ(r.Get(FieldId::START), "10   ");
  EXPECT_EQ(r.Get(FieldId::SUBTITLES), "N");
  EXPECT_EQ(r.Get(FieldId::BW), "N");
  EXPECT_FALSE(r.Deleted());
  EXPECT_FALSE(FormOpen());
  EXPECT_EQ(TitleUnderBar(), "MY TITLE");
}

TEST_F(Form, F10OnAnyFieldStoresThatFieldFirst) {
  StartSample({});
  d().Type("a").Type("7").Press(kKeyF10);
  EXPECT_EQ(Last().Get(FieldId::TAPENO), "         7");
  d().Type("a").Press(kKeyTab).Type("abc").Press(kKeyF10);
  EXPECT_EQ(Trimmed(Last().Get(FieldId::TITLE)), "ABC");
  d().Type("a");
  ToField(20);
  d().Type("Some words");
  d().Press(kKeyF10);
  EXPECT_EQ(Trimmed(Last().Get(FieldId::DESC1)), "Some words");
  d().Type("a");
  ToField(3);
  d().Press(kKeyF10);  // F10 in the stars picker stores the stars shown
  EXPECT_EQ(Last().Get(FieldId::STARS), "A");
}

TEST_F(Form, EscAbandonsEverythingAndWritesNothing) {
  StartSample(NumberedRecords(2));
  const std::vector<Cell> main = screen().cells;
  const std::string table = ReadWholeFile("SAMPLE.DBF");
  // A spread from the first field to the last, with text fields, a picker, the cost and the
  // windows of several lines among them, since Esc has to leave from each kind.
  for (int field : {1, 4, 7, 8, 20, 24}) {
    d().Type("a");
    ToField(field);
    d().Type("x").Press(kKeyEsc);
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_TRUE(SameCells(screen().cells, main)) << field << "\n" << ScreenText(screen());
    // The whole file is compared, so even a change in the header or a record added and then
    // deleted would show.
    EXPECT_EQ(ReadWholeFile("SAMPLE.DBF"), table) << field;
  }
  // The same for Change: the title is retyped and left by Tab before Esc, and must still not reach
  // the table or the list.
  d().Type("c").Press(kKeyTab).Type("changed").Press(kKeyEsc);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(ReadWholeFile("SAMPLE.DBF"), table);
  EXPECT_EQ(TitleOnRow(1), "Title 01");
}

// Which field is active: its label is in (14, 0).
struct LoopCase {
  const char* what;
  int field;  // Tabs from TAPENO first
  std::vector<int> keys;
  const char* activeLabel;
};

TEST_F(Form, TheFieldLoopKeys) {
  // The first and the last field hold the keys that would lead out of the form. In the description
  // two Downs reach the third line; from there Enter goes on to STARRING, but another Down stays.
  const LoopCase cases[] = {
      {"Shift-Tab on TAPENO keeps TAPENO", 1, {kKeyShiftTab}, "Tape#:"},
      {"Ctrl-Enter on TAPENO keeps TAPENO", 1, {kKeyCtrlEnter}, "Tape#:"},
      {"Enter goes to the next field", 1, {kKeyEnter}, "Title:"},
      {"Shift-Tab goes back a field", 3, {kKeyShiftTab}, "Title:"},
      {"Ctrl-Enter goes back a field", 9, {kKeyCtrlEnter}, "Cost:"},
      {"Up, Down, PgUp and F1 keep a text field", 2,
       {kKeyUp, kKeyDown, kKeyPgUp, kKeyF1, kKeyBackspace, kKeyLeft}, "Title:"},
      {"Tab on the awards keeps the awards", 24, {kKeyTab}, "Awards:"},
      {"Enter on the awards keeps the awards", 24, {kKeyEnter, kKeyEnter, kKeyDown}, "Awards:"},
      {"Enter on the description's last line goes to STARRING", 20,
       {kKeyDown, kKeyDown, kKeyEnter}, "Starring:"},
      {"Down on the description's last line keeps it", 20,
       {kKeyDown, kKeyDown, kKeyDown}, "Description:"},
      {"Up on the description's first line reopens it", 20, {kKeyUp}, "Description:"},
      {"a picker's Enter goes on", 4, {kKeyEnter}, "Rating:"},
      {"a code letter goes on", 4, {'h'}, "Rating:"},
  };
  StartSample({});
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case opens a new form and ends with Esc, so it starts on TAPENO and the catalogue
    // stays empty.
    d().Type("a");
    ToField(c.field);
    Keys(c.keys);
    ASSERT_TRUE(d().WaitIdle());
    int row = 0, column = 0;
    ASSERT_TRUE(FindText(screen(), c.activeLabel, row, column));
    // The whole label has to be in the active colours; finding its text alone proves nothing, as
    // all labels are on the screen.
    ExpectAttr(screen(), row, column, kActive, int(std::string(c.activeLabel).size()));
    d().Press(kKeyEsc);
  }
}

TEST_F(Form, TheHelpLineFollowsTheField) {
  StartSample({});
  d().Type("a");
  ToField(8);
  EXPECT_EQ(HelpLine(), " Cost: What was the cost of this recording?");
  // ToField counts Tabs from where the form stands, not from TAPENO: 11 Tabs from field 8 lead to
  // field 19.
  ToField(12);  // ENDFOOT (field 19): the blank help line
  EXPECT_EQ(HelpLine(), "");
  d().Press(kKeyTab);
  EXPECT_EQ(HelpLine(), " Description: Describe the contents of this recording.");
  // The blank help line must not leave its colour behind when the next field writes its name.
  ExpectAttr(screen(), 23, 2, Attr(2, 6), 13);
}

TEST_F(Form, AnEmptyCostIsStoredAsZeroAndShowsBlankNextTime) {
  StartSample({});
  d().Type("a");
  ToField(8);
  ExpectText(screen(), 7, 18, "       ", kValue);  // 0.00 is edited as blanks
  d().Press(kKeyTab);
  ExpectText(screen(), 7, 18, "   0.00", kValue);
  d().Press(kKeyShiftTab);
  ExpectText(screen(), 7, 18, "       ", kValue);
  d().Type("-3").Press(kKeyF10);
  EXPECT_EQ(Last().Get(FieldId::COST), "  -3.00");
}

// A cost too large for "####.##" keeps the field, and the help line says
// why until the field is left.
TEST_F(Form, ACostTooLargeForThePictureIsRefusedUntilItFitsAndTheHelpLineSaysWhy) {
  StartSample({});
  d().Type("a");
  ToField(8);
  d().Type("123456").Press(kKeyTab);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(HelpLine(), " Cost: at most 9999.99");
  ExpectText(screen(), 23, 2, " Cost:", Attr(2, 6));
  ExpectText(screen(), 23, 8, " at most 9999.99" + std::string(56, ' '), Attr(10, 6));
  ASSERT_FALSE(d().backend().sounds.empty());
  EXPECT_EQ(d().backend().sounds.back().tune, kAlertTune);
  ExpectText(screen(), 7, 18, "123456 ", kValue);  // the typing is still there
  ExpectText(screen(), 7, 13, "Cost:", kActive);
  d().Press(kKeyF10);  // F10 is refused as well
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(FormOpen());
  EXPECT_EQ(HelpLine(), " Cost: at most 9999.99");
  d().Press(kKeyAltC).Type("99.5").Press(kKeyShiftTab);  // to BW, which leaves the help line
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(HelpLine(), " Cost: What was the cost of this recording?");
  d().Press(kKeyEnter).Press(kKeyTab);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(HelpLine(), " Circa: About when was this recording made? What year? What season?");
  d().Press(kKeyF10);
  EXPECT_EQ(Last().Get(FieldId::COST), "  99.50");
}

TEST_F(Form, ADescriptionTypedOnThreeLinesIsStoredAndViewedAsTyped) {
  StartSample({});
  d().Type("a").Type("1").Press(kKeyTab).Type("a film");
  Tabs(18);  // to the description
  d().Type("Line one").Press(kKeyEnter).Type("Line two").Press(kKeyEnter).Type("Line three");
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 13, 16, "Line one" + std::string(52, ' '), kValue);
  ExpectText(screen(), 15, 16, "Line three", kValue);
  ExpectCursor(screen(), 15, 26);
  d().Press(kKeyF10);
  const TapeRecord r = Last();
  EXPECT_EQ(Trimmed(r.Get(FieldId::DESC1)), "Line one");
  EXPECT_EQ(Trimmed(r.Get(FieldId::DESC2)), "Line two");
  EXPECT_EQ(Trimmed(r.Get(FieldId::DESC3)), "Line three");
  d().Press(kKeyEnter);
  ExpectText(screen(), 14, 16, "Line two", kValue);
  ExpectText(screen(), 3, 30, "A FILM", kValue);
}

// The description and awards windows keep their cursor while the form is
// on one record; on another record (Add, or Change of another one) typing
// starts at line 1, column 1, the insert mode kept.
TEST_F(Form, TheTextWindowsStartAtTheTopOnAnotherRecordAndKeepTheirPlaceOnTheSame) {
  StartSample(NumberedRecords(2));
  d().Type("a").Press(kKeyTab).Type("z1");  // titled to sort after the others
  Tabs(18);
  d().Type("First words").Press(kKeyEnter).Type("and more");
  d().Press(kKeyIns);  // overwrite mode, which carries over
  d().Press(kKeyTab);  // to STARRING, and back: the same place
  d().Press(kKeyShiftTab);
  ASSERT_TRUE(d().WaitIdle());
  ExpectCursor(screen(), 14, 24);
  ToField(5);  // the awards, left on line 2
  d().Type("An award").Press(kKeyDown).Type("x");
  d().Press(kKeyF10);
  ASSERT_TRUE(d().WaitIdle());

  d().Type("a").Press(kKeyTab).Type("z2");  // a new record
  Tabs(18);
  ASSERT_TRUE(d().WaitIdle());
  ExpectCursor(screen(), 13, 16);
  EXPECT_EQ(d().backend().cursorStart, 6) << "overwrite mode is kept";
  d().Type("New");
  ToField(5);
  ASSERT_TRUE(d().WaitIdle());
  ExpectCursor(screen(), 19, 13);
  d().Type("Prize").Press(kKeyF10);
  TapeRecord r = Last();
  EXPECT_EQ(Trimmed(r.Get(FieldId::DESC1)), "New");
  EXPECT_EQ(Trimmed(r.Get(FieldId::DESC2)), "");
  EXPECT_EQ(Trimmed(r.Get(FieldId::AWARDS1)), "Prize");

  // Change: the first record's description, the cursor moved to its end;
  // the same record again keeps the place, another record starts at the top.
  d().Press(kKeyCtrlHome).Type("c");
  ToField(20);
  d().Press(kKeyEnd).Press(kKeyEsc);
  d().Type("c");
  ToField(20);
  ASSERT_TRUE(d().WaitIdle());
  ExpectCursor(screen(), 13, 16 + int(std::string("First line of the description").size()));
  d().Press(kKeyEsc).Press(kKeyDown).Type("c");
  ToField(20);
  ASSERT_TRUE(d().WaitIdle());
  ExpectCursor(screen(), 13, 16);
}

TEST_F(Form, AwardsTypedPastTheMarginGoOnOnTheSecondLine) {
  StartSample({});
  d().Type("a");
  ToField(24);
  const std::string typed =
      "Academy Award for Best Picture, Best Director and Best Adapted Screenplay";
  d().Type(typed).Press(kKeyF10);
  const TapeRecord r = Last();
  EXPECT_EQ(Trimmed(r.Get(FieldId::AWARDS1)) + " " + Trimmed(r.Get(FieldId::AWARDS2)), typed);
  EXPECT_LE(Trimmed(r.Get(FieldId::AWARDS1)).size(), 62u);
}

// A long paste into the awards: once both lines are full every key is
// refused with the bell, but the bells do not hold up the keyboard, so the
// F10 or Esc after the paste closes the form at once (no clock ticks go by).
TEST_F(Form, F10OrEscAfterALongRefusedPasteIntoTheAwardsIsHonouredAtOnce) {
  StartSample({});
  for (int closing : {kKeyF10, kKeyEsc}) {
    SCOPED_TRACE(closing);
    d().Type("a");
    ToField(24);
    ASSERT_TRUE(d().WaitIdle());
    const int64_t before = d().backend().tick;
    const size_t bells = d().backend().sounds.size();
    std::vector<int> paste;
    for (int i = 0; i < 10000; ++i) paste.push_back(i % 7 == 6 ? ' ' : 'a' + i % 26);
    paste.push_back(closing);
    d().TypeAhead(paste);
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_FALSE(FormOpen());
    EXPECT_LE(d().backend().tick - before, 18) << "more than a second of waiting";
    EXPECT_GE(d().backend().sounds.size() - bells, 1u);  // the refusals were heard
    EXPECT_LE(d().backend().sounds.size() - bells, 2u);
    d().backend().tick += 18;  // the bell is over
  }
  const std::vector<TapeRecord> table = Table();
  ASSERT_EQ(table.size(), 1u);  // the one closed with F10
  EXPECT_EQ(Trimmed(table[0].Get(FieldId::AWARDS1)).substr(0, 6), "abcdef");
  EXPECT_FALSE(Trimmed(table[0].Get(FieldId::AWARDS2)).empty());
}

TEST_F(Form, SmallLettersAlreadyStoredStayUnlessRetyped) {
  TapeRecord record = Record("x12", "the end").Filled("C", "1");
  StartSample({record});
  d().Type("c");
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 3, 11, "       X12", kValue);  // shown in capitals
  d().Press(kKeyTab);
  ExpectText(screen(), 3, 30, "THE END", kValue);
  d().Press(kKeyF10);
  EXPECT_EQ(Trimmed(Last().Get(FieldId::TITLE)), "the end");
  EXPECT_EQ(Last().Get(FieldId::TAPENO), "       x12");
  d().Type("c").Press(kKeyTab).Press(kKeyRight).Type("x").Press(kKeyF10);
  EXPECT_EQ(Trimmed(Last().Get(FieldId::TITLE)), "tXe end");
}

TEST_F(Form, AChangeReSortsTheListAndTheBarStaysOnTheRecord) {
  StartSample(NumberedRecords(3));
  // Title 01 becomes ZED and moves from the first place to the third; the bar follows it to row 3.
  d().Type("c").Press(kKeyTab).Press(kKeyAltC).Type("zed").Press(kKeyF10);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "Title 02");
  EXPECT_EQ(TitleOnRow(2), "Title 03");
  EXPECT_EQ(TitleOnRow(3), "ZED");
  EXPECT_EQ(BarRow(), 3);
  // B sorts before Title 02, so the new record takes row 1 and the bar moves up to it.
  d().Type("a").Press(kKeyTab).Type("b").Press(kKeyF10);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(1), "B");
  EXPECT_EQ(BarRow(), 1);  // on the record just added
}

TEST_F(Form, AChangedAnchorRefillsFromTheEntryNowInItsPlace) {
  // More records than the 20 rows of a page, so a changed record can leave the page altogether.
  StartSample(NumberedRecords(25));
  // Row 1 holds the anchor; its title moves it to the end of the order.
  d().Type("c").Press(kKeyTab).Press(kKeyAltC).Type("zz").Press(kKeyF10);
  ASSERT_TRUE(d().WaitIdle());
  // ZZ is now the 25th entry, beyond the page. The page starts with Title 02, which took its
  // place, and reaches Title 21; the bar stays on row 1 instead of following the record.
  EXPECT_EQ(TitleOnRow(1), "Title 02");
  EXPECT_EQ(TitleOnRow(20), "Title 21");
  EXPECT_EQ(BarRow(), 1);
  // A change that keeps the record on the page keeps the bar on it.
  d().Press(kKeyDown).Press(kKeyDown).Type("c").Press(kKeyTab).Press(kKeyEnd).Type("b")
      .Press(kKeyF10);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(TitleOnRow(3), "Title 04B");  // the stored small letters stay
  EXPECT_EQ(BarRow(), 3);
}

TEST_F(Form, AChangeOfFieldsOutsideTheKeysRewritesOnlyTheRecord) {
  // Cabinet and shelf right-justified, as the form stores them.
  StartSample({Record("1", "One").Filled("   CAB", "    S1"),
               Record("2", "Two").Filled("   CAB", "    S1")});
  const std::string index1 = ReadWholeFile("SAMPLE1.NDX"), index2 = ReadWholeFile("SAMPLE2.NDX"),
                    index3 = ReadWholeFile("SAMPLE3.NDX");
  d().Type("c");
  ToField(14);
  d().Type("Ann").Press(kKeyF10);
  std::vector<TapeRecord> table = Table();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(Trimmed(table[0].Get(FieldId::LOANTO)), "Ann");
  EXPECT_EQ(ReadWholeFile("SAMPLE1.NDX"), index1);
  EXPECT_EQ(ReadWholeFile("SAMPLE2.NDX"), index2);
  EXPECT_EQ(ReadWholeFile("SAMPLE3.NDX"), index3);
}

TEST_F(Form, ARenameInTheCategoryPickerIsSavedAtOnce) {
  StartSample({});
  d().Type("a");
  ToField(4);
  d().Press(kKeyF4).Press(kKeyAltC).Type("Neutral").Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  // Read while the form is still open: the new name must be on disk without waiting for the record
  // to be stored.
  const std::string file = ReadWholeFile("SAMPLE.CFG");
  // The line ends on both sides make sure that a whole line matches. The code letter U stays, only
  // the name behind it changes.
  EXPECT_NE(file.find("\r\n(U)Neutral\r\n"), std::string::npos);
  // The Enter before ended the renaming; this one takes the category from the picker.
  d().Press(kKeyEnter);
  ExpectText(screen(), 5, 12, "(U)Neutral  ", kValue);
}

TEST_F(Form, ARenameThatCannotBeSavedSaysSo) {
  StartSample({});
  // Removed while the program runs, so it started with a good configuration and only the later
  // save fails.
  std::remove("SAMPLE.CFG");
  d().Type("a");
  ToField(6);
  d().Press(kKeyF4).Press(kKeyAltC).Type("Cable").Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(ScreenContains(screen(), "Can't write SAMPLE.CFG"));
  // One Enter for the message and one for the picker.
  d().Press(kKeyEnter).Press(kKeyEnter);
  ExpectText(screen(), 5, 64, "(T)Cable    ", kValue);  // kept for the run
}

TEST_F(Form, ChangeAndEraseOnARecordThatCannotBeReadSaySoAndOpenNothing) {
  StartSample(NumberedRecords(3));
  d().Press(kKeyDown).Press(kKeyDown);
  ASSERT_TRUE(d().WaitIdle());
  ASSERT_EQ(TitleUnderBar(), "Title 03");
  // Another program cuts the table short under the running one: the last
  // record, still listed, can no longer be read.
  std::string table = ReadWholeFile("SAMPLE.DBF");
  // Keeps the first 897 bytes and two records of 553, 2003 bytes in all, so the third record is
  // cut off while the first two stay whole.
  table.resize(897 + 2 * 553);
  WriteWholeFile("SAMPLE.DBF", table);
  // Both commands need the record first, so each must stop at the message and open neither the
  // form nor the question about erasing.
  for (const char* command : {"c", "e"}) {
    SCOPED_TRACE(command);
    d().Type(command);
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_TRUE(ScreenContains(screen(), "Error Reading DataBase"));
    EXPECT_FALSE(FormOpen());
    EXPECT_FALSE(ScreenContains(screen(), "Permanently ERASE"));
    d().Press(kKeyEsc);
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_FALSE(ScreenContains(screen(), "Error Reading DataBase"));
    EXPECT_EQ(TitleUnderBar(), "Title 03");
  }
  // Neither command wrote anything back to the shortened table.
  EXPECT_EQ(ReadWholeFile("SAMPLE.DBF"), table);
}

TEST_F(Form, ChangeOnAnEmptyRowDoesNothing) {
  StartSample(NumberedRecords(1));
  // With one record, Down puts the bar on the blank row below it, where there is nothing to
  // change.
  d().Press(kKeyDown);
  ASSERT_TRUE(d().WaitIdle());
  const std::vector<Cell> before = screen().cells;
  d().Type("c");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_FALSE(FormOpen());
  EXPECT_TRUE(SameCells(screen().cells, before));
}

TEST_F(Form, KeysTypedAheadReachTheForm) {
  StartSample({});
  std::vector<int> keys = {'a', '4', '2', kKeyTab};
  for (char ch : std::string("fast typist")) keys.push_back(ch);
  keys.push_back(kKeyTab);
  keys.push_back(kKeyTab);  // through the stars
  keys.push_back('c');      // the category picker
  keys.push_back(kKeyF10);
  d().TypeAhead(keys);
  const TapeRecord r = Last();
  EXPECT_EQ(r.Get(FieldId::TAPENO), "        42");
  EXPECT_EQ(Trimmed(r.Get(FieldId::TITLE)), "FAST TYPIST");
  EXPECT_EQ(r.Get(FieldId::CATEGORY), "C");
}

}  // namespace
}  // namespace taplog::testing
