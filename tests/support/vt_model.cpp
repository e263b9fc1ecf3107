/*
 * Parses a byte stream as a terminal would and records the result in a grid of 25 x 80 cells. Feed
 * splits the bytes into escape sequences and code points; Sequence moves the cursor, clears or
 * switches modes, Sgr sets the current colours, and Text stores a glyph with whatever colours are
 * current. Each colour is kept twice, as a DOS attribute and as the RGB value shown, and both
 * change together in Reset and SetColour. Input outside the accepted set is noted in problems and
 * parsing goes on, so a caller has to look at that list after feeding.
 */
#include "vt_model.h"

#include <cmath>
#include <sstream>

namespace taplog {
namespace {

// An empty field counts as 0, so "1;;3" gives 1, 0, 3, while an empty string gives no numbers at
// all. Fields must start with digits, as std::stoi throws otherwise.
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

// xterm's default 16 colours, by ANSI index.
constexpr Rgb kXtermColours[16] = {
    {0, 0, 0},       {205, 0, 0},   {0, 205, 0},     {205, 205, 0},
    {0, 0, 238},     {205, 0, 205}, {0, 205, 205},   {229, 229, 229},
    {127, 127, 127}, {255, 0, 0},   {0, 255, 0},     {255, 255, 0},
    {92, 92, 255},   {255, 0, 255}, {0, 255, 255},   {255, 255, 255},
};

// The VGA text palette, by DOS colour number.
constexpr Rgb kVgaColours[16] = {
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

// xterm's 256-colour palette above the first 16: a 6 x 6 x 6 cube, then 24
// greys.
Rgb Palette256(int index) {
  // Needs an index from 16 to 255, which Sgr checks first. The greys run from 8 at 232 to 238 at
  // 255.
  if (index >= 232) {
    int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  // The cube index is a three-digit number in base 6, red first: 19 gives 3, so red 0, green 0,
  // and blue level 3, which is 175.
  int cube = index - 16;
  return {kLevels[cube / 36], kLevels[cube / 6 % 6], kLevels[cube % 6]};
}

// The DOS colour whose VGA colour is nearest to rgb, with the distance.
int NearestVgaColour(const Rgb& rgb, int& distance) {
  int best = 0;
  // -1 means nothing has been compared yet, so the first colour is taken; on a tie the lower
  // colour number stays.
  distance = -1;
  for (int c = 0; c < 16; ++c) {
    const Rgb& v = kVgaColours[c];
    int d = std::abs(v.red - rgb.red) + std::abs(v.green - rgb.green) +
            std::abs(v.blue - rgb.blue);
    if (distance < 0 || d < distance) {
      best = c;
      distance = d;
    }
  }
  return best;
}

// Undoes the sRGB curve for each channel before weighting. The weights add up to 1, so white gives
// 1 and black 0.
double Luminance(const Rgb& rgb) {
  auto linear = [](int channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb.red) + 0.7152 * linear(rgb.green) + 0.0722 * linear(rgb.blue);
}

}  // namespace

double ContrastRatio(const Rgb& a, const Rgb& b) {
  double la = Luminance(a), lb = Luminance(b);
  // Larger over smaller makes the order of the arguments irrelevant; white and black give 1.05 /
  // 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// No partial input is kept between calls, so a sequence or character split over two calls is
// reported as cut off.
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
        // Resumes at the byte that broke the sequence, which is then read afresh as text, control
        // byte or ESC.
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
      // Keeps the payload bits of the lead byte; each further byte adds six. E2 94 80 goes 2,
      // 0x94, 0x2500.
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
  // Column 81 is the normal state after a glyph in column 80; only a further glyph without a new
  // position is a problem.
  if (column > 80 || row > 25) {
    problems.push_back("text written past the screen without positioning");
    return;
  }
  cells[(row - 1) * 80 + (column - 1)] = {cp, attr, foreground, background};
  ++glyphsWritten;
  ++column;
}

void VtModel::Sequence(const std::string& params, const std::string& intermediates, char final) {
  const bool isPrivate =
      !params.empty() && std::string("?<=>").find(params[0]) != std::string::npos;
  std::vector<int> n = isPrivate ? std::vector<int>() : Numbers(params);
  // A missing or zero count moves by one.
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
    // Also reports a plain move up or down right after text in column 80, since column is then 81.
    if (row < 1 || row > 25 || column < 1 || column > 80) {
      problems.push_back("cursor moved off the screen");
    }
  } else if (final == 'm' && intermediates.empty() && !isPrivate) {
    Sgr(params);
  } else if (final == 'J' && params == "2") {
    // Blanks take the current colours, and the cursor stays where it is.
    for (VtCell& cell : cells) cell = {U' ', attr, foreground, background};
    ++clears;
  } else if ((final == 'h' || final == 'l') && params == "?25") {
    cursorVisible = final == 'h';
  } else if ((final == 'h' || final == 'l') && params == "?2026") {
    // Returns to 0 when each begin has its end.
    syncDepth += final == 'h' ? 1 : -1;
  } else if (final == 'q' && intermediates == " ") {
    cursorShape = Numbers(params).empty() ? 0 : Numbers(params)[0];
  } else {
    problems.push_back("unexpected sequence CSI " + params + intermediates + final);
  }
}

void VtModel::Reset() {
  attr = 7;
  foreground = kXtermColours[7];
  background = kXtermColours[0];
}

void VtModel::SetColour(bool isForeground, int dosColour, const Rgb& shown) {
  if (isForeground) {
    // Keeps background and blink, replacing the low four bits.
    attr = (attr & 0xF0) | dosColour;
    foreground = shown;
  } else {
    // Keeps blink and foreground. The colour must be 0-7, since bit 7 is blink: 0x07 with
    // background 1 becomes 0x17.
    attr = (attr & 0x8F) | (dosColour << 4);
    background = shown;
  }
}

void VtModel::Sgr(const std::string& params) {
  std::vector<int> numbers = Numbers(params);
  if (numbers.empty()) numbers.push_back(0);
  for (size_t i = 0; i < numbers.size(); ++i) {
    int n = numbers[i];
    if (n == 0) {
      Reset();
    } else if (n == 1) {
      // Only noted; the colours stay as they are.
      usedBold = true;
    } else if (n == 5) {
      attr |= 0x80;
    } else if (n == 25) {
      attr &= 0x7F;
    } else if (n >= 30 && n <= 37) {
      SetColour(true, kAnsiToDos[n - 30], kXtermColours[n - 30]);
    } else if (n >= 90 && n <= 97) {
      // 94 gives DOS colour 8 | 1 = 9, shown as xterm colour 12.
      SetColour(true, 8 | kAnsiToDos[n - 90], kXtermColours[8 + n - 90]);
    } else if (n >= 40 && n <= 47) {
      SetColour(false, kAnsiToDos[n - 40], kXtermColours[n - 40]);
    } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      // 256 colours: only the fixed part of the palette, never the
      // terminal's own 16, and close to the VGA colour it stands for.
      int index = numbers[i + 2];
      // Skipped before the checks, so that a rejected index is not read again as an SGR code.
      i += 2;
      ++paletteColours;
      if (index < 16 || index > 255) {
        problems.push_back("256-colour index " + std::to_string(index) + " outside 16-255");
        continue;
      }
      int distance = 0;
      int colour = NearestVgaColour(Palette256(index), distance);
      // The distance sums all three channels: index 19 is (0, 0, 175), 5 away from VGA blue, and
      // passes as colour 1.
      if (distance > 30 || (n == 48 && colour > 7)) {
        problems.push_back("256-colour index " + std::to_string(index) + " is no VGA colour");
      } else {
        SetColour(n == 38, colour, Palette256(index));
      }
    } else if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
      Rgb rgb{numbers[i + 2], numbers[i + 3], numbers[i + 4]};
      i += 4;
      ++trueColours;
      int distance = 0;
      int colour = NearestVgaColour(rgb, distance);
      // Unlike the 256-colour case, a 24-bit colour must match a VGA entry exactly.
      if (distance != 0 || (n == 48 && colour > 7)) {
        problems.push_back("24-bit colour outside the palette");
      } else {
        SetColour(n == 38, colour, rgb);
      }
    } else {
      problems.push_back("unexpected SGR " + std::to_string(n));
    }
  }
}

}  // namespace taplog
