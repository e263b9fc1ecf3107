/*
 * Loads the built-in code tables afresh for each test and looks codes up in them, both through the
 * lookup functions and straight in the arrays. Texts are compared with their padding, since their
 * fixed widths are part of what is checked. Entry 0 of the category, origin and rating lists is a
 * heading, so real codes start at entry 1.
 */
#include "records/code_tables.h"

#include <gtest/gtest.h>

namespace taplog {
namespace {

class CodeTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadBuiltInCodeTables(tables); }
  CodeTables tables;
};

TEST_F(CodeTablesTest, NamesArePaddedToFifteenWithTheCodeAtPositionTwo) {
  struct Case { char code; const char* category; const char* origin; } cases[] = {
      {'A', "(A)dventure    ", "(A)            "},
      {'Q', "(Q)            ", "(Q)            "},  // no descriptive name, still a code
      {'H', "(H)orror       ", "(H)omeCamera   "},
      {'P', "(P)            ", "(P)urchased    "},
      {'T', "(T)            ", "(T)elevision   "},
      {'U', "(U)nknown      ", "(U)            "},
      {'X', "(X)rated       ", "(X)            "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CategoryName(tables, c.code), c.category) << c.code;
    EXPECT_EQ(OriginName(tables, c.code), c.origin) << c.code;
  }
  // Starts at 1 to step over the heading. The entry number gives the letter: entry 21 must hold
  // 'A' + 20, which is 'U'.
  for (int entry = 1; entry < kNameEntries; ++entry) {
    EXPECT_EQ(tables.categoryNames[entry].size(), 15u);
    EXPECT_EQ(tables.categoryNames[entry][1], char('A' + entry - 1));
    EXPECT_EQ(tables.originNames[entry][1], char('A' + entry - 1));
  }
  EXPECT_EQ(tables.categoryNames[0], "***** Cat      ");
  EXPECT_EQ(tables.originNames[0], "***** ORIGIN   ");
}

TEST_F(CodeTablesTest, CodesOutsideTheTablesHaveNoEntry) {
  // '@' and '[' are the characters just before 'A' and just after 'Z', so a range check that is
  // off by one fails here; '@' would reach the heading in entry 0.
  for (char code : {'a', '@', '[', ' ', '\0', '1'}) {
    EXPECT_EQ(CategoryName(tables, code), "") << int(code);
    EXPECT_EQ(OriginName(tables, code), "") << int(code);
  }
  for (char code : {'g', 'A', ' ', '\0', '4'}) EXPECT_EQ(RatingEntry(tables, code), "") << code;
  for (char code : {'L', 'a', ' ', '@'}) EXPECT_EQ(StarsText(tables, code), "") << code;
}

TEST_F(CodeTablesTest, RatingsFollowTheirCodeString) {
  struct Case { char code; int entry; const char* text; } cases[] = {
      {'G', 1, "(G)eneral          "}, {'P', 2, "(P)arental Guidance"},
      {'3', 3, "(3)PG-13           "}, {'R', 4, "(R)estricted       "},
      {'X', 5, "(X)-rated          "}, {'N', 6, "(N)ot Rated        "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RatingEntryOf(c.code), c.entry);
    EXPECT_EQ(RatingEntry(tables, c.code), c.text);
  }
  EXPECT_EQ(tables.ratingList[0], "***** RATING       ");
}

TEST_F(CodeTablesTest, StarsHaveHalfStarsAsCharacter171) {
  // Each code adds half a star to the one before: 'F' is five halves, shown as two stars and the
  // half sign. The half sign takes the fifth column, which only 'K' fills with a whole star.
  const std::string half(1, char(171));
  struct Case { char code; std::string text; } cases[] = {
      {'A', "     "},       {'B', "    " + half}, {'C', "   * "}, {'D', "   *" + half},
      {'E', "  ** "},       {'F', "  **" + half},  {'G', " *** "}, {'H', " ***" + half},
      {'I', "**** "},       {'J', "****" + half},  {'K', "*****"},
  };
  for (const Case& c : cases) EXPECT_EQ(StarsText(tables, c.code), c.text) << c.code;
}

TEST_F(CodeTablesTest, SpeedNamesFallBackToBlanks) {
  struct Case { char code; int entry; const char* name; } cases[] = {
      {'E', 1, "EP "}, {'L', 2, "LP "}, {'S', 3, "SLP"}, {' ', 0, "   "}, {'e', 0, "   "},
      {'\0', 0, "   "},
  };
  for (const Case& c : cases) {
    // The entry is the code's place in "ELS" counted from 1, so 'L' gives 2, and 0 means not
    // found. Small letters are not folded: 'e' gives 0.
    EXPECT_EQ(SpeedEntryOf(tables, c.code), c.entry) << int(c.code);
    EXPECT_EQ(SpeedName(tables, c.code), c.name) << int(c.code);
  }
  EXPECT_EQ(tables.speedCodes, "ELS");
}

}  // namespace
}  // namespace taplog
