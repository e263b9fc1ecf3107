// A small model of a terminal for renderer tests: it reads the renderer's
// bytes, keeps a grid of code points and DOS attributes, and notes anything
// the renderer must never send (a control byte outside its own escape
// sequences, a C1 code point, text written past column 80, a sequence it
// does not use). Each cell also keeps the colours a terminal would show:
// 16-colour SGR in xterm's default palette (what a terminal that names no
// more shows), 256-colour indexes in the 256-colour palette, 24-bit as sent;
// the DOS colour is read back as the VGA colour those stand for.
#pragma once

#include <string>
#include <vector>

namespace taplog {

struct Rgb {
  int red = 0, green = 0, blue = 0;
};

// The contrast ratio of two colours by their relative luminance (WCAG):
// 1 for the same colour up to 21 for black and white.
double ContrastRatio(const Rgb& a, const Rgb& b);

struct VtCell {
  char32_t glyph = U' ';
  int attr = 7;
  Rgb foreground{229, 229, 229}, background;
};

struct VtModel {
  std::vector<VtCell> cells = std::vector<VtCell>(25 * 80);
  int row = 1, column = 1;
  int attr = 7;
  Rgb foreground{229, 229, 229}, background;
  bool cursorVisible = true;
  int cursorShape = 0;
  int glyphsWritten = 0;
  int clears = 0;
  int syncDepth = 0;
  bool usedBold = false;
  int trueColours = 0;     // 24-bit colours set
  int paletteColours = 0;  // 256-colour indexes set
  std::vector<std::string> problems;

  const VtCell& At(int r, int c) const { return cells[(r - 1) * 80 + (c - 1)]; }
  void Feed(const std::string& bytes);

 private:
  void Sequence(const std::string& params, const std::string& intermediates, char final);
  void Sgr(const std::string& params);
  void SetColour(bool foreground, int dosColour, const Rgb& shown);
  void Reset();
  void Text(char32_t cp);
};

}  // namespace taplog
