/*
 * Pins down how a typed list of codes becomes the bytes sent to the printer, and how printed text
 * is kept free of control characters.
 */
#include "reports/printer_codes.h"

#include <gtest/gtest.h>

namespace taplog {
namespace {

// An entry that is not a number still sends character 0, while one outside 0 to 255 sends nothing.
TEST(PrinterCodeText, TurnsTypedCodesIntoCharacters) {
  struct Case {
    std::string codes;
    std::string characters;
  };
  const Case cases[] = {
      {"27,14,36", "\x1b\x0e$"},
      {"", ""},
      {"     ", ""},
      {"27,15" + std::string(55, ' '), "\x1b\x0f"},  // as the configuration screen leaves it
      {" 27 , 64", "\x1b@"},
      {"27,x,7", std::string("\x1b\0\x07", 3)},     // not a number: character 0
      {"27,,7", std::string("\x1b\0\x07", 3)},
      {"65.6,66.4", "BB"},                           // nearest whole number
      {"27,300,-1,7", "\x1b\x07"},                   // no character for these
      {"255,0", std::string("\xff\0", 2)},
      {"1E1", "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrinterCodeText(c.codes), c.characters) << c.codes;
}

// One blank per character, so the length is unchanged; bytes from 0x80 up pass through.
TEST(PrintableText, BlanksControlCharactersAndKeepsTheRest) {
  std::string text = "A\x0c" "B\x1b" "C\x7f\x0d\x0a\x09";
  text += std::string(1, '\0');
  text += "\xcd\xb0\x80~";
  EXPECT_EQ(PrintableText(text), "A B C     \xcd\xb0\x80~");
}

}  // namespace
}  // namespace taplog
