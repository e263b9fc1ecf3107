/*
 * Turns catalogue records into the text of a result table. EmptyTotals makes a zeroed count and
 * cost slot for each code number, with slot 0 for records without a valid code; CountRecord adds a
 * record to its slot; BuildResultTable then formats the slots in order. Slot, code number and row
 * number are the same index throughout, and the statistic stored in the totals decides which code
 * it stands for.
 */
#include "reports/statistics.h"

#include <algorithm>

#include "console/base/text.h"
#include "records/cost.h"

namespace taplog {

namespace {

constexpr int kNameField = 15;
constexpr int kCountField = 6;   // ",#####"
constexpr int kCostField = 10;   // ",######.##"
constexpr char kRule = static_cast<char>(196);

// "1234" -> "1,234" etc.: a picture mask of the given width, thousands
// separated, with decimals when asked.
std::string CountMask(int width) { return "," + std::string(size_t(width - 1), '#'); }
std::string CostMask(int width) { return "," + std::string(size_t(width - 4), '#') + ".##"; }

// A count in the number-text form FormatNumber reads: a sign position, then
// digits.
std::string CountText(uint64_t count) { return " " + std::to_string(count); }

constexpr int kWideField = 32;  // wider than any 64-bit value with its separators

// The characters a number needs at most, with its separators.
int CountWidth(uint64_t count) { return TextLength(CountFigure(count)); }
int CostWidth(int64_t cents) { return TextLength(CostFigure(cents)); }

// Each word ends where its column ends. With widths 6 and 10, "Category" is filled up to 16
// characters, "Count" ends at 21, and six more rule characters and "Cost" end at 31, the width of
// a row. The first fill length is an unsigned subtraction, so a name must not exceed countWidth +
// 10 characters; the longest has 8 against at least 16.
std::string Heading(Statistic statistic, int countWidth, int costWidth) {
  const std::string word = StatisticName(statistic);
  std::string heading = word;
  heading.append(size_t(kNameField + countWidth - 5) - word.size(), kRule);
  heading += "Count";
  heading.append(size_t(costWidth - 4), kRule);
  heading += "Cost";
  return heading;
}

}  // namespace

// Formatted in a mask wider than any 64-bit value, blanks off.
std::string CountFigure(uint64_t count) {
  return Trim(FormatNumber(CountText(count), CountMask(kWideField)));
}

std::string CostFigure(int64_t cents) { return Trim(CentsText(cents, CostMask(kWideField))); }

const char* StatisticName(Statistic statistic) {
  switch (statistic) {
    case Statistic::Rating: return "Rating";
    case Statistic::Origin: return "Origin";
    case Statistic::Category: break;
  }
  return "Category";
}

std::string StatisticRowName(Statistic statistic, const CodeTables& codes, int n) {
  // Row 0 stands for no code, so it is answered before the tables are indexed.
  if (n == 0) return "(?)unknown";
  switch (statistic) {
    case Statistic::Rating: return codes.ratingList[size_t(n)];
    case Statistic::Origin: return codes.originNames[size_t(n)];
    case Statistic::Category: break;
  }
  return codes.categoryNames[size_t(n)];
}

int StatisticSize(Statistic statistic) { return statistic == Statistic::Rating ? 6 : 26; }

int CodeNumberOf(Statistic statistic, const TapeRecord& record) {
  switch (statistic) {
    case Statistic::Category: return NameEntryOf(record.Code(FieldId::CATEGORY));
    case Statistic::Rating: return RatingEntryOf(record.Code(FieldId::RATE));
    case Statistic::Origin: return NameEntryOf(record.Code(FieldId::ORIGIN));
  }
  return 0;
}

StatisticTotals EmptyTotals(Statistic statistic) {
  StatisticTotals totals;
  totals.statistic = statistic;
  // Seven slots for rating, 27 for category and origin.
  const size_t rows = size_t(StatisticSize(statistic)) + 1;
  totals.counts.assign(rows, 0);
  totals.cents.assign(rows, 0);
  return totals;
}

void CountRecord(StatisticTotals& totals, const TapeRecord& record) {
  // The slot is not range-checked. It exists because the same statistic sized the vectors in
  // EmptyTotals, so totals.statistic must not change once counting has begun.
  const size_t n = size_t(CodeNumberOf(totals.statistic, record));
  ++totals.counts[n];
  totals.cents[n] += CostInCents(record.Get(FieldId::COST));
}

ResultTable BuildResultTable(const StatisticTotals& totals, const CodeTables& codes) {
  const size_t rows = totals.counts.size();
  int countWidth = kCountField;
  int costWidth = kCostField;
  // Both widths are settled over all rows before any row is built, so that the columns line up. A
  // count of 1,234 needs 5 + 1 characters and fits the usual 6; 12,345 widens the count column to
  // 7 in every row and in the heading.
  for (size_t n = 0; n < rows; ++n) {
    countWidth = std::max(countWidth, CountWidth(totals.counts[n]) + 1);
    costWidth = std::max(costWidth, CostWidth(totals.cents[n]) + 1);
  }
  ResultTable table;
  table.heading = Heading(totals.statistic, countWidth, costWidth);
  for (size_t n = 0; n < rows; ++n) {
    std::string row = PadOrCut(StatisticRowName(totals.statistic, codes, int(n)), kNameField);
    row += totals.counts[n] != 0 ? FormatNumber(CountText(totals.counts[n]), CountMask(countWidth))
                                 : std::string(size_t(countWidth), ' ');
    row += totals.cents[n] != 0 ? CentsText(totals.cents[n], CostMask(costWidth))
                                : std::string(size_t(costWidth), ' ');
    table.rows.push_back(row);
  }
  return table;
}

}  // namespace taplog
