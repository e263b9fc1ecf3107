// The statistics' counting and result rows, and the scrollable result
// window on the in-memory console.
#include "reports/statistics.h"

#include <gtest/gtest.h>

#include "console/screen/colour_scheme.h"
#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "records/cost.h"
#include "report_fixtures.h"
#include "support/program_driver.h"
#include "support/screen_asserts.h"

namespace taplog {
namespace {

using testing::BuiltInCodes;
using testing::Record;

const char kLine = '\xC4';

// Records of these codes and cost, counted into totals the times given.
struct Counted {
  // The values in the tests' braces follow this order: category, rating, origin, cost, times.
  char category, rate, origin;
  const char* cost;
  int times;
};
void Count(StatisticTotals& totals, std::initializer_list<Counted> rows) {
  for (const Counted& c : rows) {
    const TapeRecord r = Record("", "")
                             .Set(FieldId::CATEGORY, c.category)
                             .Set(FieldId::RATE, c.rate)
                             .Set(FieldId::ORIGIN, c.origin)
                             .Set(FieldId::COST, c.cost);
    // One record is built and counted again and again, which keeps a case of 40,000 records cheap.
    for (int i = 0; i < c.times; ++i) CountRecord(totals, r);
  }
}

TEST(StatisticsCounting, CodesCompareExactly) {
  struct Case {
    char code;
    // A capital letter's category is its place in the alphabet, A = 1 to Z = 26, while ratings
    // number G, P, 3, R, X, N from 1 to 6. Everything else is 0, small letters included, since the
    // comparison does not fold case.
    int category, rating;  // origin reads like category
  } cases[] = {
      {'A', 1, 0}, {'Z', 26, 0}, {'C', 3, 0}, {' ', 0, 0}, {'a', 0, 0}, {'@', 0, 0},
      {'[', 0, 0}, {'G', 7, 1},  {'P', 16, 2}, {'3', 0, 3}, {'R', 18, 4}, {'X', 24, 5},
      {'N', 14, 6}, {'g', 0, 0}, {'?', 0, 0}, {'p', 0, 0}, {'\0', 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("code [") + c.code + "]");
    const TapeRecord r = Record("", "")
                             .Set(FieldId::CATEGORY, c.code)
                             .Set(FieldId::RATE, c.code)
                             .Set(FieldId::ORIGIN, c.code);
    EXPECT_EQ(CodeNumberOf(Statistic::Category, r), c.category);
    EXPECT_EQ(CodeNumberOf(Statistic::Origin, r), c.category);
    EXPECT_EQ(CodeNumberOf(Statistic::Rating, r), c.rating);
  }
  // The sizes leave out number 0, the unknown codes. The result tables therefore have one row
  // more, 27 and 7.
  EXPECT_EQ(StatisticSize(Statistic::Category), 26);
  EXPECT_EQ(StatisticSize(Statistic::Rating), 6);
}

// A cost counts what the record form shows for it.
TEST(StatisticsCounting, ACostCountsWhatTheFormShows) {
  StatisticTotals totals = EmptyTotals(Statistic::Category);
  for (const char* cost : {"1.5E3", "3.999", "12ab", "-1.005", "oops"})
    Count(totals, {{'C', 'G', 'P', cost, 1}});
  // In the order of the costs: 1.5E3 is 1500.00, 3.999 rounds to 4.00, 12ab counts as 12.00, and
  // -1.005 rounds away from zero to -1.01. "oops" adds no cents but is still one of the five
  // records counted. Index 3 is the category C.
  EXPECT_EQ(totals.cents[3], 150000 + 400 + 1200 - 101);
  EXPECT_EQ(totals.counts[3], 5u);
}

TEST(StatisticsRows, CountsAndTotalsShowInTheirFields) {
  const CodeTables codes = BuiltInCodes();
  StatisticTotals totals = EmptyTotals(Statistic::Category);
  // The blank and the small s both count as unknown, so row 0 shows 2 records; their costs are
  // 0.00 and 1.00.
  Count(totals, {{'C', 'G', 'P', "   0.00", 1234}, {'S', 'G', 'P', "12345.5", 1},
                 {' ', 'G', 'P', "  x", 1}, {'s', 'G', 'P', "   1.00", 1}});
  const ResultTable table = BuildResultTable(totals, codes);
  ASSERT_EQ(table.rows.size(), 27u);
  EXPECT_EQ(table.heading,
            "Category" + std::string(8, kLine) + "Count" + std::string(6, kLine) + "Cost");
  EXPECT_EQ(table.rows[0], "(?)unknown     " "     2" "      1.00");
  // A total of zero leaves the cost field empty, even with 1,234 records counted.
  EXPECT_EQ(table.rows[3], "(C)omedy       " " 1,234" "          ");
  EXPECT_EQ(table.rows[19], "(S)ci-Fi       " "     1" " 12,345.50");
  // A code without records shows neither count nor cost. The row keeps its full 31 characters: 15
  // for the name, 6 for the count, 10 for the cost.
  EXPECT_EQ(table.rows[2], "(B)" + std::string(28, ' '));
}

TEST(StatisticsRows, RatingAndOriginTables) {
  const CodeTables codes = BuiltInCodes();
  StatisticTotals rating = EmptyTotals(Statistic::Rating);
  Count(rating, {{'C', 'g', 'P', "   2.00", 1}, {'C', 'P', 'P', "   3.00", 1}});
  const ResultTable table = BuildResultTable(rating, codes);
  ASSERT_EQ(table.rows.size(), 7u);
  EXPECT_EQ(table.heading,
            "Rating" + std::string(10, kLine) + "Count" + std::string(6, kLine) + "Cost");
  EXPECT_EQ(table.rows[0], "(?)unknown     " "     1" "      2.00");
  // The name is cut at its 15 characters so that the count stays in its column.
  EXPECT_EQ(table.rows[2], "(P)arental Guid" "     1" "      3.00");
  EXPECT_EQ(BuildResultTable(EmptyTotals(Statistic::Origin), codes).heading,
            "Origin" + std::string(10, kLine) + "Count" + std::string(6, kLine) + "Cost");
  // T is the 20th letter, hence row 20.
  EXPECT_EQ(BuildResultTable(EmptyTotals(Statistic::Origin), codes).rows[20],
            "(T)elevision" + std::string(19, ' '));
}

// A category of 40,000 records costing 1,200,000.00 in all: a 16-bit count
// would wrap and the 10-character cost field would show "%" in place of its
// first digits. Both fields grow by what they need, keeping one blank in
// front.
TEST(StatisticsRows, LargeCountsAndTotalsKeepEveryDigit) {
  const CodeTables codes = BuiltInCodes();
  StatisticTotals totals = EmptyTotals(Statistic::Category);
  Count(totals, {{'D', 'G', 'P', "  30.00", 40000}, {'H', 'G', 'P', "   0.01", 1}});
  const ResultTable table = BuildResultTable(totals, codes);
  // The count needs six characters and a blank, one more than its usual field, and the cost grows
  // from 10 to 13. The heading widens by the same four, from 31 to 35, and the rows with small
  // numbers are padded to match.
  EXPECT_EQ(table.rows[4], "(D)            " " 40,000" " 1,200,000.00");
  EXPECT_EQ(table.rows[8], "(H)orror       " "      1" "         0.01");
  EXPECT_EQ(table.heading,
            "Category" + std::string(9, kLine) + "Count" + std::string(9, kLine) + "Cost");
  for (const std::string& row : table.rows) EXPECT_EQ(row.size(), table.heading.size());
}

// The largest catalogue the engine can hold, every record at the largest
// cost a 7-character field gives: still exact, and the window still fits.
TEST(StatisticsRows, TheLargestTotalsFitTheScreen) {
  StatisticTotals totals = EmptyTotals(Statistic::Category);
  // Set directly, because counting this many records one by one would take far too long. The
  // number is the largest an unsigned 32-bit count can hold.
  totals.counts[1] = 4294967295u;
  // The count is widened before multiplying, so the product is worked out in 64 bits. It comes to
  // about 4.3E18 cents, under the limit of about 9.2E18.
  totals.cents[1] = int64_t(4294967295u) * CostInCents("9999999");
  totals.counts[2] = 4294967295u;
  totals.cents[2] = int64_t(4294967295u) * CostInCents("-999999");
  const ResultTable table = BuildResultTable(totals, BuiltInCodes());
  EXPECT_EQ(table.rows[1].substr(15), " 4,294,967,295 42,949,668,655,032,705.00");
  EXPECT_EQ(table.rows[2].substr(15), " 4,294,967,295 -4,294,963,000,032,705.00");
  // The 25 covers what surrounds the rows: for rows of 31 characters the frame starts at column 20
  // and the shadow ends at column 56, which is 31 + 25.
  EXPECT_LE(int(table.heading.size()) + 25, kScreenColumns);
}

// ---------------------------------------------------------- result window

std::vector<std::string> Rows(int n) {
  std::vector<std::string> rows;
  for (int i = 0; i < n; ++i) {
    std::string row = "row " + std::to_string(i);
    // Dots fill each row to the 31 characters of a normal table, so a check can see where the row
    // ends.
    row.resize(31, '.');
    rows.push_back(row);
  }
  return rows;
}

ProgramDriver::Program ResultWindow(int n) {
  // The number of rows is captured by value because the returned program runs after this function
  // has ended.
  return [n](Console& con) {
    ColourTable colours;
    FillColourTable(colours, true);
    std::string heading(31, '-');
    heading.replace(0, 7, "Heading");
    ShowResultTable(con, Rows(n), heading, colours);
    return 0;
  };
}

TEST(StatisticsWindow, TwentySevenRowsSpanRowsOneToTwentyTwoAndScrollToTheLast) {
  ProgramDriver d(ResultWindow(27));
  ASSERT_TRUE(d.WaitIdle());
  const Console& con = d.screen();
  ExpectCell(con, 1, 20, 218, Attr(15, 1));
  ExpectText(con, 1, 21, "Heading-----", Attr(15, 1));
  ExpectCell(con, 1, 54, 191, Attr(15, 1));
  ExpectCell(con, 22, 20, 192, Attr(15, 1));
  // Two blanks separate the 31 characters of the row from the right border at column 54.
  ExpectText(con, 2, 21, "row 0" + std::string(26, '.') + "  ", Attr(14, 1));
  ExpectText(con, 21, 21, "row 19", Attr(14, 1));
  ExpectAttr(con, 23, 22, kShadowAttribute, 35);  // shadow to column 56
  ExpectAttr(con, 2, 55, kShadowAttribute, 2);
  // The window shows 20 of the 27 rows, so seven presses reach the end and the other three must do
  // nothing. Row 7 is then at the top and row 26 at the bottom.
  for (int i = 0; i < 10; ++i) d.Press(kKeyDown);
  d.Press(kKeyEnter);  // does not close
  ASSERT_TRUE(d.WaitIdle());
  ExpectText(d.screen(), 21, 21, "row 26");
  ExpectText(d.screen(), 2, 21, "row 7.");
  // A single press moves the view at once, which shows that the extra presses at the end were not
  // stored up.
  d.Press(kKeyUp);
  ASSERT_TRUE(d.WaitIdle());
  ExpectText(d.screen(), 2, 21, "row 6.");
  d.Press(kKeyEsc);
  EXPECT_EQ(d.WaitEnd(), 0);
}

TEST(StatisticsWindow, SevenRowsSpanRowsEightToSixteen) {
  ProgramDriver d(ResultWindow(7));
  ASSERT_TRUE(d.WaitIdle());
  const Console& con = d.screen();
  ExpectCell(con, 8, 20, 218, Attr(15, 1));
  ExpectCell(con, 16, 20, 192, Attr(15, 1));
  ExpectText(con, 9, 21, "row 0");
  ExpectText(con, 15, 21, "row 6");
  // All seven rows are visible, so there is nothing to scroll: neither direction may move row 0
  // from the top.
  d.Press(kKeyDown).Press(kKeyUp).Press(kKeyUp);
  ASSERT_TRUE(d.WaitIdle());
  ExpectText(d.screen(), 9, 21, "row 0");
  d.Press(kKeyEsc);
  EXPECT_EQ(d.WaitEnd(), 0);
  ExpectRow(d.screen(), 9, "");  // the screen under it is back
}

}  // namespace
}  // namespace taplog
