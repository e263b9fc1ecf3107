/*
 * Checks that ten command letters, typed small or capital, turn into the code of the matching Alt
 * key, and that a sample of other keys comes back as it went in.
 */
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "console/screen/keys.h"

namespace taplog {
namespace {

TEST(CommandLetters, BecomeTheAltKeyOfTheSameLetterInEitherCase) {
  struct Case {
    char letter;
    int altKey;
  };
  for (Case c : {Case{'V', kKeyAltV}, Case{'A', kKeyAltA}, Case{'C', kKeyAltC},
                 Case{'E', kKeyAltE}, Case{'O', kKeyAltO}, Case{'S', kKeyAltS},
                 Case{'P', kKeyAltP}, Case{'D', kKeyAltD}, Case{'I', kKeyAltI},
                 Case{'Q', kKeyAltQ}}) {
    EXPECT_EQ(CommandLetterToAltKey(c.letter), c.altKey) << c.letter;
    // In ASCII a small letter is its capital plus 32: V is 86 and v is 118.
    EXPECT_EQ(CommandLetterToAltKey(c.letter + 32), c.altKey) << char(c.letter + 32);
  }
}

TEST(CommandLetters, OtherKeysPassUnchanged) {
  // The letter x stays itself although an Alt+X code exists.
  for (int key : {int('x'), int('X'), int('b'), int('1'), int(' '), int(kKeyEnter), int(kKeyEsc),
                  int(kNoKey), int(kKeyDown), int(kKeyAltX), int(kKeyF10), 200}) {
    EXPECT_EQ(CommandLetterToAltKey(key), key) << key;
  }
}

}  // namespace
}  // namespace taplog
