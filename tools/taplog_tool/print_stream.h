// The bytes printouts sent to a printer port, taken as an 80-column printer
// takes them: lines of character cells, in sections that each begin on a
// new sheet.
//   - LF ends a line (the printouts end theirs with CR LF); CR goes back to
//     the first column, so text after a lone CR prints over the line.
//   - A form feed ends the section (its page); a section ends too where a
//     printout begins (below) with text already on the sheet.
//   - BS goes back one column, HT on to the next multiple of 8. A blank
//     puts no ink on the paper, so a blank and a backspace (the printer
//     test) leave nothing; a character printed over another replaces it.
//   - The configuration's PrinterCodes and LabelCodes, as the printouts send
//     them (PrinterCodeText), are recognised whole wherever they stand, when
//     they begin with a control byte (a printable one is printed, so cannot
//     be told from the text). LabelCodes switch to COMPRESSED, PrinterCodes
//     back to NORMAL; each begins a printout (LabelCodes straight after the
//     PrinterCodes are the same printout's).
//   - Other escape sequences (ESC, its command and the command's
//     parameters and data) and the other control bytes (0-31, 127) are
//     taken out.
//   - Bytes 128-255 are characters of code page 437.
// A line is COMPRESSED when that pitch was on at its first character.
#pragma once

#include <string>
#include <vector>

namespace taplog::tool {

struct PrintedLine {
  std::string cells;  // code page 437 characters, no trailing blanks
  bool compressed = false;
};

struct PrintSection {
  std::vector<PrintedLine> lines;
  bool formFeed = false;        // ended by a form feed: its sheet is there even when empty
  bool beginsPrintout = false;  // begun by the PrinterCodes or LabelCodes
};

// The two sequences as a printer receives them ("" when not configured).
struct PrinterSequences {
  std::string printerCodes;
  std::string labelCodes;
};

std::vector<PrintSection> ReadPrintStream(const std::string& bytes, const PrinterSequences& codes);

// True when any line holds a character to print.
bool HoldsText(const std::vector<PrintSection>& sections);

// How many bytes the escape sequence at bytes[at] (an ESC) takes, the ESC
// included; never beyond the end.
size_t EscapeSequenceLength(const std::string& bytes, size_t at);

}  // namespace taplog::tool
