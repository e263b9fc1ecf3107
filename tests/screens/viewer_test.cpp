// The record viewer through the whole program: opening, the screen, the
// value texts, stepping through the browser's order and closing.
#include "records/code_tables.h"
#include "screen_helpers.h"

namespace taplog::testing {
namespace {

// Both readers look only at the current screen, so a test lets the program go idle before it
// relies on them.
class Viewer : public ProgramTest {
 protected:
  // The key help on row 23 serves as the sign that the viewer is up; the tests also count on it
  // being absent once the list is back.
  bool ViewerOpen() { return ScreenContains(screen(), "to view Next/Prior"); }
  // Index 29 is screen column 30, where the 35-column title value begins. Trailing blanks are cut,
  // and an all-blank field gives an empty string because npos + 1 wraps to 0.
  std::string ShownTitle() {
    std::string text = RowText(screen(), 3).substr(29, 35);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST_F(Viewer, EnterShowsTheHighlightedRecordInFull) {
  StartSample({Record("42", "Alien")
                   .Filled("CAB7", "S3")
                   .Lent("Ripley", "01/02/86")
                   .Set(FieldId::AWARDS2, "Best effects")});
  d().Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  const Console& con = screen();
  const int frame = Attr(8, 1), label = Attr(14, 1), value = Attr(0, 7);
  // 195 and 180 are the tees where the rule on row 22 meets the sides; the other four are the
  // corners of the full 80 by 25 frame.
  ExpectCells(con, {{1, 1, 218, frame},
                    {1, 80, 191, frame},
                    {22, 1, 195, frame},
                    {22, 80, 180, frame},
                    {25, 1, 192, frame},
                    {25, 80, 217, frame}});
  ExpectTexts(con, {
      {22, 2, std::string(78, '\xC4'), frame},
      {21, 2, std::string(78, ' '), frame},
      {23, 20, "Press \x18 \x19 to view Next/Prior   <ANY-KEY> to close", Attr(15, 1)},
      {3, 5, "Tape#:", label},
      {3, 11, "        42", value},
      {3, 24, "Title:", label},
      {3, 30, "Alien" + std::string(30, ' '), value},
      {3, 73, " *** ", value},
      {5, 12, "(C)omedy    ", value},
      {5, 33, "(P)arental(G)uidance  ", value},
      {5, 64, "(P)urchased ", value},
      {7, 6, "Color", value},
      {7, 18, "  19.95", value},
      {7, 71, "No ", value},
      {9, 11, "CAB7  ", value},
      {9, 43, "Ripley" + std::string(14, ' '), value},
      {9, 65, "Date:", label},
      {9, 70, "01/02/86", value},
      {11, 24, "EP ", value},
      {13, 4, "Description:", label},
      {20, 13, "Best effects", value},
  });
  // The value field fills columns 13 to 75 whatever the length of its text, and the four cells up
  // to the right side at column 80 keep the frame colour.
  ExpectAttr(con, 20, 13, value, 63);
  ExpectAttr(con, 20, 76, frame, 4);
}

TEST_F(Viewer, PlainVAndAltVOpenItLikeEnter) {
  StartSample(NumberedRecords(3));
  // The bar goes to the second record first, so a key that opened the first record instead would
  // not match.
  d().Press(kKeyDown).Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  const std::vector<Cell> byEnter = screen().cells;
  for (int key : {int('v'), int('V'), kKeyAltV}) {
    // Esc closes the viewer left open by the pass before, and the bar is still on the same row
    // when the next key opens it.
    d().Press(kKeyEsc).Press(key);
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_TRUE(SameCells(screen().cells, byEnter)) << key << "\n" << ScreenText(screen());
  }
  d().Press(kKeyEsc).PressWithAlt('v');
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, byEnter));
}

// Left counts as a closing key too: only Up and Down step. The closing key must be used up by the
// viewer; an Enter passed on to the list would open it again and the comparison would fail.
TEST_F(Viewer, AnyKeyButTheArrowsClosesItAndRestoresTheScreen) {
  StartSample(NumberedRecords(3));
  const std::vector<Cell> main = screen().cells;
  for (int key : {int(kKeyEsc), int(kKeyF1), int(kKeyEnter), int('x'), int(kKeyLeft),
                  int(kKeyPgDn), int(kKeyF10)}) {
    d().Press(kKeyEnter);
    ASSERT_TRUE(d().WaitIdle());
    ASSERT_TRUE(ViewerOpen());
    d().Press(key);
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_TRUE(SameCells(screen().cells, main)) << key << "\n" << ScreenText(screen());
  }
}

TEST_F(Viewer, DownAndUpStepThroughTheBrowsersOrder) {
  StartSample(NumberedRecords(3));
  d().Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(ShownTitle(), "Title 01");
  d().Press(kKeyDown);
  ASSERT_TRUE(d().WaitIdle());
  ASSERT_TRUE(ViewerOpen());
  EXPECT_EQ(ShownTitle(), "Title 02");
  d().Press(kKeyDown);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(ShownTitle(), "Title 03");
  d().Press(kKeyUp);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(ShownTitle(), "Title 02");
  // From Title 02 the first Up reaches Title 01 and the second has nowhere to go, which keeps the
  // viewer open.
  d().Press(kKeyUp).Press(kKeyUp);  // the first record shows again
  ASSERT_TRUE(d().WaitIdle());
  ASSERT_TRUE(ViewerOpen());
  EXPECT_EQ(ShownTitle(), "Title 01");
  d().Press(kKeyEsc);
  // Stepping moves the bar along with the record shown, so closing leaves it on the last one
  // viewed.
  EXPECT_EQ(BarRow(), 1);
}

// With three records the Down moves the bar to row 4, which holds no record to show, so the viewer
// closes.
TEST_F(Viewer, DownOnTheLastRecordOfAShortListEndsOnTheEmptyRow) {
  StartSample(NumberedRecords(3));
  d().Press(kKeyDown).Press(kKeyDown).Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(ShownTitle(), "Title 03");
  d().Press(kKeyDown);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_FALSE(ViewerOpen());
  EXPECT_EQ(BarRow(), 4);
  EXPECT_TRUE(RowBlank(4));
  // The next key comes from the keyboard again; Enter on the empty row
  // does nothing.
  const std::vector<Cell> before = screen().cells;
  d().Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, before));
  d().Press(kKeyUp).Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(ShownTitle(), "Title 03");
}

// Twenty records fill the page, so unlike in the short list there is no empty row below for the
// bar to move to.
TEST_F(Viewer, DownOnTheLastRecordOnRowTwentyShowsItAgain) {
  StartSample(NumberedRecords(20));
  d().Press(kKeyCtrlEnd).Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(ShownTitle(), "Title 20");
  d().Press(kKeyDown);
  ASSERT_TRUE(d().WaitIdle());
  ASSERT_TRUE(ViewerOpen());
  EXPECT_EQ(ShownTitle(), "Title 20");
}

TEST_F(Viewer, SteppingScrollsThePage) {
  StartSample(NumberedRecords(22));
  d().Press(kKeyCtrlHome);
  // Nineteen Downs from row 1 put the bar on row 20, Title 20. The Down inside the viewer then
  // scrolls the page by one: Title 21 is on row 20 and Title 02 on row 1.
  for (int i = 0; i < 19; ++i) d().Press(kKeyDown);
  d().Press(kKeyEnter).Press(kKeyDown);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(ShownTitle(), "Title 21");
  d().Press(kKeyEsc);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(BarRow(), 20);
  EXPECT_EQ(TitleOnRow(1), "Title 02");
}

TEST_F(Viewer, EnterOnAnEmptyRowDoesNothing) {
  StartSample({});
  const std::vector<Cell> before = screen().cells;
  d().Press(kKeyEnter).Type("v");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_FALSE(ViewerOpen());
  EXPECT_TRUE(SameCells(screen().cells, before));
}

TEST_F(Viewer, KeysTypedAheadAreDiscarded) {
  StartSample(NumberedRecords(3));
  // All three wait together: Enter opens the viewer, which throws the two
  // Downs away.
  d().TypeAhead(std::vector<int>{kKeyEnter, kKeyDown, kKeyDown});
  ASSERT_TRUE(d().WaitIdle());
  ASSERT_TRUE(ViewerOpen());
  // Had the two Downs been kept, the viewer would have stepped to Title 03 and left the bar on row
  // 3.
  EXPECT_EQ(ShownTitle(), "Title 01");
  d().Press(kKeyEsc);
  EXPECT_EQ(BarRow(), 1);
}

TEST_F(Viewer, BlankCodesShowBlanksAndNotRated) {
  TapeRecord record = Record("5", "Blank codes").Filled("", "");
  // Filled gives these fields valid codes, as the first viewer test shows, so they are blanked
  // after it.
  for (FieldId f : {FieldId::STARS, FieldId::CATEGORY, FieldId::RATE, FieldId::ORIGIN, FieldId::BW,
                    FieldId::SUBTITLES, FieldId::SPEED})
    record.Set(f, " ");
  StartSample({record});
  d().Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  const Console& con = screen();
  const int value = Attr(0, 7);
  // A blank code does not blank every field: the rating reads NotRated, the colour field Color and
  // the subtitles No, while the others show spaces over their full width.
  ExpectTexts(con, {{3, 73, "     ", value},
                    {5, 12, std::string(12, ' '), value},
                    {5, 33, "NotRated" + std::string(14, ' '), value},
                    {5, 64, std::string(12, ' '), value},
                    {7, 6, "Color", value},
                    {7, 71, "No ", value},
                    {11, 24, "   ", value}});
}

TEST_F(Viewer, AThirteenCharacterNameLosesItsLastCharacter) {
  CodeTables tables;
  LoadBuiltInCodeTables(tables);
  // Names are indexed by the letter's place in the alphabet, C being 3 and P 16. These are the
  // codes Filled gives the record, so the replaced names are the ones shown.
  tables.categoryNames[3] = PadOrCut("(C)omedyDrama", kNameWidth);
  tables.originNames[16] = PadOrCut("(P)urchasedNew", kNameWidth);
  // StartSample would write the built-in names, so the test saves its own tables and starts the
  // program itself.
  WriteConfigurationFile("SAMPLE", true, tables);
  CreateCatalogue("SAMPLE", {Record("5", "Names").Filled("", "")});
  driver = std::make_unique<ProgramDriver>(RunTaplog);
  d().Type("d").Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 5, 12, "(C)omedyDram", Attr(0, 7));
  // Twelve characters fill columns 12 to 23; a thirteenth would land here, where the frame colour
  // must remain.
  ExpectText(screen(), 5, 24, " ", Attr(8, 1));
  ExpectText(screen(), 5, 64, "(P)urchasedN", Attr(0, 7));
  d().Press(kKeyEsc);
  // The list shows the name in columns 26 to 37, with its column line straight after at 38.
  ExpectText(screen(), 3, 26, "(C)omedyDram\xB3");  // the browser cuts alike
}

}  // namespace
}  // namespace taplog::testing
