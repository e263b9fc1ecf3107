// What the configuration screen saves is what the printouts send: a code
// list, as saved and as loaded again without its blanks, turns into exactly
// the characters of the codes it shows.
#include <gtest/gtest.h>

#include <random>

#include "config/code_list.h"
#include "console/base/text.h"
#include "reports/printer_codes.h"

namespace taplog {
namespace {

// The characters of the codes a list shows, read as decimal numbers between
// its commas.
std::string CharactersShown(const std::string& list) {
  std::string characters;
  const std::string shown = Trim(list);
  for (size_t at = 0; at < shown.size();) {
    const size_t comma = std::min(shown.find(',', at), shown.size());
    characters += static_cast<char>(std::stoi(shown.substr(at, comma - at)));
    at = comma + 1;
  }
  return characters;
}

TEST(CodeListPrinting, TheExampleListSendsItsCodes) {
  const std::string list = NormaliseCodes("27,14,36,114,7,13");
  EXPECT_EQ(PrinterCodeText(list), "\x1B\x0E\x24\x72\x07\x0D");
  EXPECT_EQ(PrinterCodeText(NormaliseCodes("27 14;36")), "\x1B\x0E\x24");
  EXPECT_EQ(PrinterCodeText(NormaliseCodes("x,0")), std::string(2, '\0'));
  EXPECT_EQ(PrinterCodeText(NormaliseCodes("  ")), "");
}

TEST(CodeListPrinting, AnyTypedTextSendsTheCodesItsListShows) {
  std::mt19937 random(11);
  const std::string alphabet = "0123456789012345,;:.+- xA";
  for (int round = 0; round < 2000; ++round) {
    std::string typed;
    const int length = int(random() % 70);
    for (int i = 0; i < length; ++i) typed += alphabet[random() % alphabet.size()];
    const std::string list = NormaliseCodes(typed);
    SCOPED_TRACE("[" + typed + "] -> [" + list + "]");
    ASSERT_EQ(PrinterCodeText(list), CharactersShown(list));
    ASSERT_EQ(PrinterCodeText(Trim(list)), CharactersShown(list));
  }
}

}  // namespace
}  // namespace taplog
