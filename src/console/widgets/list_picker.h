// PickList: a list of texts in a grid of rows x columns cells with a moving
// highlight. Items are laid out column by column from item top; each is
// drawn as wide as the first item (W), item k at
//   (row + (k - top) mod rows, column + ((k - top) div rows) * (W + gap)).
// Page positions after the last item are blanks in the normal attribute.
//
// Up, Down, Left and Right move the highlight (Left from the first column
// goes to item 1, Right stops at the last item; the page moves by one
// column when the highlight leaves it) and the list is drawn again; every
// other key is handed back in key, with selection and top (aligned to the
// start of its column) written back, so the caller can act on it and call
// again with the same selection and top. Keys typed ahead are kept.
//
// items points at the first item; count is at least 1. A selection outside
// 1..count is brought into it, and a top that would leave the selection off
// the page is moved so that the selection shows.
#pragma once

#include <string>

namespace taplog {

struct Console;

void PickList(Console& con, const std::string* items, int& selection, int& top, int count,
              int& key, int normalAttr, int highlightAttr, int rows, int columns, int gap,
              int row, int column);

}  // namespace taplog
