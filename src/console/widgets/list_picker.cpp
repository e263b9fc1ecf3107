/*
 * Shows a list in a grid of columns and moves a highlight through it until a key other than an
 * arrow arrives. Item numbers start at 1 and run down each column before the next. Settle first
 * makes selection and top consistent; after that the arrow keys shift top by whole columns, so it
 * stays on a column start, and Draw repaints the page.
 */
#include "console/widgets/list_picker.h"

#include <algorithm>

#include "console/screen/console.h"
#include "console/screen/keys.h"

namespace taplog {

namespace {

struct Grid {
  const std::string* items;
  int count, rows, columns, gap, row, column, width;
  int PageSize() const { return rows * columns; }
  // The first item of the column that item k stands in.
  int ColumnStart(int k) const { return k - (k - 1) % rows; }
};

// Padding matters as much as cutting: it wipes what a longer item left in the cell.
std::string Cut(const std::string& text, int width) {
  std::string cut = text.substr(0, static_cast<size_t>(width));
  cut.resize(static_cast<size_t>(width), ' ');
  return cut;
}

void Draw(Console& con, const Grid& g, int selection, int top, int normalAttr,
          int highlightAttr) {
  for (int k = top; k < top + g.PageSize(); ++k) {
    const int r = g.row + (k - top) % g.rows;
    const int c = g.column + (k - top) / g.rows * (g.width + g.gap);
    // Cells past the last item are blanked, or a scrolled page would keep old entries there.
    if (k > g.count) {
      PrintAt(con, std::string(g.width, ' '), r, c, normalAttr);
    } else {
      PrintAt(con, Cut(g.items[k - 1], g.width), r, c,
              k == selection ? highlightAttr : normalAttr);
    }
  }
}

// Brings selection into 1..count and top onto a column start with the
// selection on its page.
void Settle(const Grid& g, int& selection, int& top) {
  selection = std::clamp(selection, 1, g.count);
  top = g.ColumnStart(std::max(top, 1));
  if (selection < top) top = g.ColumnStart(selection);
  if (selection - top >= g.PageSize()) {
    // Puts the selection's column last on the page: item 23 with 5 rows and 3 columns gives 21 -
    // 10 = 11, a page of 11 to 25.
    top = std::max(1, g.ColumnStart(selection) - (g.columns - 1) * g.rows);
  }
}

}  // namespace

void PickList(Console& con, const std::string* items, int& selection, int& top, int count,
              int& key, int normalAttr, int highlightAttr, int rows, int columns, int gap,
              int row, int column) {
  // Settle needs at least one item for its clamp, and items[0] gives the width.
  if (count < 1) {
    key = NextKey(con);
    return;
  }
  // At least one row and column, since rows is a divisor.
  Grid g{items, count, std::max(rows, 1), std::max(columns, 1), gap, row, column,
         static_cast<int>(items[0].size())};
  Settle(g, selection, top);
  Draw(con, g, selection, top, normalAttr, highlightAttr);
  for (;;) {
    const int k = NextKey(con);
    if (k == kKeyDown) {
      if (selection == count) continue;
      ++selection;
      if (selection - top >= g.PageSize()) top += g.rows;
    } else if (k == kKeyUp) {
      if (selection == 1) continue;
      --selection;
      if (selection < top) top -= g.rows;
    } else if (k == kKeyLeft) {
      if (selection <= g.rows) {
        selection = 1;
        top = 1;
      } else {
        selection -= g.rows;
        if (selection < top) top -= g.rows;
      }
    } else if (k == kKeyRight) {
      selection = std::min(selection + g.rows, count);
      // The selection moved by at most one column, so one column of scrolling is enough.
      if (selection - top >= g.PageSize()) top += g.rows;
    } else {
      key = k;
      return;
    }
    Draw(con, g, selection, top, normalAttr, highlightAttr);
  }
}

}  // namespace taplog
