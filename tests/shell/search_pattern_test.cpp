// The search's test of a record image: the answer of Find(1, image, text).
#include <gtest/gtest.h>

#include <random>

#include "catalogue/tape_record.h"
#include "console/base/text.h"
#include "shell/search.h"

namespace taplog {
namespace {

bool Holds(const std::string& image, const std::string& text) {
  return RecordHoldsText(MakeSearchPattern(text), image);
}

TEST(SearchPattern, CaseOfLettersAndQuestionMarks) {
  struct Case {
    std::string image, text;
    bool holds;
  } cases[] = {
      {"THE ALIEN", "alien", true},   {"the alien", "ALIEN", true}, {"ALIEN", "a?ien", true},
      {"ALIEN", "al?en?", false},     {"ALIEN", "?????", true},     {"ALIEN", "??????", false},
      {"ALIEN", "", true},            {"AB", "abc", false},         {"X?Y", "x?y", true},
      {"[x]", "{X}", false},          {"\x82", "\x90", false},      {"n", "N", true},
      {"a-b", "A-B", true},           {"ab", "?b", true},           {"ab", "a?", true},
      {"abcabd", "abd", true},        {"9", "9", true},             {"ALIEN", "lien", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Holds(c.image, c.text), c.holds) << "[" << c.image << "] [" << c.text << "]";
  }
}

// A record is matched as stored, its fields side by side: a text may run
// from the blanks after TITLE into STARS, and codes are found as letters.
TEST(SearchPattern, FieldsSideBySide) {
  TapeRecord r;
  r.Set(FieldId::TITLE, "ALIEN");
  r.Set(FieldId::STARS, "J");
  r.Set(FieldId::CATEGORY, "H");
  EXPECT_TRUE(Holds(r.Image(), " jh"));   // TITLE's last blank, STARS, CATEGORY
  EXPECT_FALSE(Holds(r.Image(), "horror"));  // the category name is not stored
}

// Random texts over a small alphabet, so that matches and near matches are
// common: the answer is always Find's.
TEST(SearchPattern, AgreesWithFind) {
  std::mt19937 random(3);
  const std::string alphabet = "aAbB?? -\xE9";
  auto text = [&](int most) {
    std::string t;
    const int length = int(random() % (most + 1));
    for (int i = 0; i < length; ++i) t += alphabet[random() % alphabet.size()];
    return t;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string image = text(12);
    if (image.empty()) image = "a";
    const std::string pattern = text(5);
    ASSERT_EQ(Holds(image, pattern), Find(1, image, pattern) > 0)
        << "[" << image << "] [" << pattern << "]";
  }
}

}  // namespace
}  // namespace taplog
