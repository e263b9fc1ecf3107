#include "records/cost.h"

#include "console/base/text.h"

namespace taplog {

namespace {

constexpr const char* kCostMask = "####.##";
// Values from 10,000,000 on count as 0: seven places before the point hold
// every value a COST of seven characters holds without an exponent.
constexpr size_t kMostWholeDigits = 7;
constexpr int64_t kLimitCents = 1000000000;
constexpr const char* kWideMask = "############.##";  // wider than the limit

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cost in the form's own picture (blanks, a minus, digits, a point and two
// decimals, as "  12.50" or " -3.00") read at once: the walks of a large
// catalogue read every record's cost, and nearly every one is stored so.
// False for any other text.
bool ReadPicture(const std::string& text, int64_t& cents) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  int64_t value = 0;
  const size_t firstDigit = i;
  for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
  if (i - firstDigit > kMostWholeDigits || i + 3 != text.size() || text[i] != '.' ||
      !IsDigit(text[i + 1]) || !IsDigit(text[i + 2])) {
    return false;
  }
  value = value * 100 + (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
  cents = negative ? -value : value;
  return true;
}

}  // namespace

std::string CostText(const std::string& text) {
  return FormatNumber(LeadingNumberText(text), kCostMask);
}

int64_t CostInCents(const std::string& text) {
  int64_t cents = 0;
  if (ReadPicture(text, cents)) return cents;
  const std::string value = FormatNumber(LeadingNumberText(text), kWideMask);
  if (value.empty() || value[0] == '%') return 0;
  bool negative = false;
  for (const char c : value) {
    if (c == '-') negative = true;
    if (IsDigit(c)) cents = cents * 10 + (c - '0');
  }
  if (cents >= kLimitCents) return 0;
  return negative ? -cents : cents;
}

std::string CentsText(int64_t cents, const std::string& mask) {
  const bool negative = cents < 0;
  const int64_t magnitude = negative ? -cents : cents;
  std::string fraction = std::to_string(magnitude % 100);
  if (fraction.size() < 2) fraction = "0" + fraction;
  return FormatNumber((negative ? "-" : " ") + std::to_string(magnitude / 100) + "." + fraction,
                      mask);
}

}  // namespace taplog
