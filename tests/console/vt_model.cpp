/*
 * Replays output bytes onto an 80 by 25 grid of cells and records what was drawn and what was out
 * of place. Feed splits the bytes into CSI sequences, which go to Sequence, and code points, which
 * go to Text; colour changes pass on from Sequence to Sgr. They share the cursor and the current
 * attribute, so a cell takes the position and colour that the earlier bytes left. Unexpected
 * sequences and control bytes add a line to problems, and reading goes on.
 */
#include "vt_model.h"

#include <sstream>

namespace taplog {
namespace {

// Empty parts count as 0, so ";5" gives {0, 5}, while an empty string gives no numbers. std::stoi
// throws on a part that does not start with a number, so private parameters such as "?25" must not
// come here.
std::vector<int> Numbers(const std::string& params) {
  std::vector<int> numbers;
  std::stringstream in(params);
  for (std::string part; std::getline(in, part, ';');) {
    numbers.push_back(part.empty() ? 0 : std::stoi(part));
  }
  return numbers;
}

// ANSI colour index -> DOS colour number.
constexpr int kAnsiToDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// Nothing half-read is kept between calls, so a sequence or a code point has to lie whole within
// one call.
void VtModel::Feed(const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
        problems.push_back("ESC not starting a CSI sequence");
        ++i;
        continue;
      }
      size_t j = i + 2;
      std::string params, intermediates;
      while (j < bytes.size() && bytes[j] >= 0x30 && bytes[j] <= 0x3F) params += bytes[j++];
      while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2F) intermediates += bytes[j++];
      if (j >= bytes.size() || bytes[j] < 0x40 || bytes[j] > 0x7E) {
        problems.push_back("unfinished escape sequence");
        // Resumes at the byte that broke the sequence, not after it, so an ESC there can still
        // start a sequence of its own.
        i = j;
        continue;
      }
      Sequence(params, intermediates, bytes[j]);
      i = j + 1;
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      problems.push_back("control byte " + std::to_string(b) + " in the output");
      ++i;
      continue;
    }
    char32_t cp = b;
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (n > 1) {
      // The mask keeps the payload bits of the lead byte: E2 94 80 has n = 3 and mask 0x0F, and
      // builds 2, then 0x94, then 0x2500.
      cp = b & (0x7F >> n);
      for (int k = 1; k < n; ++k) {
        if (i + k >= bytes.size()) {
          problems.push_back("cut-off UTF-8");
          break;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      }
    }
    Text(cp);
    i += n;
  }
}

void VtModel::Text(char32_t cp) {
  if (cp >= 0x80 && cp <= 0x9F) problems.push_back("C1 control in the output");
  // Text in column 80 leaves column at 81, which is noted only if more text follows: the model
  // does not wrap.
  if (column > 80 || row > 25) {
    problems.push_back("text written past the screen without positioning");
    return;
  }
  cells[(row - 1) * 80 + (column - 1)] = {cp, attr};
  ++glyphsWritten;
  ++column;
}

void VtModel::Sequence(const std::string& params, const std::string& intermediates, char final) {
  const bool isPrivate =
      !params.empty() && std::string("?<=>").find(params[0]) != std::string::npos;
  std::vector<int> n = isPrivate ? std::vector<int>() : Numbers(params);
  // A missing or zero count means 1, so CSI C and CSI 0 C both move one column.
  int count = n.empty() || n[0] == 0 ? 1 : n[0];
  if (final == 'H' && intermediates.empty()) {
    row = n.size() > 0 && n[0] ? n[0] : 1;
    column = n.size() > 1 && n[1] ? n[1] : 1;
  } else if (intermediates.empty() && params.find_first_of("?;") == std::string::npos &&
             std::string("GdABCD").find(final) != std::string::npos) {
    if (final == 'G') column = count;
    if (final == 'd') row = count;
    if (final == 'A') row -= count;
    if (final == 'B') row += count;
    if (final == 'C') column += count;
    if (final == 'D') column -= count;
    // Both coordinates are checked after each move. After text in column 80 even a move up is
    // noted, since column is still 81.
    if (row < 1 || row > 25 || column < 1 || column > 80) {
      problems.push_back("cursor moved off the screen");
    }
  } else if (final == 'm' && intermediates.empty() && !isPrivate) {
    Sgr(params);
  } else if (final == 'J' && params == "2") {
    for (VtCell& cell : cells) cell = {U' ', attr};
    ++clears;
  } else if ((final == 'h' || final == 'l') && params == "?25") {
    cursorVisible = final == 'h';
  } else if ((final == 'h' || final == 'l') && params == "?2026") {
    // Back at 0 when every begin has had its end.
    syncDepth += final == 'h' ? 1 : -1;
  } else if (final == 'q' && intermediates == " ") {
    cursorShape = Numbers(params).empty() ? 0 : Numbers(params)[0];
  } else {
    problems.push_back("unexpected sequence CSI " + params + intermediates + final);
  }
}

// The DOS colour of a 24-bit colour of the VGA palette, -1 for another.
int VgaColour(int red, int green, int blue) {
  constexpr int kPalette[16][3] = {
      {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
      {170, 85, 0},  {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
  };
  for (int c = 0; c < 16; ++c) {
    if (kPalette[c][0] == red && kPalette[c][1] == green && kPalette[c][2] == blue) return c;
  }
  return -1;
}

void VtModel::Sgr(const std::string& params) {
  std::vector<int> numbers = Numbers(params);
  if (numbers.empty()) numbers.push_back(0);
  for (size_t i = 0; i < numbers.size(); ++i) {
    int n = numbers[i];
    if (n == 0) {
      attr = 7;
    } else if (n == 1) {
      usedBold = true;
    } else if (n == 5) {
      attr |= 0x80;
    } else if (n == 25) {
      attr &= 0x7F;
    } else if (n >= 30 && n <= 37) {
      attr = (attr & 0xF0) | kAnsiToDos[n - 30];
    } else if (n >= 90 && n <= 97) {
      attr = (attr & 0xF0) | 8 | kAnsiToDos[n - 90];
    } else if (n >= 40 && n <= 47) {
      attr = (attr & 0x8F) | (kAnsiToDos[n - 40] << 4);
    } else if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
      int colour = VgaColour(numbers[i + 2], numbers[i + 3], numbers[i + 4]);
      i += 4;
      ++trueColours;
      // A background has three bits; colour 8 shifted by 4 would set 0x80, the blink bit.
      if (colour < 0 || (n == 48 && colour > 7)) {
        problems.push_back("24-bit colour outside the palette");
      } else if (n == 38) {
        attr = (attr & 0xF0) | colour;
      } else {
        attr = (attr & 0x8F) | (colour << 4);
      }
    } else {
      problems.push_back("unexpected SGR " + std::to_string(n));
    }
  }
}

}  // namespace taplog
