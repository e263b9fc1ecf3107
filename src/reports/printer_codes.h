// The characters a printout sends besides its text: the printer codes of the
// settings, turned from their typed form ("27,14,36") into characters, and
// the record text made safe to print.
#pragma once

#include <string>

namespace taplog {

// The characters for a codes text such as "27,14,36": each comma-separated
// piece gives the character of the number at its start (LeadingNumberText:
// blanks before it skipped; a fraction rounded to the nearest whole number;
// a piece that is not a number gives character 0). Numbers outside 0-255 give nothing, as
// no character has them. A blank text gives "".
std::string PrinterCodeText(const std::string& codes);

// text with every control character (0-31 and 127) replaced by a blank, so a
// byte stored in a record can never move the paper or switch the printer's
// mode.
std::string PrintableText(const std::string& text);

}  // namespace taplog
