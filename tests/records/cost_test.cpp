// What a COST is worth: one reading for the record form, the statistics and
// the insurance report.
#include "records/cost.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace taplog {
namespace {

TEST(CostInCents, IsTheValueTheFormShows) {
  struct Case {
    std::string cost;
    int64_t cents;
  } cases[] = {
      {"  19.95", 1995}, {"   0.00", 0},     {"", 0},           {"   ", 0},
      {"abc", 0},        {"%345.68", 0},    {"12.5", 1250},     {"7", 700},
      {" -3", -300},     {"+2.5", 250},     {".5", 50},         {"1.", 100},
      {"1.005", 101},    {"1.0049", 100},   {"-1.005", -101},   {"3.999", 400},
      {"12ab", 1200},    {"1.2.3", 120},    {"1.5E3", 150000},  {"2e-2", 2},
      {"5E", 500},       {"-999.99", -99999}, {std::string("\0\0 7", 4), 700},
      {"9999999", 999999900}, {"-999999", -99999900}, {"-9999999.00", -999999900},
      {"1E7", 0},        {"-1E7", 0},   {"9E99", 0},  // beyond what seven characters hold
      {"12.50  ", 1250}, {"-.50", -50}, {"99999999.00", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.cost + "]");
    EXPECT_EQ(CostInCents(c.cost), c.cents);
    const std::string shown = CostText(c.cost);
    if (shown[0] != '%') {
      EXPECT_EQ(CentsText(c.cents, "####.##"), shown);
    }
  }
}

// Texts of seven characters, as COST holds them, most of them in the form's
// picture or close to it: the value is always the one CostText shows.
TEST(CostInCents, AgreesWithCostTextOnStoredTexts) {
  auto shownCents = [](const std::string& shown) {
    int64_t cents = 0;
    for (char c : shown)
      if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
    return shown.find('-') != std::string::npos ? -cents : cents;
  };
  std::mt19937 random(7);
  const std::string alphabet = "  -.0123456789.E+x";
  for (int round = 0; round < 20000; ++round) {
    // Every other text a stored cost with one character changed at random.
    std::string cost = CentsText(int64_t(random() % 2000000) - 1000000, "####.##");
    if (round % 2 == 0) {
      for (char& c : cost) c = alphabet[random() % alphabet.size()];
    } else {
      cost[random() % cost.size()] = alphabet[random() % alphabet.size()];
    }
    const std::string shown = CostText(cost);
    if (shown[0] == '%') continue;
    ASSERT_EQ(CostInCents(cost), shownCents(shown)) << "[" << cost << "] shows [" << shown << "]";
  }
}

TEST(CentsText, RightJustifiedInTheMask) {
  EXPECT_EQ(CentsText(1995, "####.##"), "  19.95");
  EXPECT_EQ(CentsText(12345678, ",#######.##"), " 123,456.78");
  EXPECT_EQ(CentsText(123456789, ",#######.##"), "%234,567.89");  // too wide: marked
  EXPECT_EQ(CentsText(-5, "####.##"), "  -0.05");
}

}  // namespace
}  // namespace taplog
