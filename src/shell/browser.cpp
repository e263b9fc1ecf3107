#include "shell/browser.h"

#include "catalogue/index_position.h"
#include "shell/app.h"
#include "shell/browser_rows.h"

namespace taplog {

namespace {

constexpr int kLeftColumn = 2;
constexpr int kRightColumn = 37;

// A positioning that finds the index damaged ends on the fatal screen. Every
// other status is an ordinary result for the caller.
void Position(App& app, int& status, std::string& key, uint32_t& recordNumber, PositionMode mode) {
  PositionOrder(app.engine, app.files, app.browser.order, status, key, recordNumber,
                mode);
}

void EmptyRow(BrowserState& b, int row) {
  b.texts[row - 1].assign(kRowTextLength, ' ');
  b.keys[row - 1].clear();
  b.recordNumbers[row - 1] = 0;
}

// Reads the record of an index entry into CurrentRecord through a blank
// buffer; the status of the read. An entry whose record number the table
// does not have (0, or past its count) is a damaged index, like the damage
// the engine finds in the pages themselves.
int ReadIntoCurrent(App& app, uint32_t recordNumber) {
  std::string buffer(kRecordLength, ' ');
  int status = 0;
  ReadEntryRecord(app.engine, app.files, app.browser.order, status, recordNumber,
                  buffer);
  app.currentRecord.SetImage(buffer);
  return status;
}

void PaintRowSlices(App& app, int row) {
  BrowserState& b = app.browser;
  const int screenRow = row + 2;
  LocateCursor(app.con, screenRow, kLeftColumn);
  PrintRowsColoured(app.con, &b.texts[row - 1], &b.rowColours[row - 1], 1, b.left,
                    kLeftSliceWidth, 0);
  LocateCursor(app.con, screenRow, kRightColumn);
  PrintRowsColoured(app.con, &b.texts[row - 1], &b.rowColours[row - 1], 1, b.right,
                    kRightSliceWidth, 0);
}

// Stands the current order on the entry the page is filled from and gives
// the positioning status. An anchor without a record number (the empty
// key) is a plain SEEK, which finds the first entry. An anchor whose entry
// is gone lands forward on the entry that now follows its place, backward
// on the one before it; when nothing follows, the page is filled backward
// from the last entry, which becomes the anchor.
int PositionOnAnchor(App& app, std::string& key, uint32_t& recordNumber) {
  BrowserState& b = app.browser;
  int status = 0;
  if (b.anchorRecord == 0) {
    Position(app, status, key, recordNumber, PositionMode::SEEK);
    return status;
  }
  Position(app, status, key, recordNumber, PositionMode::SEEK_ENTRY);
  if (status == kStatusOk) {
    const bool exact = key == b.anchorKey && recordNumber == b.anchorRecord;
    if (!exact && !b.fillForward) {
      std::string before = key;
      uint32_t beforeRecord = recordNumber;
      int priorStatus = 0;
      Position(app, priorStatus, before, beforeRecord, PositionMode::PRIOR);
      if (priorStatus == kStatusOk) {
        key = before;
        recordNumber = beforeRecord;
      } else {
        Position(app, status, key, recordNumber, PositionMode::SEEK_ENTRY);
      }
    }
    return status;
  }
  Position(app, status, key, recordNumber, PositionMode::LAST);
  if (status == kStatusOk) {
    b.anchorKey = key;
    b.anchorRecord = recordNumber;
    b.fillForward = false;
  }
  return status;
}

}  // namespace

uint32_t CurrentRowRecord(const BrowserState& browser) {
  return browser.recordNumbers[browser.currentRow - 1];
}

void BuildBrowserColours(App& app) {
  const std::string colours = BuildRowColours(app.colours);
  app.browser.rowColours.fill(colours);
  for (int row = 1; row <= kPageRows; ++row) EmptyRow(app.browser, row);
}

void BuildBrowserHeader(App& app) {
  BuildHeader(app.colours, app.browser.headerText, app.browser.headerColours);
}

void RefillPage(App& app) {
  BrowserState& b = app.browser;
  DrawMenuBar(app.con, app.menuBar);
  RemoveHighlightBar(app);
  WorkingBoxOn(app);

  for (int row = 1; row <= kPageRows; ++row) EmptyRow(b, row);
  const bool wasEmpty = b.listEmpty;
  b.listEmpty = true;

  std::string key = b.anchorKey;
  uint32_t recordNumber = b.anchorRecord;
  int status = PositionOnAnchor(app, key, recordNumber);
  const int step = b.fillForward ? 1 : -1;
  for (int row = b.fillForward ? 1 : kPageRows; row >= 1 && row <= kPageRows && status == 0;
       row += step) {
    b.keys[row - 1] = key;
    b.recordNumbers[row - 1] = recordNumber;
    b.listEmpty = false;
    status = ReadIntoCurrent(app, recordNumber);
    if (status != kStatusOk) break;  // the row keeps its entry with a blank text
    b.texts[row - 1] = BuildRowText(app.currentRecord, app.codes);
    Position(app, status, key, recordNumber,
             b.fillForward ? PositionMode::NEXT : PositionMode::PRIOR);
  }

  // The status row tells an empty list from a full one; paint it again when
  // that changed.
  if (b.listEmpty != wasEmpty) app.statusRepaint = true;
  b.refill = false;
  b.redraw = true;
  WorkingBoxOff(app);
}

void RedrawPage(App& app) {
  BrowserState& b = app.browser;
  SliceStarts(b.stopIndex, b.left, b.right);
  LocateCursor(app.con, 2, kLeftColumn);
  PrintRowsColoured(app.con, &b.headerText, &b.headerColours, 1, b.left, kLeftSliceWidth, 0);
  LocateCursor(app.con, 2, kRightColumn);
  PrintRowsColoured(app.con, &b.headerText, &b.headerColours, 1, b.right, kRightSliceWidth, 0);
  LocateCursor(app.con, kFirstPageScreenRow, kLeftColumn);
  PrintRowsColoured(app.con, b.texts.data(), b.rowColours.data(), kPageRows, b.left,
                    kLeftSliceWidth, 0);
  LocateCursor(app.con, kFirstPageScreenRow, kRightColumn);
  PrintRowsColoured(app.con, b.texts.data(), b.rowColours.data(), kPageRows, b.right,
                    kRightSliceWidth, 0);
  b.redraw = false;
  CursorOff(app.con);
  b.barShown = false;
}

void ShowHighlightBar(App& app) {
  const int screenRow = app.browser.currentRow + 2;
  PaintArea(app.con, screenRow, 2, screenRow, 79, kHighlightAttribute);
  app.browser.barShown = true;
}

void RemoveHighlightBar(App& app) {
  PaintRowSlices(app, app.browser.currentRow);
  app.browser.barShown = false;
}

void ScrollDown(App& app) {
  BrowserState& b = app.browser;
  if (b.recordNumbers[kPageRows - 1] == 0) return;
  std::string key = b.keys[kPageRows - 1];
  uint32_t recordNumber = b.recordNumbers[kPageRows - 1];
  int status = 0;
  Position(app, status, key, recordNumber, PositionMode::SEEK_ENTRY);
  if (status != kStatusOk) return;  // nothing at or after row 20's place
  // Standing on row 20's own entry: step past it. When that entry is gone,
  // the entry SEEK_ENTRY found already follows it.
  if (key == b.keys[kPageRows - 1] && recordNumber == b.recordNumbers[kPageRows - 1]) {
    Position(app, status, key, recordNumber, PositionMode::NEXT);
    if (status != kStatusOk) return;
  }
  if (ReadIntoCurrent(app, recordNumber) != kStatusOk) return;
  for (int row = 1; row < kPageRows; ++row) {
    b.texts[row - 1].swap(b.texts[row]);
    b.keys[row - 1].swap(b.keys[row]);
    b.recordNumbers[row - 1] = b.recordNumbers[row];
  }
  b.keys[kPageRows - 1] = key;
  b.recordNumbers[kPageRows - 1] = recordNumber;
  b.texts[kPageRows - 1] = BuildRowText(app.currentRecord, app.codes);
  b.redraw = true;
  b.anchorKey = b.keys[0];
  b.anchorRecord = b.recordNumbers[0];
}

void ScrollUp(App& app) {
  BrowserState& b = app.browser;
  if (b.recordNumbers[0] == 0) return;
  std::string key = b.keys[0];
  uint32_t recordNumber = b.recordNumbers[0];
  int status = 0;
  Position(app, status, key, recordNumber, PositionMode::SEEK_ENTRY);
  // From row 1's entry, or from the entry following its place when it is
  // gone, the prior entry is the one before row 1; when nothing follows
  // that place at all, the last entry is.
  Position(app, status, key, recordNumber,
           status == kStatusOk ? PositionMode::PRIOR : PositionMode::LAST);
  if (status != kStatusOk) return;
  if (ReadIntoCurrent(app, recordNumber) != kStatusOk) return;
  for (int row = kPageRows; row > 1; --row) {
    b.texts[row - 1].swap(b.texts[row - 2]);
    b.keys[row - 1].swap(b.keys[row - 2]);
    b.recordNumbers[row - 1] = b.recordNumbers[row - 2];
  }
  b.keys[0] = key;
  b.recordNumbers[0] = recordNumber;
  b.texts[0] = BuildRowText(app.currentRecord, app.codes);
  b.redraw = true;
  b.anchorKey = b.keys[0];
  b.anchorRecord = b.recordNumbers[0];
}

void MoveDown(App& app) {
  RemoveHighlightBar(app);
  if (app.browser.currentRow == kPageRows) {
    ScrollDown(app);
  } else {
    ++app.browser.currentRow;
  }
}

void MoveUp(App& app) {
  RemoveHighlightBar(app);
  if (app.browser.currentRow == 1) {
    ScrollUp(app);
  } else {
    --app.browser.currentRow;
  }
}

void PageDown(App& app) {
  BrowserState& b = app.browser;
  b.anchorKey = b.keys[kPageRows - 1];
  b.anchorRecord = b.recordNumbers[kPageRows - 1];
  b.fillForward = true;
  b.refill = true;
}

void PageUp(App& app) {
  BrowserState& b = app.browser;
  b.anchorKey = b.keys[0];
  b.anchorRecord = b.recordNumbers[0];
  b.fillForward = false;
  b.refill = true;
}

namespace {
// The order's first or last entry becomes the anchor; on an empty order the
// anchor stays as it was.
void AnchorAtEnd(App& app, PositionMode mode) {
  BrowserState& b = app.browser;
  std::string key = b.anchorKey;
  uint32_t recordNumber = b.anchorRecord;
  int status = 0;
  Position(app, status, key, recordNumber, mode);
  if (status == kStatusOk) {
    b.anchorKey = key;
    b.anchorRecord = recordNumber;
  }
  b.fillForward = mode == PositionMode::FIRST;
  b.refill = true;
}
}  // namespace

void FirstPage(App& app) {
  AnchorAtEnd(app, PositionMode::FIRST);
  app.browser.currentRow = 1;
}

void LastPage(App& app) {
  AnchorAtEnd(app, PositionMode::LAST);
  app.browser.currentRow = kPageRows;
}

void ChangeOrder(App& app, int order) {
  app.browser.order = order;
  AnchorAtEnd(app, PositionMode::FIRST);
}

void WorkingBoxOn(App& app) {
  const int box = Colour(app.colours, 3, 1);
  app.browser.workingBox =
      OpenWindow(app.con, 11, 32, 13, 42, kDoubleLine, box, box, Colour(app.colours, 8, 0));
  PrintAt(app.con, " Working ", 12, 33, Colour(app.colours, 15, 1));
}

void WorkingBoxOff(App& app) { CloseWindow(app.con, app.browser.workingBox); }

}  // namespace taplog
