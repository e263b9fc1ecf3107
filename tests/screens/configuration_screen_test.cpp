// Dynamics -> Configuration through the whole program: the screen, the
// fields and their keys, the code lists, and the file written on leaving.
#include <cstdio>

#include "screen_helpers.h"

namespace taplog::testing {
namespace {

const int kValue = Attr(0, 7);
const int kMarker = Attr(14, 0);
const int kText = Attr(15, 1);

// Line n (from 1) of the configuration file, without its CR LF.
std::string FileLine(int n) {
  const std::string text = ReadWholeFile("SAMPLE.CFG");
  size_t at = 0;
  for (int i = 1; i < n && at != std::string::npos; ++i) {
    at = text.find("\r\n", at);
    if (at != std::string::npos) at += 2;
  }
  if (at == std::string::npos) return "";
  return text.substr(at, text.find("\r\n", at) - at);
}

std::string Padded(const std::string& codes) { return codes + std::string(60 - codes.size(), ' '); }

class Configuration : public ProgramTest {
 protected:
  void Open() {
    d().Type("dc");  // Dynamics, Configuration
    ASSERT_TRUE(d().WaitIdle());
  }
  void Keys(const std::vector<int>& keys) {
    for (int key : keys) d().Press(key);
    ASSERT_TRUE(d().WaitIdle());
  }
  // The field whose marker ("->") is shown, 0 when none.
  int MarkedField() {
    const struct {
      int row, column;
    } places[] = {{2, 17}, {3, 7}, {16, 13}, {17, 6}, {19, 6}};
    int marked = 0;
    for (int f = 0; f < 5; ++f) {
      if (RowText(screen(), places[f].row).substr(places[f].column - 1, 2) == "->") {
        EXPECT_EQ(marked, 0) << "two markers";
        marked = f + 1;
      }
    }
    return marked;
  }
};

TEST_F(Configuration, TheScreenShowsTheSettingsAndMarksTheFirstField) {
  StartSample(NumberedRecords(2));
  Open();
  const Console& con = screen();
  const int frame = Attr(14, 1);
  ExpectCell(con, 1, 5, 214, frame);
  ExpectCell(con, 1, 73, 183, frame);
  ExpectCell(con, 24, 5, 211, frame);
  // Rows 4, 15 and 22: single lines meeting the double sides.
  for (int row : {4, 15, 22}) {
    ExpectCell(con, row, 5, 186, frame);
    ExpectCell(con, row, 6, 196, frame);
    ExpectCell(con, row, 73, 186, frame);
  }
  ExpectAttr(con, 5, 6, Attr(2, 1));
  ExpectAttr(con, 25, 7, kShadowAttribute, 69);
  ExpectAttr(con, 2, 74, kShadowAttribute, 2);
  ExpectText(con, 24, 28, " (ESC) when finished ", frame);
  ExpectText(con, 2, 17, "->Use Color? (Y)es,(N)o:", kMarker);
  ExpectText(con, 2, 42, "Yes", kValue);
  ExpectText(con, 2, 48, "(effective next run)", kText);
  ExpectText(con, 3, 9, "Default Printer Port? (1,2,3,4):", kText);
  ExpectText(con, 3, 42, "1", kValue);
  ExpectText(con, 5, 7, "If your printer is capable of compressed printing, you may use",
             Attr(3, 1));
  ExpectText(con, 16, 15, "Label Format? (N)ormal,(C)ompressed:", kText);
  ExpectText(con, 16, 52, "COMPRESSED", kValue);
  ExpectText(con, 18, 10, std::string(60, ' '), kValue);
  ExpectText(con, 21, 10, std::string(60, ' '), kValue);
  ExpectText(con, 23, 8, "Codes are entered as ASCII values.   Example: 27,14,36,114,7,13",
             Attr(3, 1));
}

// Enter and Down go to the next field, Ctrl-Enter and Up to the one before,
// round from the last to the first and back; the line left is put back.
TEST_F(Configuration, TheFieldKeysMoveRound) {
  StartSample(NumberedRecords(2));
  Open();
  Keys({kKeyUp});
  EXPECT_EQ(MarkedField(), 5);
  ExpectText(screen(), 19, 6, "->Sequence codes TapLog must use", kMarker);
  ExpectText(screen(), 20, 6,
             "  printer's compressed printing mode (optional):" + std::string(18, ' '), kMarker);
  ExpectText(screen(), 2, 17, "  Use Color? (Y)es,(N)o:", kText);
  Keys({kKeyDown});
  EXPECT_EQ(MarkedField(), 1);
  ExpectText(screen(), 19, 6, "  Sequence codes", kText);
  ExpectText(screen(), 20, 6, "  printer's", kText);
  Keys({kKeyEnter, kKeyEnter});
  EXPECT_EQ(MarkedField(), 3);
  Keys({kKeyCtrlEnter});
  EXPECT_EQ(MarkedField(), 2);
  Keys({'x', kKeyF1});  // other keys keep the field
  EXPECT_EQ(MarkedField(), 2);
}

TEST_F(Configuration, TheChoiceFieldsTakeTheirKeys) {
  StartSample(NumberedRecords(2));
  Open();
  Keys({'n'});
  ExpectText(screen(), 2, 42, "No ", kValue);
  EXPECT_EQ(MarkedField(), 1) << "a value key keeps the field";
  Keys({'Y', kKeyDown, '5'});
  ExpectText(screen(), 2, 42, "Yes", kValue);
  ExpectText(screen(), 3, 42, "1", kValue);
  EXPECT_EQ(MarkedField(), 2);
  Keys({'3', kKeyDown, 'n'});
  ExpectText(screen(), 3, 42, "3", kValue);
  ExpectText(screen(), 16, 52, "NORMAL    ", kValue);
  Keys({'q', kKeyEsc});
  EXPECT_EQ(FileLine(2), "Printer is using port THREE");
  EXPECT_EQ(FileLine(5), "Label printing format is NORMAL");
  EXPECT_EQ(FileLine(1), "Color is ON");
}

// Keys typed faster than the screen answers (or pasted) are all taken, in
// the choice fields as in the code fields.
TEST_F(Configuration, KeysTypedAheadAreKept) {
  StartSample(NumberedRecords(2));
  Open();
  d().TypeAhead(std::vector<int>{'n', kKeyDown, '3', kKeyDown, 'n', kKeyDown, '2', '7',
                                 kKeyUp, kKeyUp, kKeyEsc});
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(FileLine(1), "Color is OFF");
  EXPECT_EQ(FileLine(2), "Printer is using port THREE");
  EXPECT_EQ(FileLine(3), "Printer Init characters are: " + Padded("27"));
  EXPECT_EQ(FileLine(5), "Label printing format is NORMAL");
}

TEST_F(Configuration, CodeListsAreShownNormalised) {
  StartSample(NumberedRecords(2));
  Open();
  Keys({kKeyUp, kKeyUp});  // field 4
  d().Type("27 14");
  Keys({kKeyEnter});
  EXPECT_EQ(MarkedField(), 5);
  ExpectText(screen(), 18, 10, Padded("27,14"), kValue);
  ExpectCursor(screen(), 21, 10);
}

// Esc straight from a code field: the typed text is saved as a clean list.
TEST_F(Configuration, EscFromACodeFieldSavesTheNormalisedList) {
  StartSample(NumberedRecords(2));
  Open();
  Keys({kKeyUp});  // field 5
  d().Type("27;15 300 x");
  Keys({kKeyEsc});
  EXPECT_EQ(FileLine(4), "Label Init characters are: " + Padded("27,15,0"));
  EXPECT_EQ(FileLine(3), "Printer Init characters are: " + Padded(""));
  EXPECT_FALSE(ScreenContains(screen(), "(ESC) when finished"));
}

// The next opening starts on the field the last one was left on, with the
// code fields' cursors where they were.
TEST_F(Configuration, ReopeningStartsWhereTheScreenWasLeft) {
  StartSample(NumberedRecords(2));
  Open();
  Keys({kKeyUp, kKeyUp});
  d().Type("27");
  Keys({kKeyEsc});
  Open();
  EXPECT_EQ(MarkedField(), 4);
  ExpectCursor(screen(), 18, 12);
  ExpectText(screen(), 18, 10, Padded("27"), kValue);
}

TEST_F(Configuration, WithColourOffTheMarkersBlink) {
  StartSample(NumberedRecords(2), false);
  Open();
  ExpectText(screen(), 2, 17, "->Use Color?", 15 | 128);
  ExpectText(screen(), 2, 42, "No ", 112);
  Keys({'y', kKeyEsc});
  EXPECT_EQ(FileLine(1), "Color is ON");
  // The screens keep the monochrome scheme they started with.
  ExpectAttr(screen(), 24, 2, 15, 78);
}

// A save that fails says so, and the settings stay in memory.
TEST_F(Configuration, AFailedSaveSaysSo) {
  StartSample(NumberedRecords(2));
  Open();
  Keys({kKeyDown, '4'});
  ASSERT_EQ(std::remove("SAMPLE.CFG"), 0);
  Keys({kKeyEsc});
  ASSERT_TRUE(ScreenContains(screen(),
                             "Settings not saved: can't write SAMPLE.CFG (File not found)"))
      << ScreenText(screen());
  EXPECT_EQ(d().backend().sounds.back().tune, 6);
  d().Type("x");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_FALSE(ScreenContains(screen(), "not saved"));
  Open();
  ExpectText(screen(), 3, 42, "4", kValue);
}

}  // namespace
}  // namespace taplog::testing
