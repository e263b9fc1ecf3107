// A small model of a terminal for renderer tests: it reads the renderer's
// bytes, keeps a grid of code points and DOS attributes, and notes anything
// the renderer must never send (a control byte outside its own escape
// sequences, a C1 code point, text written past column 80, a sequence it
// does not use).
#pragma once

#include <string>
#include <vector>

namespace taplog {

struct VtCell {
  char32_t glyph = U' ';
  int attr = 7;
};

struct VtModel {
  std::vector<VtCell> cells = std::vector<VtCell>(25 * 80);
  int row = 1, column = 1;
  int attr = 7;
  bool cursorVisible = true;
  int cursorShape = 0;
  int glyphsWritten = 0;
  int clears = 0;
  int syncDepth = 0;
  bool usedBold = false;
  int trueColours = 0;  // 24-bit colours set
  std::vector<std::string> problems;

  const VtCell& At(int r, int c) const { return cells[(r - 1) * 80 + (c - 1)]; }
  void Feed(const std::string& bytes);

 private:
  void Sequence(const std::string& params, const std::string& intermediates, char final);
  void Sgr(const std::string& params);
  void Text(char32_t cp);
};

}  // namespace taplog
