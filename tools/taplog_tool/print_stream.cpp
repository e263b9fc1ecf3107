#include "print_stream.h"

#include <cstring>

namespace taplog::tool {
namespace {

constexpr char kBackspace = 8, kTab = 9, kLineFeed = 10, kFormFeed = 12, kReturn = 13, kEscape = 27;
constexpr unsigned char kDelete = 127;
constexpr size_t kTabStop = 8;

bool IsControl(unsigned char byte) { return byte < 32 || byte == kDelete; }

bool OneOf(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

// The printer as the bytes move it: the line being printed, the head's
// column, the pitch, and the sections so far.
struct PrinterState {
  std::vector<PrintSection> sections{1};
  PrintedLine line;
  size_t column = 0;
  bool inked = false;  // the line holds a character
  bool compressed = false;
  size_t printerCodesEnd = std::string::npos;  // where the last PrinterCodes ended
};

void Print(PrinterState& p, unsigned char byte) {
  if (byte != ' ') {
    if (!p.inked) p.line.compressed = p.compressed;
    p.inked = true;
    if (p.line.cells.size() <= p.column) p.line.cells.resize(p.column + 1, ' ');
    p.line.cells[p.column] = static_cast<char>(byte);
  }
  ++p.column;
}

// The line goes onto the sheet: always at a line feed, elsewhere only when
// it holds a character (the head's place alone prints nothing).
void EndLine(PrinterState& p, bool lineFeed) {
  if (lineFeed || p.inked) {
    if (!p.inked) p.line.compressed = p.compressed;
    const size_t end = p.line.cells.find_last_not_of(' ');
    p.line.cells.resize(end == std::string::npos ? 0 : end + 1);
    p.sections.back().lines.push_back(p.line);
  }
  p.line = PrintedLine{};
  p.column = 0;
  p.inked = false;
}

void EndSection(PrinterState& p, bool formFeed) {
  EndLine(p, false);
  p.sections.back().formFeed = formFeed;
  p.sections.emplace_back();
}

void BeginPrintout(PrinterState& p) {
  if (p.inked || !p.sections.back().lines.empty()) EndSection(p, false);
  p.sections.back().beginsPrintout = true;
}

bool SequenceAt(const std::string& bytes, size_t at, const std::string& sequence) {
  return !sequence.empty() && IsControl(static_cast<unsigned char>(sequence[0])) &&
         bytes.compare(at, sequence.size(), sequence) == 0;
}

// A configured sequence at bytes[at]: its length (the longer when both
// match), 0 when none.
size_t ConfiguredSequence(PrinterState& p, const std::string& bytes, size_t at,
                          const PrinterSequences& codes) {
  const bool printer = SequenceAt(bytes, at, codes.printerCodes);
  const bool label = SequenceAt(bytes, at, codes.labelCodes);
  if (label && (!printer || codes.labelCodes.size() > codes.printerCodes.size())) {
    if (at != p.printerCodesEnd) BeginPrintout(p);
    p.compressed = true;
    return codes.labelCodes.size();
  }
  if (!printer) return 0;
  BeginPrintout(p);
  p.compressed = false;
  p.printerCodesEnd = at + codes.printerCodes.size();
  return codes.printerCodes.size();
}

void Control(PrinterState& p, char byte) {
  switch (byte) {
    case kLineFeed:
      EndLine(p, true);
      break;
    case kReturn:
      p.column = 0;
      break;
    case kFormFeed:
      EndSection(p, true);
      break;
    case kBackspace:
      if (p.column > 0) --p.column;
      break;
    case kTab:
      p.column = (p.column / kTabStop + 1) * kTabStop;
      break;
    default:
      break;  // taken out
  }
}

size_t Byte(const std::string& bytes, size_t at) {
  return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0;
}

}  // namespace

// The dot-matrix printers' escape commands (ESC/P): bit images with their
// data (K L Y Z: nL nH and the bytes; * and ^: a mode, nL nH and the
// columns' bytes), ESC ( with its length, tab stop lists ended by a NUL,
// the page length C (C NUL n in inches), the commands with two parameters
// and those with one; any other command is ESC and one byte.
size_t EscapeSequenceLength(const std::string& bytes, size_t at) {
  const size_t left = bytes.size() - at;
  auto within = [left](size_t length) { return length < left ? length : left; };
  if (left < 2) return left;
  const char command = bytes[at + 1];
  const size_t count = Byte(bytes, at + 2) + 256 * Byte(bytes, at + 3);  // nL nH
  if (OneOf("KLYZ", command)) return within(4 + count);
  if (command == '*' || command == '^') {  // m nL nH, then the columns' bytes
    const size_t mode = Byte(bytes, at + 2);
    const size_t columns = Byte(bytes, at + 3) + 256 * Byte(bytes, at + 4);
    const size_t perColumn = command == '^' ? 2 : mode >= 32 ? 3 : 1;
    return within(5 + columns * perColumn);
  }
  if (command == '(') return within(5 + Byte(bytes, at + 3) + 256 * Byte(bytes, at + 4));
  if (command == 'B' || command == 'D') {  // tab stops, ended by a NUL
    const size_t end = bytes.find('\0', at + 2);
    return end == std::string::npos ? left : end - at + 1;
  }
  if (command == 'C') return within(Byte(bytes, at + 2) == 0 ? 4 : 3);
  if (OneOf("$\\ef?", command)) return within(4);
  if (OneOf("!-W3AJlQNxkSptRUwaqrj +ms%Ii/\x19", command)) return within(3);
  return 2;
}

std::vector<PrintSection> ReadPrintStream(const std::string& bytes, const PrinterSequences& codes) {
  PrinterState p;
  size_t at = 0;
  while (at < bytes.size()) {
    if (const size_t length = ConfiguredSequence(p, bytes, at, codes)) {
      at += length;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (byte == kEscape) {
      at += EscapeSequenceLength(bytes, at);
      continue;
    }
    if (IsControl(byte)) {
      Control(p, static_cast<char>(byte));
    } else {
      Print(p, byte);
    }
    ++at;
  }
  EndLine(p, false);
  if (p.sections.back().lines.empty()) p.sections.pop_back();
  return p.sections;
}

bool HoldsText(const std::vector<PrintSection>& sections) {
  for (const PrintSection& section : sections) {
    for (const PrintedLine& line : section.lines) {
      if (!line.cells.empty()) return true;
    }
  }
  return false;
}

}  // namespace taplog::tool
