// The record browser: the scrolling list of catalogue records between the
// menu bar and the status row, 20 rows on screen rows 3-22 under a header
// line on row 2, in the order of one of the three indexes (the current
// order). It keeps no copy of the catalogue beyond the rows on screen: it
// walks the current index with PositionIndex and reads each record it shows.
//
// The page is filled from its anchor (an index entry: key and record
// number) in the fill direction: forward puts the anchor's entry on row 1
// and fills downwards, backward puts it on row 20 and fills upwards. The
// browser stands on exact entries (key and record number), so rows with
// equal keys never repeat or hide. When the anchor's entry is gone (the
// record was erased or its key changed) the page is filled from the place
// where it stood: forward from the entry now following that place,
// backward from the entry now before it; when nothing follows, backward
// from the last entry. The list is therefore never empty while the
// catalogue holds records.
//
// Anything that changes the catalogue or the order sets `refill`; the main
// loop then calls RefillPage, then RedrawPage for `redraw`.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen/console.h"

namespace taplog {

struct App;

constexpr int kPageRows = 20;
constexpr int kFirstPageScreenRow = 3;  // screen row = page row + 2
constexpr int kHighlightAttribute = 112;

// Index numbers of the three orders.
constexpr int kNumberOrder = 1;
constexpr int kTitleOrder = 2;
constexpr int kCabinetOrder = 3;

struct BrowserState {
  int order = kTitleOrder;  // index 1-3 the page follows

  // The page, row r (1-20) at element r - 1. Record number 0: empty row,
  // with an empty key and 185 blanks.
  std::array<std::string, kPageRows> texts;
  std::array<std::string, kPageRows> keys;
  std::array<uint32_t, kPageRows> recordNumbers{};

  std::string anchorKey;     // empty: the first entry of the order
  uint32_t anchorRecord = 0;
  bool fillForward = true;

  int currentRow = 1;  // 1-20, under the highlight bar
  int stopIndex = 0;   // 0-12 into kColumnStops
  int left = 1;        // slice starts of the last redraw
  int right = 36;

  bool refill = true;
  bool redraw = false;
  bool barShown = false;
  bool listEmpty = false;  // the last refill found no record at all

  // Built once at start.
  std::array<std::string, kPageRows> rowColours;
  std::string headerText;
  std::string headerColours;

  Window workingBox;               // the " Working " box while it is shown
};

// Record number of the current row, 0 when it is empty.
uint32_t CurrentRowRecord(const BrowserState& browser);

// Start-up: the row colours and the header line from the colour table.
void BuildBrowserColours(App& app);
void BuildBrowserHeader(App& app);

// Fills the 20 rows from the anchor (draws the menu bar again, shows the
// working box meanwhile); sets the list-empty flag when no row was found.
void RefillPage(App& app);
// Paints the header and the 20 rows at the current column stop.
void RedrawPage(App& app);

void ShowHighlightBar(App& app);    // attribute 112 over columns 2-79
void RemoveHighlightBar(App& app);  // the current row in its own colours

// One-line scrolls: bring in the entry after row 20 (before row 1); the
// page is unchanged when there is none or it cannot be read. The anchor
// becomes row 1's entry.
void ScrollDown(App& app);
void ScrollUp(App& app);

// The navigation keys of the main screen.
void MoveDown(App& app);   // bar down a row, scrolling at row 20
void MoveUp(App& app);     // bar up a row, scrolling at row 1
void PageDown(App& app);   // refill forward from row 20's entry
void PageUp(App& app);     // refill backward from row 1's entry
void FirstPage(App& app);  // the order's first entry on row 1, bar on row 1
void LastPage(App& app);   // its last entry on row 20, bar on row 20
// Makes index 1-3 the current order and refills from its first entry; the
// bar keeps its screen row.
void ChangeOrder(App& app, int order);

// After a change to the catalogue: refills the page at once from its anchor
// (an anchor whose entry is gone fills from the entry now in its place) and
// makes it a full page when the order has the entries for one; the bar goes
// onto storedRecord when it is on the page (0: the bar keeps its row).
void RefillAfterChange(App& app, uint32_t storedRecord);

void WorkingBoxOn(App& app);
void WorkingBoxOff(App& app);

}  // namespace taplog
