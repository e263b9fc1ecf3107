#include "reports/statistics.h"

#include <algorithm>

#include "console/text.h"
#include "reports/insurance_report.h"  // CentsText

namespace taplog {

namespace {

constexpr int kNameField = 15;
constexpr int kCountField = 6;   // ",#####"
constexpr int kCostField = 10;   // ",######.##"
constexpr int kCostCharactersRead = 15;
constexpr char kRule = static_cast<char>(196);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "1234" -> "1,234" etc.: a picture mask of the given width, thousands
// separated, with decimals when asked.
std::string CountMask(int width) { return "," + std::string(size_t(width - 1), '#'); }
std::string CostMask(int width) { return "," + std::string(size_t(width - 4), '#') + ".##"; }

// A count in the number-text form FormatNumber reads: a sign position, then
// digits.
std::string CountText(uint64_t count) { return " " + std::to_string(count); }

// The characters a number needs at most, with its separators: formatted in
// a mask wider than any 64-bit value, blanks off.
constexpr int kWideField = 32;
int CountWidth(uint64_t count) {
  return TextLength(Trim(FormatNumber(CountText(count), CountMask(kWideField))));
}
int CostWidth(int64_t cents) { return TextLength(Trim(CentsText(cents, CostMask(kWideField)))); }

const std::string& TableEntry(const CodeTables& codes, Statistic statistic, int n) {
  switch (statistic) {
    case Statistic::Rating: return codes.ratingList[size_t(n)];
    case Statistic::Origin: return codes.originNames[size_t(n)];
    case Statistic::Category: break;
  }
  return codes.categoryNames[size_t(n)];
}

std::string Heading(Statistic statistic, int countWidth, int costWidth) {
  const std::string word = statistic == Statistic::Category ? "Category"
                           : statistic == Statistic::Rating ? "Rating"
                                                            : "Origin";
  std::string heading = word;
  heading.append(size_t(kNameField + countWidth - 5) - word.size(), kRule);
  heading += "Count";
  heading.append(size_t(costWidth - 4), kRule);
  heading += "Cost";
  return heading;
}

}  // namespace

int StatisticSize(Statistic statistic) { return statistic == Statistic::Rating ? 6 : 26; }

int CodeNumberOf(Statistic statistic, const TapeRecord& record) {
  switch (statistic) {
    case Statistic::Category: return NameEntryOf(record.Code(CATEGORY));
    case Statistic::Rating: return RatingEntryOf(record.Code(RATE));
    case Statistic::Origin: return NameEntryOf(record.Code(ORIGIN));
  }
  return 0;
}

int64_t LeadingCostInCents(const std::string& costText) {
  const std::string text = costText.substr(0, kCostCharactersRead);
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\0')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t cents = 0;
  int decimals = -1;  // digits after the point so far; -1 before the point
  bool roundUp = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && decimals < 0) {
      decimals = 0;
    } else if (IsDigit(c)) {
      if (decimals < 2) {
        cents = cents * 10 + (c - '0');
        if (decimals >= 0) ++decimals;
      } else if (decimals == 2) {
        roundUp = c >= '5';  // the first digit dropped decides
        decimals = 3;
      }
    } else {
      break;
    }
  }
  for (int d = std::max(decimals, 0); d < 2; ++d) cents *= 10;
  if (roundUp) ++cents;
  return negative ? -cents : cents;
}

StatisticTotals EmptyTotals(Statistic statistic) {
  StatisticTotals totals;
  totals.statistic = statistic;
  const size_t rows = size_t(StatisticSize(statistic)) + 1;
  totals.counts.assign(rows, 0);
  totals.cents.assign(rows, 0);
  return totals;
}

void CountRecord(StatisticTotals& totals, const TapeRecord& record) {
  const size_t n = size_t(CodeNumberOf(totals.statistic, record));
  ++totals.counts[n];
  totals.cents[n] += LeadingCostInCents(record.Get(COST));
}

ResultTable BuildResultTable(const StatisticTotals& totals, const CodeTables& codes) {
  const size_t rows = totals.counts.size();
  int countWidth = kCountField;
  int costWidth = kCostField;
  for (size_t n = 0; n < rows; ++n) {
    countWidth = std::max(countWidth, CountWidth(totals.counts[n]) + 1);
    costWidth = std::max(costWidth, CostWidth(totals.cents[n]) + 1);
  }
  ResultTable table;
  table.heading = Heading(totals.statistic, countWidth, costWidth);
  for (size_t n = 0; n < rows; ++n) {
    std::string row =
        PadOrCut(n == 0 ? std::string("(?)unknown") : TableEntry(codes, totals.statistic, int(n)),
                 kNameField);
    row += totals.counts[n] != 0 ? FormatNumber(CountText(totals.counts[n]), CountMask(countWidth))
                                 : std::string(size_t(countWidth), ' ');
    row += totals.cents[n] != 0 ? CentsText(totals.cents[n], CostMask(costWidth))
                                : std::string(size_t(costWidth), ' ');
    table.rows.push_back(row);
  }
  return table;
}

}  // namespace taplog
