// The insurance report, byte for byte.
#include "reports/insurance_report.h"

#include <gtest/gtest.h>

#include "catalogue/engine/table_engine.h"
#include "report_fixtures.h"

namespace taplog {
namespace {

using testing::BuiltInCodes;
using testing::OneRecordItems;
using testing::PrintedLines;
using testing::Record;

const std::string kRule(77, '-');
const std::string kColumns =
    " Tape#      Title                               Year  Category           Cost";

// A horror film of 1986 at the cost given: the rows of these reports.
TapeRecord Horror1986(const std::string& tape, const std::string& title, const std::string& cost) {
  // The cost is passed as text, so that a test can also give one that is no number.
  return Record(tape, title)
      .Set(FieldId::COST, cost)
      .Set(FieldId::CIRCA, "1986")
      .Set(FieldId::CATEGORY, 'H');
}

// The title and the 35 blanks fill 63 characters, so the page number begins at the 71st on every
// page.
std::string HeadingLine(int page) {
  return " Tape Log - Insurance Report" + std::string(35, ' ') + "Page:  " + std::to_string(page);
}

TEST(InsuranceReport, OnePageWithTotalsByteForByte) {
  const CodeTables codes = BuiltInCodes();
  Settings settings;
  settings.PrinterCodes = "27,64";
  // Two recordings share tape 1, which makes 3 recordings but only 2 tapes in the closing total.
  // The cost "oops" has no leading number: it prints as 0.00 and adds nothing, yet its recording
  // is counted, so the sum is 19.95 + 5.05 = 25.00.
  const std::vector<TapeRecord> records = {
      Horror1986("         1", "ALIEN", "  19.95"),
      Horror1986("         1", "ALIENS", "   5.05"),
      Horror1986("         2", "THE FLY", "  oops")};
  const std::string bytes =
      PrintoutBytes(InsurancePrintout(settings, codes), OneRecordItems(records));
  // Builds a row in its fixed columns: a tape number right-aligned in 10 characters, a title
  // filled to 35, and a cost of 7 characters. It takes one-character tape numbers only, because
  // the nine blanks before them are fixed.
  auto row = [](const std::string& tape, const std::string& title, const std::string& cost) {
    std::string t = title;
    t.resize(35, ' ');
    return " " + std::string(9, ' ') + tape + " " + t + " 1986  Horror          " + cost;
  };
  const std::string expected =
      "\x1b@" + HeadingLine(1) + "\r\n\r\n" + kColumns + "\r\n" + kRule + "\r\n" +
      row("1", "ALIEN", "  19.95") + "\r\n" + row("1", "ALIENS", "   5.05") + "\r\n" +
      row("2", "THE FLY", "   0.00") + "\r\n" + kRule + "\r\n" +
      " Page 1 total: 3 recordings" + std::string(39, ' ') + "      25.00\r\n\r\n" +
      " Collection total: 3 recordings on 2 tapes" + std::string(24, ' ') + "      25.00\r\n\f";
  EXPECT_EQ(bytes, expected);
  for (const std::string& line : PrintedLines(bytes)) EXPECT_LE(line.size(), 80u);
}

// Each cost is worth what the record form shows for it, and the statistics
// add up: its leading number, rounded to cents.
TEST(InsuranceReport, ListsEachCostAsTheFormShowsIt) {
  const std::vector<TapeRecord> records = {
      Horror1986("1", "A", "3.999"),
      Horror1986("2", "B", "12ab"),
      Horror1986("3", "C", "1.5E3")};
  const std::string bytes =
      PrintoutBytes(InsurancePrintout(Settings{}, BuiltInCodes()), OneRecordItems(records));
  const std::vector<std::string> lines = PrintedLines(bytes);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[4].substr(lines[4].size() - 7), "   4.00");
  EXPECT_EQ(lines[5].substr(lines[5].size() - 7), "  12.00");
  EXPECT_EQ(lines[6].substr(lines[6].size() - 7), "1500.00");
  // The collection total adds the rounded costs, 4.00 + 12.00 + 1500.00, and unlike the rows it
  // groups thousands with a comma.
  EXPECT_NE(bytes.find("    1,516.00\r\n\f"), std::string::npos) << bytes;
}

TEST(InsuranceReport, FiftyRecordingsAPageEachWithItsTotal) {
  const CodeTables codes = BuiltInCodes();
  std::vector<TapeRecord> records;
  // One record more than a page holds, so the second page has a single row.
  for (int i = 1; i <= 51; ++i)
    records.push_back(Horror1986(std::to_string(i), "T", "   1.00"));
  const std::string bytes =
      PrintoutBytes(InsurancePrintout(Settings{}, codes), OneRecordItems(records));
  const size_t pageBreak = bytes.find('\f');
  const std::vector<std::string> first = PrintedLines(bytes.substr(0, pageBreak));
  // Four heading lines, 50 rows, then the rule and the page total. The blank line and the
  // collection total belong to the last page alone.
  ASSERT_EQ(first.size(), 4u + 50 + 2);
  // One blank fewer than after a one-digit count: the padding shrinks as the numbers grow, so that
  // the amounts stay in one column.
  EXPECT_EQ(first.back(), " Page 1 total: 50 recordings" + std::string(38, ' ') + "      50.00");
  const std::vector<std::string> second = PrintedLines(bytes.substr(pageBreak + 1));
  EXPECT_EQ(second[0], HeadingLine(2));
  EXPECT_EQ(second[6], " Page 2 total: 1 recordings" + std::string(39, ' ') + "       1.00");
  EXPECT_EQ(second[8], " Collection total: 51 recordings on 51 tapes" + std::string(22, ' ') +
                           "      51.00");
  EXPECT_EQ(bytes.back(), '\f');
}

TEST(InsuranceReport, AnEmptyCollectionIsOnePageOfNothing) {
  const CodeTables codes = BuiltInCodes();
  const std::vector<std::string> lines =
      PrintedLines(PrintoutBytes(InsurancePrintout(Settings{}, codes), {}));
  // With no rows the two rules follow each other directly. The form feed has no CR LF after it, so
  // PrintedLines returns it as a last line of its own.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       HeadingLine(1), "", kColumns, kRule, kRule,
                       " Page 1 total: 0 recordings" + std::string(39, ' ') + "       0.00", "",
                       " Collection total: 0 recordings on 0 tapes" + std::string(24, ' ') +
                           "       0.00",
                       "\f"}));
}

TEST(InsuranceReport, AReportStoppedEarlySaysItsTotalsArePartial) {
  const CodeTables codes = BuiltInCodes();
  Printout printout = InsurancePrintout(Settings{}, codes);
  // The printout's parts are called by hand here, without the loop that normally runs them. What
  // this call returns is dropped, so the bytes below are the closing's alone, but the record still
  // enters the totals the closing prints.
  printout.item({Horror1986("1", "A", "2")});
  // False tells the closing that the run did not reach the end, which brings in the line about
  // partial totals.
  const PrintTexts closing = printout.closing(false);
  std::string bytes;
  for (const std::string& text : closing) bytes += text;
  EXPECT_NE(bytes.find(" Report stopped before the end: the totals cover the recordings above.\r\n\f"),
            std::string::npos);
  EXPECT_NE(bytes.find("1 recording on 1 tape "), std::string::npos);
}

}  // namespace
}  // namespace taplog
