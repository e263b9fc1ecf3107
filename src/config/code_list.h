// Code lists: the printer codes of the settings (PrinterCodes, LabelCodes)
// in the form the configuration screen shows, edits and saves: decimal
// character codes 0-255 separated by commas, no blanks, filled up with
// blanks to 60 characters ("27,14,36" and 52 blanks). Loading removes the
// blanks again, and the printouts turn the list into characters; a list in
// this form reads back as exactly the codes it shows.
#pragma once

#include <string>

namespace taplog {

constexpr int kCodeListWidth = 60;

// The code-list form of a codes text as typed. The text is cut into pieces
// at each of + , - ; : . and blank; each piece of 1 to 3 characters gives
// the code of the digits at its start (0 when it starts with none), kept
// when below 256; other pieces give nothing. So "27 14;36" gives 27,14,36,
// while 300, 1234 and empty pieces disappear and "x" gives 0. Codes that do
// not fit in 60 characters are left out whole: a number is never cut.
std::string NormaliseCodes(const std::string& codes);

}  // namespace taplog
