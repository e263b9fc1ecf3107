// Code lists as the configuration screen normalises them, and the form that
// reaches the file and comes back from it.
#include "config/code_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "config/configuration.h"
#include "console/base/text.h"
#include "records/code_tables.h"

namespace taplog {
namespace {

std::string Padded(const std::string& list) {
  return list + std::string(kCodeListWidth - list.size(), ' ');
}

// The codes of a text in the code-list form, or false when it is not in the
// form: 60 characters, decimal codes 0-255 without leading zeros separated
// by single commas, then only blanks.
bool ReadCodeList(const std::string& text, std::vector<int>& codes) {
  codes.clear();
  if (text.size() != size_t(kCodeListWidth)) return false;
  const std::string list = TrimRight(text);
  if (list.empty()) return true;
  size_t at = 0;
  for (;;) {
    const size_t end = std::min(list.find(',', at), list.size());
    const std::string piece = list.substr(at, end - at);
    if (piece.empty() || piece.size() > 3 || (piece.size() > 1 && piece[0] == '0')) return false;
    for (char c : piece) {
      if (c < '0' || c > '9') return false;
    }
    const int code = std::stoi(piece);
    if (code > 255) return false;
    codes.push_back(code);
    if (end == list.size()) return true;
    at = end + 1;
  }
}

TEST(CodeList, TypedTextsBecomeCommaSeparatedCodes) {
  struct Case {
    const char* typed;
    const char* list;
  } cases[] = {
      {"27 14;36", "27,14,36"},
      {"27,14,36,114,7,13", "27,14,36,114,7,13"},
      {"  27  ", "27"},
      {"", ""},
      {"     ", ""},
      {"300,1234,27", "27"},          // values from 256 and pieces of four characters go
      {"x", "0"},                      // a piece without a number at its start gives 0
      {"1a,b2", "1,0"},
      {"27,,14", "27,14"},             // empty pieces give nothing
      {"+27-14.36:1;2 3", "27,14,36,1,2,3"},
      {"007,255,256", "7,255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(NormaliseCodes(c.typed), Padded(c.list));
  }
  EXPECT_EQ(NormaliseCodes(std::string("27\0" "14", 5)), Padded("27,14")) << "a NUL is a blank";
}

// Twenty codes of three digits take 79 characters: the list ends after the
// last code that fits whole, never in the middle of one.
TEST(CodeList, ALongListEndsAfterTheLastWholeCode) {
  std::string typed;
  for (int i = 0; i < 20; ++i) typed += "123 ";
  const std::string list = NormaliseCodes(typed);
  std::string expected = "123";
  for (int i = 1; i < 15; ++i) expected += ",123";  // 15 codes: 59 characters
  EXPECT_EQ(list, Padded(expected));

  // A list that fills the 60 characters exactly keeps every code.
  std::string exact = "10";
  for (int i = 0; i < 29; ++i) exact += ",1";
  ASSERT_EQ(exact.size(), 60u);
  EXPECT_EQ(NormaliseCodes(exact), exact);
}

// Whatever is typed, the result is in the code-list form and normalising it
// again changes nothing.
TEST(CodeList, AnyTextGivesTheForm) {
  std::mt19937 random(7);
  const std::string alphabet = "0123456789012345,;:.+- xA";
  for (int round = 0; round < 2000; ++round) {
    std::string typed;
    const int length = int(random() % 70);
    for (int i = 0; i < length; ++i) typed += alphabet[random() % alphabet.size()];
    SCOPED_TRACE("[" + typed + "]");
    const std::string list = NormaliseCodes(typed);
    std::vector<int> codes;
    ASSERT_TRUE(ReadCodeList(list, codes)) << "[" << list << "]";
    EXPECT_EQ(NormaliseCodes(list), list);
  }
}

// The list is saved as shown; loading removes the blanks, and the screen
// shows the loaded text as the same list again.
TEST(CodeList, SavedAndLoadedTheListStaysTheSame) {
  CodeTables tables;
  LoadBuiltInCodeTables(tables);
  Settings settings;
  settings.PrinterCodes = NormaliseCodes("27 14;36");
  settings.LabelCodes = NormaliseCodes("");
  const std::string text = ConfigurationText(settings, tables);
  Settings loaded;
  ApplyConfigurationLines(SplitConfigurationLines(text), loaded, tables);
  EXPECT_EQ(loaded.PrinterCodes, "27,14,36");
  EXPECT_EQ(NormaliseCodes(loaded.PrinterCodes), settings.PrinterCodes);
  std::vector<int> codes;
  ASSERT_TRUE(ReadCodeList(settings.PrinterCodes, codes));
  EXPECT_EQ(codes, (std::vector<int>{27, 14, 36}));
  EXPECT_EQ(NormaliseCodes(loaded.LabelCodes), std::string(kCodeListWidth, ' '));
}

}  // namespace
}  // namespace taplog
