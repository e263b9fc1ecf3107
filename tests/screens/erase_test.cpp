// Erase through the whole program: the warning screen, the answer, what the
// table and the three orders hold afterwards, and the page after an erase.
#include "console/screen/speaker.h"
#include "screen_helpers.h"

namespace taplog::testing {
namespace {

class Erase : public ProgramTest {
 protected:
  // The prompt is drawn in three pieces with different attributes, so this matches the row's text
  // and ignores colour.
  bool Asking() { return ScreenContains(screen(), "Permanently ERASE? (Y/N): "); }
  // Reads only the page on show, at most 20 rows, and stops at the first blank one, so a title
  // below a gap would not be listed.
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (int row = 1; row <= 20 && !RowBlank(row); ++row) titles.push_back(TitleOnRow(row));
    return titles;
  }
};

TEST_F(Erase, TheWarningScreenShowsTheRecordWithTheBlinkingWord) {
  StartSample({Record("42", "Alien").Filled("CAB7", "S3")});
  d().Type("e");
  ASSERT_TRUE(d().WaitIdle());
  const Console& con = screen();
  const int frame = Attr(8, 4);
  ExpectCell(con, 1, 1, 218, frame);
  ExpectCell(con, 22, 1, 195, frame);
  ExpectCell(con, 22, 80, 180, frame);
  ExpectCell(con, 25, 80, 217, frame);
  ExpectText(con, 21, 2, std::string(78, ' '), frame);
  ExpectText(con, 3, 5, "Tape#:", Attr(14, 4));
  // The number is right-aligned in a ten-column field: eight spaces and "42" fill columns 11 to
  // 20.
  ExpectText(con, 3, 11, "        42", Attr(0, 7));
  ExpectText(con, 3, 30, "Alien", Attr(0, 7));
  ExpectText(con, 23, 11, " You are about to Permanently Erase this recording! ", Attr(15, 4));
  ExpectText(con, 24, 25, "Permanently ", Attr(14, 4));
  // Adding 128 sets the blink bit of the text attribute, so only this word blinks. The pieces
  // abut: 25 + 12 = 37, 37 + 5 = 42, and 42 + 9 = 51, where the block stands.
  ExpectText(con, 24, 37, "ERASE", Attr(11, 4) + 128);
  ExpectText(con, 24, 42, "? (Y/N): ", Attr(14, 4));
  // A drawn full block serves as the cursor after the question, which is why the real one must be
  // hidden.
  ExpectCell(con, 24, 51, 219, Attr(14, 4));
  EXPECT_FALSE(d().backend().cursorVisible);
  ASSERT_EQ(d().backend().sounds.size(), 1u);
  EXPECT_EQ(d().backend().sounds[0].tune, kAlertTune);
}

TEST_F(Erase, OnlyYesErasesEveryOtherKeyLeavesAllAsItWas) {
  StartSample(NumberedRecords(3));
  // A copy, since the live cells change with every key; each refusal must bring back exactly this
  // picture.
  const std::vector<Cell> main = screen().cells;
  const std::string table = ReadWholeFile("SAMPLE.DBF"), index = ReadWholeFile("SAMPLE2.NDX");
  for (int key : {int('n'), int('N'), int(kKeyEsc), int(kKeyEnter), int('x'), int(kKeyF1),
                  int(' '), int(kKeyAltY)}) {
    d().Type("e").Press(key);
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_TRUE(SameCells(screen().cells, main)) << key << "\n" << ScreenText(screen());
    EXPECT_EQ(ReadWholeFile("SAMPLE.DBF"), table) << key;
    EXPECT_EQ(ReadWholeFile("SAMPLE2.NDX"), index) << key;
  }
  // Each pass erases the record under the bar: y takes Title 01, Title 02 moves up to row 1, and Y
  // takes that, leaving Title 03.
  for (const char* yes : {"y", "Y"}) {
    d().Type("e").Type(yes);
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_FALSE(Asking());
  }
  EXPECT_EQ(Titles(), std::vector<std::string>{"Title 03"});
}

TEST_F(Erase, AnErasedRecordKeepsItsPlaceInTheTableAndLeavesEveryOrder) {
  StartSample(NumberedRecords(3));
  d().Press(kKeyDown).Type("e").Type("y");
  ASSERT_TRUE(d().WaitIdle());
  // Read from the file while the program still runs, so the mark must be on disk before any quit.
  // The count stays 3 because erased records are still listed here.
  const std::vector<TapeRecord> table = TableFileRecords("SAMPLE");
  ASSERT_EQ(table.size(), 3u);
  EXPECT_FALSE(table[0].Deleted());
  EXPECT_TRUE(table[1].Deleted());
  EXPECT_EQ(table[1].Get(FieldId::TITLE).substr(0, 8), "Title 02");  // all else written unchanged
  EXPECT_FALSE(table[2].Deleted());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Title 01", "Title 03"}));
  EXPECT_EQ(BarRow(), 2);  // the bar keeps its row
  for (int item : {'n', 'c', 't'}) {  // OrderBy Number, Cabinet, Title
    d().Type("o").Type(std::string(1, char(item)));
    ASSERT_TRUE(d().WaitIdle());
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Title 01", "Title 03"})) << char(item);
  }
}

TEST_F(Erase, KeysTypedBeforeTheQuestionAreNotTakenForTheAnswer) {
  StartSample(NumberedRecords(2));
  d().TypeAhead("ey");  // y is already waiting when the question appears
  ASSERT_TRUE(d().WaitIdle());
  // Had the early y counted as any answer at all, yes or no, the question would be gone.
  EXPECT_TRUE(Asking());
  EXPECT_FALSE(TableFileRecords("SAMPLE")[0].Deleted());
  d().Type("n");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_FALSE(TableFileRecords("SAMPLE")[0].Deleted());
}

TEST_F(Erase, AYesTypedWhileTheAlertSoundsIsTheAnswer) {
  WriteConfigurationFile("SAMPLE", true);
  CreateCatalogue("SAMPLE", NumberedRecords(2));
  // y arrives while the tune plays: after the question is on the screen.
  driver = std::make_unique<ProgramDriver>(RunTaplog, [](MemoryBackend& backend) {
    backend.checkpoint = [&backend, typed = false]() mutable {
      // The sounds stay recorded after the tune, so without the flag every later checkpoint would
      // type another y. The lambda is mutable so that the flag can change between calls.
      if (typed || backend.sounds.empty()) return;
      typed = true;
      backend.TypeAhead({'y'});
    };
  });
  d().Type("d").Type("e");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_FALSE(Asking());
  EXPECT_TRUE(TableFileRecords("SAMPLE")[0].Deleted());
}

TEST_F(Erase, ErasingTheOnlyRecordLeavesAnEmptyList) {
  StartSample(NumberedRecords(1));
  d().Type("e").Type("y");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(RowBlank(1));
  ExpectText(screen(), 24, 56, "Press ALT for main Menu ", Attr(15, 1));
  ExpectText(screen(), 24, 2, std::string(54, ' '));
  const std::vector<Cell> empty = screen().cells;
  d().Type("e");  // an empty row: nothing happens
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, empty));
}

TEST_F(Erase, ThePageStaysFullAfterAnErase) {
  StartSample(NumberedRecords(25));
  // The last page, reached forward: rows 1-20 hold Title 06 to Title 25.
  for (int i = 0; i < 24; ++i) d().Press(kKeyDown);
  ASSERT_TRUE(d().WaitIdle());
  // The first 19 presses take the bar to row 20 and the other five scroll the list, so row 1 moves
  // from Title 01 to Title 06.
  ASSERT_EQ(TitleOnRow(1), "Title 06");
  ASSERT_EQ(BarRow(), 20);
  d().Type("e").Type("y");  // Title 25
  ASSERT_TRUE(d().WaitIdle());
  // With 24 entries left, nothing follows Title 24, so the page moves back one entry instead of
  // leaving row 20 blank.
  EXPECT_EQ(TitleOnRow(1), "Title 05");
  EXPECT_EQ(TitleOnRow(20), "Title 24");
  EXPECT_EQ(BarRow(), 20);
  // The record on row 1, the page's anchor: the page fills from the entry
  // now in its place.
  d().Press(kKeyCtrlHome).Type("e").Type("y");
  ASSERT_TRUE(d().WaitIdle());
  // Ctrl-Home went to the top of the list, so Title 01 was erased, and the 20 rows now run from 02
  // to 21.
  EXPECT_EQ(TitleOnRow(1), "Title 02");
  EXPECT_EQ(TitleOnRow(20), "Title 21");
}

}  // namespace
}  // namespace taplog::testing
