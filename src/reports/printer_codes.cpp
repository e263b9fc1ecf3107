/*
 * Converts settings and record text for the printer: PrinterCodeText builds the characters to send
 * from typed numbers, PrintableText blanks control characters found in data.
 */
#include "reports/printer_codes.h"

#include <cmath>
#include <cstdlib>

#include "console/base/text.h"

namespace taplog {

std::string PrinterCodeText(const std::string& codes) {
  std::string out;
  // Without this a blank text would pass through the loop once and send character 0.
  if (Trim(codes).empty()) return out;
  size_t from = 0;
  for (;;) {
    const double value =
        std::round(std::strtod(LeadingNumberText(codes.substr(from)).c_str(), nullptr));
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
