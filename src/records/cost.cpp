#include "records/cost.h"

#include "console/text.h"

namespace taplog {

namespace {

constexpr const char* kCostMask = "####.##";
// Seven places before the point: every value a COST of seven characters
// holds without an exponent.
constexpr const char* kValueMask = "#######.##";

}  // namespace

std::string CostText(const std::string& text) {
  return FormatNumber(LeadingNumberText(text), kCostMask);
}

int64_t CostInCents(const std::string& text) {
  const std::string value = FormatNumber(LeadingNumberText(text), kValueMask);
  if (value.empty() || value[0] == '%') return 0;
  int64_t cents = 0;
  bool negative = false;
  for (const char c : value) {
    if (c == '-') negative = true;
    if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
  }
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
