#include "reports/printer_codes.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "console/text.h"

namespace taplog {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of the number at from on, read as far as characters can belong
// to one: blanks, a sign, digits with one point, an exponent (E or D).
// 0 when no digit comes.
double LeadingNumber(const std::string& text, size_t from) {
  size_t at = from;
  while (at < text.size() && text[at] == ' ') ++at;
  std::string number;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) number += text[at++];
  bool digits = false, point = false;
  for (; at < text.size(); ++at) {
    if (IsDigit(text[at])) {
      digits = true;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += text[at];
  }
  if (!digits) return 0;
  if (at + 1 < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' ||
                               text[at] == 'd')) {
    size_t e = at + 1;
    std::string exponent = "e";
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) exponent += text[e++];
    const size_t firstDigit = e;
    while (e < text.size() && IsDigit(text[e]) && e - firstDigit < 3) exponent += text[e++];
    if (e > firstDigit) number += exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace

std::string PrinterCodeText(const std::string& codes) {
  std::string out;
  if (Trim(codes).empty()) return out;
  size_t from = 0;
  for (;;) {
    const double value = std::round(LeadingNumber(codes, from));
    if (value >= 0 && value <= 255) out += static_cast<char>(static_cast<int>(value));
    const size_t comma = codes.find(',', from);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return out;
}

std::string PrintableText(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  return out;
}

}  // namespace taplog
