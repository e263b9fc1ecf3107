/*
 * Turns the difference between the console's grid and the renderer's record of the terminal into
 * one string of escape sequences and glyphs. RenderFrame decides whether anything must be sent,
 * has Cells write the changed cells, then settles the cursor. The record is updated as the bytes
 * are appended, so each returned string must reach the terminal whole and in order, or the
 * renderer be invalidated.
 */
#include "console/renderer.h"

#include <algorithm>

#include "console/cp437.h"

namespace taplog {
namespace {

// DOS colour numbers run blue-green-red, ANSI ones red-green-blue.
constexpr int kDosToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kCursorOffBit = 0x20;
constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingUnderline = 3;

std::string MoveTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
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

void Cells(Renderer& r, const Console& con, bool all, std::string& out) {
  for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
    const Cell& cell = con.cells[i];
    if (!all && Same(cell, r.shown[i])) continue;
    int row = i / kScreenColumns + 1, column = i % kScreenColumns + 1;
    // Writing a glyph moves the terminal's cursor on, so a run of changed neighbours is positioned
    // once; a skipped cell breaks the run.
    if (r.row != row || r.column != column) out += MoveTo(row, column);
    if (cell.attr != r.attr) {
      out += AttributeSgr(cell.attr);
      r.attr = cell.attr;
    }
    out += Cp437Glyph(cell.ch);
    r.shown[i] = cell;
    r.row = row;
    // Terminals differ in where the cursor stands after the last column,
    // so the next cell there is positioned afresh.
    r.column = column + 1 <= kScreenColumns ? column + 1 : 0;
  }
}

bool AnyChange(const Renderer& r, const Console& con) {
  for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
    if (!Same(con.cells[i], r.shown[i])) return true;
  }
  return false;
}

}  // namespace

void InvalidateRenderer(Renderer& renderer) {
  renderer.valid = false;
  renderer.attr = -1;
  renderer.row = renderer.column = 0;
  renderer.cursorVisible = -1;
  renderer.cursorShape = 0;
}

std::string AttributeSgr(int attr) {
  int fg = attr & 7, bright = attr & 8, bg = (attr >> 4) & 7, blink = attr & 0x80;
  // The leading 0 clears a blink left by the previous attribute. 0x1E (fg 6 bright, bg 1) gives
  // 0;93;44.
  std::string sgr = "\x1b[0;" + std::to_string((bright ? 90 : 30) + kDosToAnsi[fg]) + ";" +
                    std::to_string(40 + kDosToAnsi[bg]);
  if (blink) sgr += ";5";
  return sgr + "m";
}

std::string RenderFrame(Renderer& r, const Console& con) {
  bool all = !r.valid;
  bool cells = all || AnyChange(r, con);
  bool visible = con.cursorVisible && !(con.cursorStart & kCursorOffBit);
  int row = std::clamp(con.cursorRow, 1, kScreenRows);
  int column = std::clamp(con.cursorColumn, 1, kScreenColumns);
  // Taking the recorded shape on the Linux console means it never differs, so no shape sequence is
  // sent there.
  int shape = r.linuxConsole ? r.cursorShape : CursorShapeOf(con);
  // Position and shape count only while the cursor shows; moving a hidden one sends nothing.
  bool cursorChanged = r.cursorVisible != (visible ? 1 : 0) ||
                       (visible && (r.row != row || r.column != column || r.cursorShape != shape));
  if (!cells && !cursorChanged) return std::string();

  std::string out;
  if (!r.linuxConsole) out += "\x1b[?2026h";
  // Hidden while cells are written; recording 0 here makes the visible branch below turn it on
  // again.
  if (cells && r.cursorVisible != 0) {
    out += "\x1b[?25l";
    r.cursorVisible = 0;
  }
  if (all) {
    out += "\x1b[0;37;40m\x1b[2J";
    // Matches the 37;40 just sent, so cells of attribute 7 need no SGR of their own.
    r.attr = 0x07;
    r.row = r.column = 0;
  }
  if (cells) Cells(r, con, all, out);
  if (visible) {
    if (shape != r.cursorShape) {
      out += "\x1b[" + std::to_string(shape) + " q";
      r.cursorShape = shape;
    }
    if (r.row != row || r.column != column) out += MoveTo(row, column);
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
