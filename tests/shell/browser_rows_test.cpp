/*
 * Pins down the browser's rows to the exact character: the text built from a record, the header
 * line, the colour attributes laid over them and the two slice positions for a column stop. The
 * row tests share a fixture with one filled record and the built-in code tables, change single
 * fields or names in it and build the row again. Positions count from 1 as on a screen while
 * strings count from 0, so the tests convert between the two. Text and attributes are both 185
 * long, one attribute to each character.
 */
#include "shell/browser_rows.h"

#include <gtest/gtest.h>

#include "catalogue/tape_record.h"
#include "records/code_tables.h"

namespace taplog {
namespace {

// The cast keeps comparisons with a string's characters true where char is signed and a value
// above 127 turns negative.
constexpr char kBar = static_cast<char>(179);
constexpr char kDash = static_cast<char>(196);

// Text at positions first..last (from 1).
std::string At(const std::string& s, int first, int last) {
  // Both ends are included: At(row, 3, 12) takes 10 characters from offset 2. The callers check
  // the length first or rely on a full row, since substr throws when first lies beyond the end.
  return s.substr(first - 1, last - first + 1);
}

class BrowserRows : public ::testing::Test {
 protected:
  // Runs anew before each test of the fixture, so a test may change codes or record without
  // touching the next one.
  void SetUp() override {
    LoadBuiltInCodeTables(codes);
    record.Set(FieldId::TAPENO, "       123");
    record.Set(FieldId::TITLE, "Casablanca");
    record.Set(FieldId::STARS, "K");
    record.Set(FieldId::CATEGORY, "R");
    record.Set(FieldId::RATE, "3");
    record.Set(FieldId::ORIGIN, "T");
    record.Set(FieldId::BW, "Y");
    record.Set(FieldId::COST, "  12.50");
    record.Set(FieldId::CIRCA, "1942");
    record.Set(FieldId::LANGUAGE, "English");
    record.Set(FieldId::SUBTITLES, "Y");
    record.Set(FieldId::CABINET, "CAB1");
    record.Set(FieldId::SHELF, "SH2");
    record.Set(FieldId::LOANTO, "Rick");
    record.Set(FieldId::TIMELEN, "01:42");
    record.Set(FieldId::SPEED, "S");
    record.Set(FieldId::START, "00010");
    record.Set(FieldId::ENDFOOT, "00200");
  }
  CodeTables codes;
  TapeRecord record;
};

// The checked columns and the bars between them cover positions 1 to 185 without a gap, so a
// column that grows or shrinks by one shows up here as a shift in those after it.
TEST_F(BrowserRows, RowTextPutsEveryColumnInItsPlace) {
  std::string row = BuildRowText(record, codes);
  ASSERT_EQ(row.size(), 185u);
  EXPECT_EQ(At(row, 1, 2), std::string(" ") + kBar);
  EXPECT_EQ(At(row, 3, 12), "       123");
  EXPECT_EQ(At(row, 14, 18), "*****");
  EXPECT_EQ(At(row, 20, 23), "PG13");
  EXPECT_EQ(At(row, 25, 36), "(R)omance   ");
  EXPECT_EQ(At(row, 38, 42), "01:42");
  // Equality also needs Get to return the title padded to its full 35 characters, not the bare
  // "Casablanca".
  EXPECT_EQ(At(row, 44, 78), record.Get(FieldId::TITLE));
  EXPECT_EQ(At(row, 80, 84), " B&W ");
  EXPECT_EQ(At(row, 86, 97), "(T)elevision");
  EXPECT_EQ(At(row, 99, 103), "00010");
  EXPECT_EQ(At(row, 105, 109), "00200");
  EXPECT_EQ(At(row, 111, 120), "English   ");
  EXPECT_EQ(At(row, 122, 130), "   Yes   ");
  EXPECT_EQ(At(row, 132, 134), "SLP");
  EXPECT_EQ(At(row, 136, 141), "1942  ");
  EXPECT_EQ(At(row, 143, 149), "  12.50");
  EXPECT_EQ(At(row, 151, 157), "CAB1   ");
  EXPECT_EQ(At(row, 159, 164), "SH2   ");
  EXPECT_EQ(At(row, 166, 185), PadOrCut("Rick", 20));
  for (int p : {2, 13, 19, 24, 37, 43, 79, 85, 98, 104, 110, 121, 131, 135, 142, 150, 158, 165}) {
    EXPECT_EQ(row[p - 1], kBar) << "separator at " << p;
  }
}

TEST_F(BrowserRows, CodesOutsideTheirTablesShowBlanksOrDefaults) {
  struct Case {
    char rate;
    const char* abbreviation;
  };
  // A blank and the unknown letter Q fall back to the same text as N. The code 3, which gives
  // PG13, is covered by the fixture's own record.
  for (Case c : {Case{'G', " G  "}, Case{'P', " PG "}, Case{'R', " R  "}, Case{'X', " X  "},
                 Case{'N', " NR "}, Case{' ', " NR "}, Case{'Q', " NR "}}) {
    record.Set(FieldId::RATE, std::string(1, c.rate));
    EXPECT_EQ(At(BuildRowText(record, codes), 20, 23), c.abbreviation) << c.rate;
  }
  record.Blank();
  std::string row = BuildRowText(record, codes);
  EXPECT_EQ(At(row, 14, 18), "     ");
  EXPECT_EQ(At(row, 25, 36), std::string(12, ' '));
  EXPECT_EQ(At(row, 80, 84), "Color");
  EXPECT_EQ(At(row, 86, 97), std::string(12, ' '));
  EXPECT_EQ(At(row, 122, 130), "   No    ");
  EXPECT_EQ(At(row, 132, 134), "   ");
  // Values just outside what is accepted: L follows K, the five-star code, and [ follows Z in
  // ASCII. The small y shows that the subtitle flag is matched by case, as it reads as No.
  record.Set(FieldId::STARS, "L");
  record.Set(FieldId::CATEGORY, "[");
  record.Set(FieldId::BW, "N");
  record.Set(FieldId::SUBTITLES, "y");
  row = BuildRowText(record, codes);
  EXPECT_EQ(At(row, 14, 18), "     ");
  EXPECT_EQ(At(row, 25, 36), std::string(12, ' '));
  EXPECT_EQ(At(row, 80, 84), "Color");
  EXPECT_EQ(At(row, 122, 130), "   No    ");
  // A half star alone stands in the last of the five cells, so stars are aligned to the right.
  record.Set(FieldId::STARS, "B");
  EXPECT_EQ(At(BuildRowText(record, codes), 14, 18), std::string("    ") + kHalfStar);
}

TEST_F(BrowserRows, LongNamesAreTrimmedAndCutToTwelve) {
  // The index is the letter's place in the alphabet counted from 1: the record's R is 18 and its T
  // is 20. Leading blanks must go before the cut; cutting first would spend two of the twelve
  // places on them and leave only "(R)omantic".
  codes.categoryNames[18] = PadOrCut("  (R)omanticDrama", kNameWidth);  // 15 after padding
  codes.originNames[20] = "(T)elevisionABC";
  std::string row = BuildRowText(record, codes);
  EXPECT_EQ(At(row, 25, 36), "(R)omanticDr");
  EXPECT_EQ(At(row, 86, 97), "(T)elevision");
}

TEST(BrowserHeader, WordsOnDashesInTheirColours) {
  ColourTable colours;
  FillColourTable(colours, true);
  std::string text, attributes;
  BuildHeader(colours, text, attributes);
  ASSERT_EQ(text.size(), 185u);
  ASSERT_EQ(attributes.size(), 185u);
  EXPECT_EQ(text[0], static_cast<char>(251));
  EXPECT_EQ(At(text, 8, 12), "Tape#");
  // Time fills 39 to 42 and the dash 43, so Title starts at 44, exactly over the title column of
  // the rows.
  EXPECT_EQ(At(text, 39, 48), std::string("Time") + kDash + "Title");
  EXPECT_EQ(At(text, 107, 109), "End");
  EXPECT_EQ(At(text, 166, 177), "Loaned to...");
  EXPECT_EQ(At(text, 178, 185), std::string(8, kDash));
  EXPECT_EQ(At(text, 2, 7), std::string(6, kDash));
  for (int i = 0; i < 185; ++i) {
    // The colour follows from the character alone: a dash gets 16, anything else 27. The cast
    // below is needed so that an attribute above 127 would not compare as negative.
    int expected = text[i] == kDash ? 16 : 27;
    EXPECT_EQ(static_cast<unsigned char>(attributes[i]), expected) << "position " << i + 1;
  }
  EXPECT_EQ(static_cast<unsigned char>(attributes[0]), 27);
  // "Loaned to..." holds a blank, which is a word character, not a dash.
  EXPECT_EQ(static_cast<unsigned char>(attributes[171]), 27);
}

// Samples the edges of the colour runs, where a slip by one would show. The runs do not always
// match the columns: the subtitle column spans 122 to 130, but its colour covers only 124 to 127,
// around the word Yes.
TEST(BrowserRowColours, RunsOverYellowOnBlack) {
  ColourTable colours;
  FillColourTable(colours, true);
  std::string c = BuildRowColours(colours);
  ASSERT_EQ(c.size(), 185u);
  struct Case {
    int position, attribute;
  };
  for (Case k : {Case{1, 14}, Case{2, 14}, Case{3, 6}, Case{12, 6}, Case{13, 14}, Case{14, 14},
                 Case{20, 9}, Case{25, 3}, Case{36, 3}, Case{37, 14}, Case{38, 12}, Case{44, 15},
                 Case{78, 15}, Case{79, 14}, Case{80, 5}, Case{86, 14}, Case{99, 7},
                 Case{105, 7}, Case{111, 3}, Case{121, 14}, Case{123, 14}, Case{124, 2},
                 Case{127, 2}, Case{128, 14}, Case{131, 14}, Case{132, 12}, Case{136, 14},
                 Case{137, 2}, Case{142, 14}, Case{143, 14}, Case{151, 14}, Case{152, 11},
                 Case{158, 14}, Case{159, 11}, Case{165, 14}, Case{166, 15}, Case{185, 15}}) {
    EXPECT_EQ(static_cast<unsigned char>(c[k.position - 1]), k.attribute) << k.position;
  }
  // With the flag false the runs vanish and the whole row has the single attribute 15.
  FillColourTable(colours, false);
  for (char a : BuildRowColours(colours)) EXPECT_EQ(static_cast<unsigned char>(a), 15);
}

// Up to index 5 the right position is the left one plus 35, as in 14 + 35 = 49. From there the
// left stays at 44, the start of the title, and only the right moves on, each time to a separator
// bar: 79, 85, 98, 110 and so on.
TEST(ColumnStops, SlicesStopMovingTheTitleFromStopFive) {
  struct Case {
    int index, left, right;
  };
  for (Case c : {Case{0, 1, 36}, Case{1, 14, 49}, Case{2, 20, 55}, Case{3, 25, 60},
                 Case{4, 38, 73}, Case{5, 44, 79}, Case{6, 44, 85}, Case{7, 44, 98},
                 Case{8, 44, 110}, Case{9, 44, 121}, Case{10, 44, 131}, Case{11, 44, 135},
                 Case{12, 44, 142}}) {
    int left = 0, right = 0;
    SliceStarts(c.index, left, right);
    EXPECT_EQ(left, c.left) << c.index;
    EXPECT_EQ(right, c.right) << c.index;
  }
}

}  // namespace
}  // namespace taplog
