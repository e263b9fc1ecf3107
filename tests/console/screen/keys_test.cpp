/*
 * Checks the Alt key codes of characters: a letter gives the same code in either case, and space
 * and minus give 0.
 */
#include "console/screen/keys.h"

#include <gtest/gtest.h>

namespace taplog {
namespace {

TEST(AltKeyOf, LettersAndDigitsGiveTheirScanCodes) {
  struct Case { int ch; int key; } cases[] = {
      {'q', kKeyAltQ}, {'Q', kKeyAltQ}, {'x', kKeyAltX}, {'m', kKeyAltM},
      {'1', -120},     {'0', -129},     {' ', 0},        {'-', 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AltKeyOf(c.ch), c.key) << char(c.ch);
}

}  // namespace
}  // namespace taplog
