#include "console/terminal/renderer.h"

#include <algorithm>
#include <cstdlib>

#include "console/base/cp437.h"

namespace taplog {
namespace {

// DOS colour numbers run blue-green-red, ANSI ones red-green-blue.
constexpr int kDosToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA text palette, DOS colour numbers 0-15, as red, green, blue.
constexpr int kVgaPalette[16][3] = {
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

constexpr int kPlainAttribute = 7;  // what the terminal's erase leaves
constexpr int kCursorOffBit = 0x20;
constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingUnderline = 3;

int Foreground(int attr) { return attr & 0x0F; }
int Background(int attr) { return (attr >> 4) & 0x07; }
bool Blinks(int attr) { return (attr & 0x80) != 0; }

std::string Rgb(int colour) {
  const int* rgb = kVgaPalette[colour];
  return std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" + std::to_string(rgb[2]);
}

// The colour of index 16-255 of the 256-colour palette: a cube of 6 levels
// a channel (0, 95, 135, 175, 215, 255), then a ramp of 24 greys (8 .. 238).
void Palette256Colour(int index, int rgb[3]) {
  if (index >= 232) {
    rgb[0] = rgb[1] = rgb[2] = 8 + 10 * (index - 232);
    return;
  }
  const int cube = index - 16;
  const int digits[3] = {cube / 36, cube / 6 % 6, cube % 6};
  for (int c = 0; c < 3; ++c) rgb[c] = digits[c] == 0 ? 0 : 55 + 40 * digits[c];
}

int Nearest256(const int target[3]) {
  int best = 16, bestDistance = -1;
  for (int index = 16; index < 256; ++index) {
    int rgb[3];
    Palette256Colour(index, rgb);
    int distance = 0;
    for (int c = 0; c < 3; ++c) distance += (rgb[c] - target[c]) * (rgb[c] - target[c]);
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

// The colour as a parameter after 38 (foreground) or 48 (background).
std::string ColourParameter(int base, int colour, ColourDepth colours) {
  if (colours == ColourDepth::kTrueColour) return std::to_string(base) + ";2;" + Rgb(colour);
  return std::to_string(base) + ";5;" + std::to_string(Palette256Index(colour));
}

std::string ForegroundParameter(int attr, ColourDepth colours) {
  int fg = Foreground(attr);
  if (colours != ColourDepth::kSixteen) return ColourParameter(38, fg, colours);
  return std::to_string((fg & 8 ? 90 : 30) + kDosToAnsi[fg & 7]);
}

std::string BackgroundParameter(int attr, ColourDepth colours) {
  int bg = Background(attr);
  if (colours != ColourDepth::kSixteen) return ColourParameter(48, bg, colours);
  return std::to_string(40 + kDosToAnsi[bg]);
}

std::string Sgr(const std::string& parameters) { return "\x1b[" + parameters + "m"; }

void AddParameter(std::string& parameters, const std::string& p) {
  if (!parameters.empty()) parameters += ';';
  parameters += p;
}

std::string Csi(int n, char final) {
  return "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + final;
}

bool Same(const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }

// Block when the cursor covers half its cell or more (scan lines counted in
// a cell of 8 lines, or of 14 when the shape says so).
int CursorShapeOf(const Console& con) {
  int start = con.cursorStart & 0x1F, end = con.cursorEnd & 0x1F;
  int cellLines = std::max(start, end) > 7 ? 14 : 8;
  int lines = end >= start ? end - start + 1 : cellLines;
  return lines * 2 >= cellLines ? kBlinkingBlock : kBlinkingUnderline;
}

// The bytes that rewrite the unchanged cells of row from column `from` up
// to (not including) column `to`, starting with the terminal's attribute
// attr; attr ends as the last one's.
std::string Rewrite(const Renderer& r, int row, int from, int to, int& attr) {
  std::string out;
  for (int column = from; column < to; ++column) {
    const Cell& cell = r.shown[(row - 1) * kScreenColumns + column - 1];
    out += AttributeChange(attr, cell.attr, r.colours);
    attr = cell.attr;
    out += Cp437Glyph(cell.ch);
  }
  return out;
}

// Brings the terminal's cursor and attribute to the changed cell at (row,
// column) of attribute attr: by a cursor move, or, on the same row, by
// rewriting the unchanged cells up to it when that is cheaper.
void ReachCell(Renderer& r, int row, int column, int attr, std::string& out) {
  if (r.row == row && r.column == column) {
    out += AttributeChange(r.attr, attr, r.colours);
    r.attr = attr;
    return;
  }
  std::string moved = CursorMove(r.row, r.column, row, column) +
                      AttributeChange(r.attr, attr, r.colours);
  if (r.row == row && r.column > 0 && r.column < column) {
    int rewriteAttr = r.attr;
    std::string rewritten = Rewrite(r, row, r.column, column, rewriteAttr);
    rewritten += AttributeChange(rewriteAttr, attr, r.colours);
    if (rewritten.size() < moved.size()) {
      out += rewritten;
      r.column = column;
      r.attr = attr;
      return;
    }
  }
  out += moved;
  r.row = row;
  r.column = column;
  r.attr = attr;
}

void Cells(Renderer& r, const Console& con, std::string& out) {
  for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
    const Cell& cell = con.cells[i];
    if (Same(cell, r.shown[i])) continue;
    int row = i / kScreenColumns + 1, column = i % kScreenColumns + 1;
    ReachCell(r, row, column, cell.attr, out);
    out += Cp437Glyph(cell.ch);
    r.shown[i] = cell;
    // Terminals differ in where the cursor stands after the last column,
    // so the next cell there is positioned afresh.
    if (column < kScreenColumns) {
      r.column = column + 1;
    } else {
      r.row = r.column = 0;
    }
  }
}

bool AnyChange(const Renderer& r, const Console& con) {
  for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
    if (!Same(con.cells[i], r.shown[i])) return true;
  }
  return false;
}

// Clears the terminal: it then shows blanks in the plain attribute.
void Clear(Renderer& r, std::string& out) {
  out += AttributeSgr(kPlainAttribute, r.colours) + "\x1b[2J";
  r.attr = kPlainAttribute;
  r.row = r.column = 0;
  std::fill(r.shown.begin(), r.shown.end(), Cell{' ', kPlainAttribute});
}

}  // namespace

void InvalidateRenderer(Renderer& renderer) {
  renderer.valid = false;
  renderer.attr = -1;
  renderer.row = renderer.column = 0;
  renderer.cursorVisible = -1;
  renderer.cursorShape = 0;
}

int Palette256Index(int colour) {
  static const std::vector<int> indexes = [] {
    std::vector<int> nearest;
    for (const auto& rgb : kVgaPalette) nearest.push_back(Nearest256(rgb));
    return nearest;
  }();
  return indexes[colour & 0x0F];
}

std::string AttributeSgr(int attr, ColourDepth colours) {
  std::string parameters = "0;" + ForegroundParameter(attr, colours) + ";" +
                           BackgroundParameter(attr, colours);
  if (Blinks(attr)) parameters += ";5";
  return Sgr(parameters);
}

std::string AttributeChange(int from, int to, ColourDepth colours) {
  if (from == to) return std::string();
  std::string full = AttributeSgr(to, colours);
  if (from < 0) return full;
  std::string parameters;
  if (Foreground(from) != Foreground(to)) {
    AddParameter(parameters, ForegroundParameter(to, colours));
  }
  if (Background(from) != Background(to)) {
    AddParameter(parameters, BackgroundParameter(to, colours));
  }
  if (Blinks(from) != Blinks(to)) AddParameter(parameters, Blinks(to) ? "5" : "25");
  std::string change = Sgr(parameters);
  return change.size() < full.size() ? change : full;
}

std::string CursorMove(int fromRow, int fromColumn, int row, int column) {
  std::string best = "\x1b[" + (row == 1 && column == 1 ? std::string()
                                : column == 1             ? std::to_string(row)
                                                          : std::to_string(row) + ";" +
                                                                std::to_string(column)) +
                     "H";
  auto consider = [&](const std::string& move) {
    if (move.size() < best.size()) best = move;
  };
  if (fromRow == row && fromColumn > 0) {
    if (column == fromColumn) return std::string();
    consider("\x1b[" + std::to_string(column) + "G");
    consider(Csi(std::abs(column - fromColumn), column > fromColumn ? 'C' : 'D'));
  }
  if (fromColumn == column && fromRow > 0) {
    consider("\x1b[" + std::to_string(row) + "d");
    consider(Csi(std::abs(row - fromRow), row > fromRow ? 'B' : 'A'));
  }
  return best;
}

std::string RenderFrame(Renderer& r, const Console& con) {
  bool cells = !r.valid || AnyChange(r, con);
  bool visible = con.cursorVisible && !(con.cursorStart & kCursorOffBit);
  int row = std::clamp(con.cursorRow, 1, kScreenRows);
  int column = std::clamp(con.cursorColumn, 1, kScreenColumns);
  int shape = r.linuxConsole ? r.cursorShape : CursorShapeOf(con);
  bool cursorChanged = r.cursorVisible != (visible ? 1 : 0) ||
                       (visible && (r.row != row || r.column != column || r.cursorShape != shape));
  if (!cells && !cursorChanged) return std::string();

  std::string out;
  if (!r.linuxConsole) out += "\x1b[?2026h";
  if (cells && r.cursorVisible != 0) {
    out += "\x1b[?25l";
    r.cursorVisible = 0;
  }
  if (!r.valid) Clear(r, out);
  if (cells) Cells(r, con, out);
  if (visible) {
    if (shape != r.cursorShape) {
      out += "\x1b[" + std::to_string(shape) + " q";
      r.cursorShape = shape;
    }
    out += CursorMove(r.row, r.column, row, column);
    r.row = row;
    r.column = column;
    if (r.cursorVisible != 1) out += "\x1b[?25h";
    r.cursorVisible = 1;
  } else if (r.cursorVisible != 0) {
    out += "\x1b[?25l";
    r.cursorVisible = 0;
  }
  if (!r.linuxConsole) out += "\x1b[?2026l";
  r.valid = true;
  return out;
}

}  // namespace taplog
