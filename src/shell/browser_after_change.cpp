// The page after Add, Change or Erase: filled again at once, and made full.
#include "catalogue/engine/table_engine.h"
#include "shell/app.h"
#include "shell/browser.h"

namespace taplog {

namespace {

// Whether the current order has an entry before (mode PRIOR) or after (NEXT)
// the entry of page row `row`.
bool EntryBeyondRow(App& app, int row, PositionMode mode) {
  const BrowserState& b = app.browser;
  const int handle = app.files.indexHandles[b.order - 1];
  std::string key = b.keys[row - 1];
  uint32_t recordNumber = b.recordNumbers[row - 1];
  int status = 0;
  PositionIndex(app.engine, handle, status, key, recordNumber, PositionMode::SEEK_ENTRY);
  if (status != kStatusOk) return false;
  PositionIndex(app.engine, handle, status, key, recordNumber, mode);
  return status == kStatusOk;
}

// A page with empty rows while the order holds entries it does not show
// (a forward page whose last rows emptied, a backward page whose first rows
// did) is filled again forward from the first entry of the last full page,
// or from the first entry when the order holds less than a page.
void FillThePage(App& app) {
  BrowserState& b = app.browser;
  const bool lastRowsEmpty = b.recordNumbers[kPageRows - 1] == 0 && b.recordNumbers[0] != 0;
  const bool firstRowsEmpty = b.recordNumbers[0] == 0 && b.recordNumbers[kPageRows - 1] != 0;
  const bool more = (lastRowsEmpty && EntryBeyondRow(app, 1, PositionMode::PRIOR)) ||
                    (firstRowsEmpty && EntryBeyondRow(app, kPageRows, PositionMode::NEXT));
  if (!more) return;
  const int handle = app.files.indexHandles[b.order - 1];
  std::string key;
  uint32_t recordNumber = 0;
  int status = 0;
  PositionIndex(app.engine, handle, status, key, recordNumber,
                lastRowsEmpty ? PositionMode::LAST : PositionMode::FIRST);
  for (int row = 1; lastRowsEmpty && status == kStatusOk && row < kPageRows; ++row) {
    std::string priorKey = key;
    uint32_t priorRecord = recordNumber;
    PositionIndex(app.engine, handle, status, priorKey, priorRecord, PositionMode::PRIOR);
    if (status != kStatusOk) break;
    key = priorKey;
    recordNumber = priorRecord;
  }
  b.anchorKey = key;
  b.anchorRecord = recordNumber;
  b.fillForward = true;
  b.refill = true;
  RefillPage(app);
}

// After a change to the catalogue the page is filled again at once from its
// anchor (an anchor whose entry is gone fills from the entry now in its
// place), and made a full page when the order has the entries for one; the
// bar goes onto the record just stored when it is on the page, otherwise it
// keeps its row.
}  // namespace

void RefillAfterChange(App& app, uint32_t storedRecord) {
  app.browser.refill = true;
  RefillPage(app);
  FillThePage(app);
  if (storedRecord == 0) return;
  for (int row = 1; row <= kPageRows; ++row) {
    if (app.browser.recordNumbers[row - 1] == storedRecord) app.browser.currentRow = row;
  }
}

}  // namespace taplog
