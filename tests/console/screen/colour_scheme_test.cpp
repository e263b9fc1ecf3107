/*
 * Checks the attributes a colour table yields after being filled for colour or for monochrome. The
 * mode is a flag of the fill, not of the lookup, so each test fills its table before reading it.
 */
#include "console/screen/colour_scheme.h"

#include <gtest/gtest.h>

namespace taplog {
namespace {

TEST(ColourScheme, ColourModeIsForegroundPlusSixteenTimesBackground) {
  ColourTable table;
  FillColourTable(table, true);
  EXPECT_EQ(Colour(table, 0, 1), 16);
  EXPECT_EQ(Colour(table, 14, 6), 110);
  EXPECT_EQ(Colour(table, 15, 7), 127);
  EXPECT_EQ(Colour(table, 11, 1), 27);
  EXPECT_EQ(Colour(table, 8, 0), 8);
  for (int f = 0; f < kForegrounds; ++f) {
    for (int b = 0; b < kBackgrounds; ++b) {
      EXPECT_EQ(Colour(table, f, b), f + 16 * b);
      // The highest pair, 15 on 7, gives 15 + 112 = 127, just below bit 7.
      EXPECT_EQ(table.entries[f][b] & 0x80, 0) << "blink bit at " << f << "," << b;
    }
  }
}

TEST(ColourScheme, MonochromeCollapsesToTwoAttributes) {
  ColourTable table;
  FillColourTable(table, false);
  for (int f = 0; f < kForegrounds; ++f) {
    // 15 is bright on black; 112 (0x70), reverse video, is kept for background 7.
    for (int b = 0; b < 7; ++b) EXPECT_EQ(Colour(table, f, b), 15) << f << "," << b;
    EXPECT_EQ(Colour(table, f, 7), 112) << f;
  }
}

TEST(ColourScheme, RefillingInTheOtherModeReplacesEveryEntry) {
  ColourTable table;
  FillColourTable(table, false);
  FillColourTable(table, true);
  EXPECT_EQ(Colour(table, 0, 1), 16);
  FillColourTable(table, false);
  EXPECT_EQ(Colour(table, 0, 0), 15);
}

}  // namespace
}  // namespace taplog
