// What a COST is worth: one reading for the record form, the statistics and
// the insurance report.
#include "records/cost.h"

#include <gtest/gtest.h>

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
      {"9999999", 999999900}, {"-999999", -99999900},
      {"1E7", 0},        {"9E99", 0},  // beyond what seven characters hold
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

TEST(CentsText, RightJustifiedInTheMask) {
  EXPECT_EQ(CentsText(1995, "####.##"), "  19.95");
  EXPECT_EQ(CentsText(12345678, ",#######.##"), " 123,456.78");
  EXPECT_EQ(CentsText(123456789, ",#######.##"), "%234,567.89");  // too wide: marked
  EXPECT_EQ(CentsText(-5, "####.##"), "  -0.05");
}

}  // namespace
}  // namespace taplog
