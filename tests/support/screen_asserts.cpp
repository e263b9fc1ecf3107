/*
 * Compares the console's cell grid with what a test expects and, on a mismatch, reports the
 * position, both values and usually a dump of the row. Rows and columns count from 1 throughout,
 * and the checks test a position with OnScreen before CellOf turns it into an index. Failures go
 * through Fail with the file and line passed in, and they are nonfatal, so the test goes on. The
 * searching and row-reading helpers return plain values and report nothing.
 */
#include "support/screen_asserts.h"

#include <gtest/gtest.h>

#include <sstream>

namespace taplog {
namespace {

bool OnScreen(int row, int column) {
  return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
}

// Makes no range check, so the position must be on the screen. With 80 columns, row 2, column 5 is
// index 1 * 80 + 4 = 84.
const Cell& CellOf(const Console& con, int row, int column) {
  return con.cells[(row - 1) * kScreenColumns + (column - 1)];
}

// Control codes and codes from 127 up become a dot, so that a dump keeps one character per column
// and stays aligned.
char Printable(uint8_t ch) { return ch >= 32 && ch < 127 ? static_cast<char>(ch) : '.'; }

std::string Shown(const std::string& text) {
  std::string out;
  for (char ch : text) out += Printable(static_cast<uint8_t>(ch));
  return out;
}

// Gives the whole value, then foreground and background: 0x1F reads "31 (15, 1)".
std::string AttrName(int attr) {
  return std::to_string(attr) + " (" + std::to_string(attr & 15) + ", " +
         std::to_string(attr >> 4) + ")";
}

void Fail(const char* file, int line, const std::string& message) {
  ADD_FAILURE_AT(file, line) << message;
}

}  // namespace

// Puts a two-line column ruler above the text: the tens digit stands at every tenth column, the
// units below it. Each line starts with eight characters, the row label included, so the hex
// digits for foreground and background stand right under their character.
std::string RowDump(const Console& con, int row) {
  if (row < 1 || row > kScreenRows) return "(row " + std::to_string(row) + " is off the screen)";
  std::ostringstream out;
  out << "        ";
  for (int c = 1; c <= kScreenColumns; ++c) out << (c % 10 == 0 ? char('0' + (c / 10) % 10) : ' ');
  out << "\n        ";
  for (int c = 1; c <= kScreenColumns; ++c) out << char('0' + c % 10);
  out << "\nrow " << (row < 10 ? " " : "") << row << ": ";
  for (int c = 1; c <= kScreenColumns; ++c) out << Printable(CellOf(con, row, c).ch);
  const char* digits = "0123456789ABCDEF";
  out << "\n  fg:   ";
  for (int c = 1; c <= kScreenColumns; ++c) out << digits[CellOf(con, row, c).attr & 15];
  out << "\n  bg:   ";
  for (int c = 1; c <= kScreenColumns; ++c) out << digits[CellOf(con, row, c).attr >> 4];
  return out.str();
}

std::string ScreenText(const Console& con) {
  std::ostringstream out;
  for (int r = 1; r <= kScreenRows; ++r) {
    out << (r < 10 ? " " : "") << r << "|";
    for (int c = 1; c <= kScreenColumns; ++c) out << Printable(CellOf(con, r, c).ch);
    out << "|\n";
  }
  return out.str();
}

void ExpectText(const Console& con, int row, int column, const std::string& text, int attr,
                const char* file, int line) {
  std::string found;
  std::string wrongAttr;
  bool offScreen = false;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = column + static_cast<int>(i);
    // Text past column 80 runs on into the next row, as the console writes it.
    int r = row + (c - 1) / kScreenColumns;
    // With 80 columns, the third character of a text starting at column 79 has c = 81: the row
    // goes up by 80 / 80 = 1 and the column becomes 80 % 80 + 1 = 1.
    c = (c - 1) % kScreenColumns + 1;
    if (!OnScreen(r, c)) {
      offScreen = true;
      break;
    }
    const Cell& cell = CellOf(con, r, c);
    found += static_cast<char>(cell.ch);
    if (attr != kAnyAttr && cell.attr != attr && wrongAttr.empty()) {
      wrongAttr = "column " + std::to_string(c) + " has attribute " + AttrName(cell.attr);
    }
  }
  // Characters and attributes are judged together after the loop, so one failure tells of both,
  // naming the first wrong attribute. An empty text passes, as no cell is looked at.
  if (!offScreen && found == text && wrongAttr.empty()) return;
  std::ostringstream message;
  message << "at row " << row << ", column " << column << "\n  expected \"" << Shown(text)
          << "\"";
  if (attr != kAnyAttr) message << " in attribute " << AttrName(attr);
  message << "\n  found    \"" << Shown(found) << "\"";
  if (offScreen) message << " (the text runs off the screen)";
  if (!wrongAttr.empty()) message << "\n  " << wrongAttr;
  message << "\n" << RowDump(con, row);
  Fail(file, line, message.str());
}

// Unlike ExpectText, this does not run on into the next row: a column past the right edge fails.
// It stops at the first wrong cell, so a long run gives one failure, and a count of 0 passes.
void ExpectAttr(const Console& con, int row, int column, int attr, int count, const char* file,
                int line) {
  for (int i = 0; i < count; ++i) {
    int c = column + i;
    if (!OnScreen(row, c) || CellOf(con, row, c).attr != attr) {
      std::ostringstream message;
      message << "at row " << row << ", column " << c << " (cell " << i + 1 << " of " << count
              << " from column " << column << ")\n  expected attribute " << AttrName(attr);
      if (OnScreen(row, c)) message << "\n  found    attribute " << AttrName(CellOf(con, row, c).attr);
      message << "\n" << RowDump(con, row);
      Fail(file, line, message.str());
      return;
    }
  }
}

void ExpectCell(const Console& con, int row, int column, int ch, int attr, const char* file,
                int line) {
  if (!OnScreen(row, column)) {
    Fail(file, line, "cell (" + std::to_string(row) + ", " + std::to_string(column) +
                         ") is off the screen");
    return;
  }
  const Cell& cell = CellOf(con, row, column);
  if (cell.ch == ch && (attr == kAnyAttr || cell.attr == attr)) return;
  std::ostringstream message;
  message << "at row " << row << ", column " << column << "\n  expected character " << ch
          << " '" << Printable(static_cast<uint8_t>(ch)) << "'";
  if (attr != kAnyAttr) message << " in attribute " << AttrName(attr);
  // The int conversion prints the character's code as a number; the quoted form beside it may be
  // just a dot.
  message << "\n  found    character " << int(cell.ch) << " '" << Printable(cell.ch)
          << "' in attribute " << AttrName(cell.attr) << "\n"
          << RowDump(con, row);
  Fail(file, line, message.str());
}

// A failed entry does not stop the later ones, so one call can report several failures.
void ExpectTexts(const Console& con, const std::vector<ExpectedText>& texts, const char* file,
                 int line) {
  for (const ExpectedText& t : texts)
    ExpectText(con, t.row, t.column, t.text, t.attr, file, line);
}

void ExpectCells(const Console& con, const std::vector<ExpectedCell>& cells, const char* file,
                 int line) {
  for (const ExpectedCell& c : cells)
    ExpectCell(con, c.row, c.column, c.ch, c.attr, file, line);
}

void ExpectRow(const Console& con, int row, const std::string& text, const char* file,
               int line) {
  // Padding makes the rest of the row count too: "ab" also demands blanks in columns 3 to 80. A
  // longer text is not cut and runs on into the next row.
  std::string padded = text;
  if (padded.size() < static_cast<size_t>(kScreenColumns)) padded.resize(kScreenColumns, ' ');
  ExpectText(con, row, 1, padded, kAnyAttr, file, line);
}

void ExpectCursor(const Console& con, int row, int column, const char* file, int line) {
  if (con.cursorRow == row && con.cursorColumn == column) return;
  Fail(file, line, "cursor expected at (" + std::to_string(row) + ", " + std::to_string(column) +
                       "), found at (" + std::to_string(con.cursorRow) + ", " +
                       std::to_string(con.cursorColumn) + ")");
}

// Gives the topmost match, and the leftmost within its row. Each row is searched by itself, so a
// text that wraps over two rows is not found; row and column are left unchanged when the result is
// false.
bool FindText(const Console& con, const std::string& text, int& row, int& column) {
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string rowText = RowText(con, r);
    size_t at = rowText.find(text);
    if (at != std::string::npos) {
      row = r;
      column = static_cast<int>(at) + 1;
      return true;
    }
  }
  return false;
}

bool ScreenContains(const Console& con, const std::string& text) {
  int row, column;
  return FindText(con, text, row, column);
}

std::string RowTrimmed(const Console& con, int row) {
  std::string text = RowText(con, row);
  // On an all-blank row the search gives npos, and npos + 1 wraps round to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> ScreenRows(const Console& con, int count) {
  std::vector<std::string> rows;
  for (int row = 1; row <= count; ++row) rows.push_back(RowTrimmed(con, row));
  return rows;
}

// Grids of different sizes count as different, which also keeps the loop within b.
bool SameCells(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
  }
  return true;
}

}  // namespace taplog
