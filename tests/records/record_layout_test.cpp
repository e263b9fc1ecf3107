/*
 * Paints the record form's labels and values on a console in memory and reads them back cell by
 * cell. Each test starts with a cleared screen, the built-in code tables and a blank record, sets
 * the fields it needs and then paints. Tests that check widths first fill the screen with '#', so
 * the first '#' after a value shows where painting stopped. Texts, places and colours are all
 * compared with fixed positions on the form.
 */
#include "records/record_layout.h"

#include <gtest/gtest.h>

#include "catalogue/tape_record.h"
#include "console/screen/console.h"
#include "records/code_tables.h"

namespace taplog {
namespace {

// Rows and columns count from 1 as on the screen, while substr counts from 0, so column must be at
// least 1.
std::string ScreenText(Console& con, int row, int column, int width) {
  return RowText(con, row).substr(column - 1, width);
}

class RecordLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadBuiltInCodeTables(codes);
    ClearScreen(con);
  }
  Console con;
  CodeTables codes;
  TapeRecord record;
};

TEST_F(RecordLayout, LabelsStandInTheirPlacesInOneColour) {
  PaintRecordLabels(con, 30);
  struct Case {
    const char* text;
    int row, column;
  };
  for (Case c : {Case{"Tape#:", 3, 5}, Case{"Stars:", 3, 67}, Case{"Category:", 5, 3},
                 Case{"Subtitles:", 7, 61}, Case{"Loaned To:", 9, 32}, Case{"Date:", 9, 65},
                 Case{"End:", 11, 42}, Case{"Description:", 13, 4}, Case{"Studio:", 18, 42},
                 Case{"Awards:", 19, 6}}) {
    std::string text = c.text;
    EXPECT_EQ(ScreenText(con, c.row, c.column, text.size()), text);
    for (size_t i = 0; i < text.size(); ++i) {
      // Checks the colour under every character, since a label painted partly in another colour
      // would still read correctly as text.
      EXPECT_EQ(CellAt(con, c.row, c.column + i).attr, 30) << text;
    }
  }
  EXPECT_EQ(CellAt(con, 7, 6).ch, ' ');  // the colour value has no label
}

TEST_F(RecordLayout, StoredValuesKeepTheirFullWidth) {
  record.Set(FieldId::TAPENO, "        42");
  record.Set(FieldId::TITLE, "Alien");
  record.Set(FieldId::DESC3, "third line");
  record.Set(FieldId::AWARDS2, "x");
  // Colour 7 and '#' mark the cells that painting must not touch; the values are painted in 112.
  FillArea(con, 1, 1, 25, 80, 7, '#');
  PaintRecordValues(con, record, codes, 112);
  EXPECT_EQ(ScreenText(con, 3, 11, 10), "        42");
  // Reads one column more than the field is wide. "Alien" must be followed by blanks up to 35
  // characters, so that it wipes what stood there, and the 36th cell must still be '#'.
  EXPECT_EQ(ScreenText(con, 3, 30, 36), PadOrCut("Alien", 35) + "#");
  EXPECT_EQ(ScreenText(con, 15, 16, 61), PadOrCut("third line", 60) + "#");
  EXPECT_EQ(ScreenText(con, 20, 13, 64), PadOrCut("x", 63) + "#");
  // The field starts in column 13 and is 63 wide, so column 75 is its last and 76 must keep the
  // old colour.
  EXPECT_EQ(CellAt(con, 20, 75).attr, 112);
  EXPECT_EQ(CellAt(con, 20, 76).attr, 7);
}

TEST_F(RecordLayout, BlankCodesShowBlanksAndDefaults) {
  FillArea(con, 1, 1, 25, 80, 7, '#');
  // The record is as constructed, with no code set. Stars, category, origin and speed then show
  // blanks, while rating, colour and subtitles show a default text.
  PaintRecordValues(con, record, codes, 112);
  EXPECT_EQ(ScreenText(con, 3, 73, 6), "     #");
  EXPECT_EQ(ScreenText(con, 5, 12, 13), std::string(12, ' ') + "#");
  EXPECT_EQ(ScreenText(con, 5, 33, 23), PadOrCut("NotRated", 22) + "#");
  EXPECT_EQ(ScreenText(con, 5, 64, 13), std::string(12, ' ') + "#");
  EXPECT_EQ(ScreenText(con, 7, 6, 6), "Color#");
  EXPECT_EQ(ScreenText(con, 7, 71, 4), "No #");
  EXPECT_EQ(ScreenText(con, 11, 24, 4), "   #");
}

TEST_F(RecordLayout, CodedValuesShowTheirDisplayTexts) {
  struct Case {
    char rate;
    const char* text;
  };
  // These texts are the form's own and differ from the rating picker's list: '3' shows "(PG13)"
  // here and "(3)PG-13" there. The same record is painted over and over, so the 20 characters for
  // 'P' must be wiped by the shorter "(PG13)" that follows.
  for (Case c : {Case{'G', "(G)eneral"}, Case{'P', "(P)arental(G)uidance"}, Case{'3', "(PG13)"},
                 Case{'R', "(R)estricted"}, Case{'X', "(X)-rated"}, Case{'N', "NotRated"}}) {
    record.Set(FieldId::RATE, std::string(1, c.rate));
    PaintRecordValues(con, record, codes, 112);
    EXPECT_EQ(ScreenText(con, 5, 33, 22), PadOrCut(c.text, 22)) << c.rate;
  }
  record.Set(FieldId::STARS, "D");
  record.Set(FieldId::BW, "Y");
  record.Set(FieldId::SUBTITLES, "Y");
  record.Set(FieldId::SPEED, "L");
  record.Set(FieldId::CATEGORY, "H");
  PaintRecordValues(con, record, codes, 112);
  EXPECT_EQ(ScreenText(con, 3, 73, 5), std::string("   *") + kHalfStar);
  // BW holds 'Y' for black and white, so 'Y' gives " B&W " and not the word "Color".
  EXPECT_EQ(ScreenText(con, 7, 6, 5), " B&W ");
  EXPECT_EQ(ScreenText(con, 7, 71, 3), "Yes");
  EXPECT_EQ(ScreenText(con, 11, 24, 3), "LP ");
  EXPECT_EQ(ScreenText(con, 5, 12, 12), "(H)orror    ");
}

TEST_F(RecordLayout, ThirteenCharacterNameLosesItsLastCharacter) {
  // Both names have 13 characters, which the tables can hold but the form's 12 columns cannot.
  // Entries 3 and 8 belong to 'C' and 'H'.
  codes.categoryNames[3] = PadOrCut("(C)omedyDrama", kNameWidth);
  codes.originNames[8] = PadOrCut("(H)omeCameras", kNameWidth);
  record.Set(FieldId::CATEGORY, "C");
  record.Set(FieldId::ORIGIN, "H");
  PaintRecordValues(con, record, codes, 112);
  EXPECT_EQ(ScreenText(con, 5, 12, 12), "(C)omedyDram");
  EXPECT_EQ(ScreenText(con, 5, 64, 12), "(H)omeCamera");
}

}  // namespace
}  // namespace taplog
