// Screen checks that read like a table of cells:
//
//   ExpectText(con, 24, 56, "Press ALT for main Menu ", Attr(15, 1));
//   ExpectAttr(con, 1, 3, Attr(0, 7), 6);        // six cells from (1, 3)
//   ExpectCell(con, 5, 10, 201, Attr(15, 1));    // one character by its code
//   ExpectRow(con, 2, " Title ...");              // the whole row, padded with blanks
//   ExpectTexts(con, {{3, 5, "Tape#:", label}, {3, 11, "        42", value}});
//
// Rows and columns count from 1, texts are CP437 bytes ("\xC9" for 201).
// A failure names the caller's file and line, shows expected and found text
// and attributes, and dumps the row with a column ruler; ScreenText gives the
// whole screen for a message of your own.
#pragma once

#include <string>
#include <vector>

#include "console/screen/console.h"

namespace taplog {

constexpr int kAnyAttr = -1;

// Attribute of foreground f on background b (b 8-15 sets the blink bit).
constexpr int Attr(int foreground, int background) { return background * 16 + foreground; }

// text from (row, column) on; with attr, each of its cells in that attribute.
void ExpectText(const Console& con, int row, int column, const std::string& text,
                int attr = kAnyAttr, const char* file = __builtin_FILE(),
                int line = __builtin_LINE());

// count cells from (row, column) on in attr, whatever their characters.
void ExpectAttr(const Console& con, int row, int column, int attr, int count = 1,
                const char* file = __builtin_FILE(), int line = __builtin_LINE());

// One cell: character code ch (0-255) and, unless kAnyAttr, its attribute.
void ExpectCell(const Console& con, int row, int column, int ch, int attr = kAnyAttr,
                const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Tables of the same checks, one row a place on the screen; a failure
// names the caller's line and the place.
struct ExpectedText {
  int row, column;
  std::string text;
  int attr;
};
struct ExpectedCell {
  int row, column, ch, attr;
};
void ExpectTexts(const Console& con, const std::vector<ExpectedText>& texts,
                 const char* file = __builtin_FILE(), int line = __builtin_LINE());
void ExpectCells(const Console& con, const std::vector<ExpectedCell>& cells,
                 const char* file = __builtin_FILE(), int line = __builtin_LINE());

// The whole row: text padded with blanks to 80 columns.
void ExpectRow(const Console& con, int row, const std::string& text,
               const char* file = __builtin_FILE(), int line = __builtin_LINE());

void ExpectCursor(const Console& con, int row, int column, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE());

// True when text stands anywhere on the screen (rows read one by one).
bool ScreenContains(const Console& con, const std::string& text);
// The first (row, column) where text stands; false when it is nowhere.
bool FindText(const Console& con, const std::string& text, int& row, int& column);

// One row's text, trailing blanks dropped; the rows 1..count so.
std::string RowTrimmed(const Console& con, int row);
std::vector<std::string> ScreenRows(const Console& con, int count);

// Whole grids compared cell by cell (character and attribute).
bool SameCells(const std::vector<Cell>& a, const std::vector<Cell>& b);

// The 25 rows as text with row numbers, control codes shown as '.'.
std::string ScreenText(const Console& con);
// One row: a ruler, its text, and each cell's foreground and background as a
// hex digit under it (background 8-F: blink bit set).
std::string RowDump(const Console& con, int row);

}  // namespace taplog
