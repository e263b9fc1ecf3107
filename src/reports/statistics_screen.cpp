// The screens of the statistics command: the choice list, the working
// window of the walk, and the result table.
#include <algorithm>

#include "catalogue/index_position.h"
#include "console/base/text.h"
#include "console/screen/colour_scheme.h"
#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "console/screen/speaker.h"
#include "console/widgets/list_picker.h"
#include "console/widgets/progress.h"
#include "reports/statistics.h"

namespace taplog {

namespace {

constexpr int kWorkingColumn = 21;
// The inside of the working window, whose borders stand in columns 20 and 61.
constexpr int kWorkingWidth = 40;
constexpr int kWorkingRow = 15;   // "Working ..."
constexpr int kProgressRow = 17;  // a blank row below it
constexpr int kTableLeft = 20;

// ----------------------------------------------------------------- choice

bool ChoosesSelected(int key) {
  return key == kKeyEnter || key == kKeyTab || key == kKeyCtrlEnter || key == kKeyShiftTab ||
         key == kKeyF10;
}

// The statistic chosen, false on Esc.
bool ChooseStatistic(Console& con, const ColourTable& colours, Statistic& statistic) {
  const int box = Colour(colours, 7, 6);
  Window window = OpenWindow(con, 2, 50, 7, 69, kSingleLine, box, box);
  PrintAt(con, " Which Statistic? ", 3, 51, Colour(colours, 14, 6));
  static const std::string items[] = {"Category Index", "Rating Index  ", "Origin Index  "};
  // selection counts from 1 and is declared outside the loop, so a key that chooses nothing does
  // not start the list afresh.
  int selection = 1, top = 1, key = 0;
  bool chosen = false, cancelled = false;
  while (!chosen && !cancelled) {
    PaintArea(con, 4, 51, 6, 68, Colour(colours, 0, 6));
    PickList(con, items, selection, top, 3, key, Colour(colours, 0, 6), Colour(colours, 0, 7), 3,
             1, 1, 4, 53);
    // Enter, and the keys that end a choice elsewhere, stand for the first
    // letter of the selected item.
    if (ChoosesSelected(key)) key = static_cast<unsigned char>(items[selection - 1][0]);
    // Taken as chosen until Esc or an unknown key says otherwise. On Esc, statistic keeps the
    // value the caller gave it.
    chosen = true;
    switch (key) {
      case 'C': case 'c': statistic = Statistic::Category; break;
      case 'R': case 'r': statistic = Statistic::Rating; break;
      case 'O': case 'o': statistic = Statistic::Origin; break;
      case kKeyEsc: chosen = false; cancelled = true; break;
      default: chosen = false; break;
    }
  }
  CloseWindow(con, window);
  return chosen;
}

// ------------------------------------------------------------------- walk

Window OpenWorkingWindow(Console& con, const ColourTable& colours) {
  const int box = Colour(colours, 3, 1);
  Window window =
      OpenWindow(con, 5, 20, 19, 61, kDoubleLine, box, box, Colour(colours, 8, 0));
  const int text = Colour(colours, 15, 1);
  const std::string rule(kWorkingWidth, static_cast<char>(196));
  const std::string blank(kWorkingWidth, ' ');
  struct Line {
    int row;
    std::string text;
    int attr;
  };
  // Each text is 40 characters long, so rows 6 to 18 cover the whole inside of the window. Rows 15
  // and 17 are written again later, by ShowReadFailure and ShowCounted.
  const Line lines[] = {
      {6, "             Statistics                 ", Colour(colours, 14, 1)},
      {7, rule, text},
      {8, " Depending upon how large your database ", text},
      {9, " has grown and the speed of your CPU,   ", text},
      {10, " this operation may take ...            ", text},
      {11, "         ... SEVERAL MINUTES to finish! ", text},
      {12, rule, text},
      {13, blank, text},
      {14, blank, text},
      {kWorkingRow, "             Working ...                ", text | kBlink},
      {16, blank, text},
      {17, blank, text},
      {18, blank, Colour(colours, 14, 1)},
  };
  for (const Line& line : lines) PrintAt(con, line.text, line.row, kWorkingColumn, line.attr);
  return window;
}

void ShowCounted(Console& con, const ColourTable& colours, uint64_t counted, uint64_t total) {
  PrintAt(con, Centred(CountOfTotal(counted, total) + " records", kWorkingWidth), kProgressRow,
          kWorkingColumn, Colour(colours, 15, 1));
  // The walk goes straight on to the next record without waiting for a key, so the new count is
  // flushed here.
  Flush(con);
}

// One pass over the order from its first entry. False when a record could
// not be read or the walk stopped before the end of the index.
bool CountCatalogue(Console& con, TableEngine& engine, CatalogueFiles& files, int order,
                    TapeRecord& current, const ColourTable& colours, StatisticTotals& totals) {
  // Used for the display only; the status of the positioning ends the loop, not this number.
  const uint64_t total = RecordCount(engine, files.tableHandle);
  ProgressClock progress = StartProgress(con, 0);
  std::string key, image(kRecordLength, ' ');
  uint32_t recordNumber = 0;
  uint64_t counted = 0;
  int status = 0;
  PositionOrder(engine, files, order, status, key, recordNumber, PositionMode::FIRST);
  while (status == kStatusOk) {
    ReadEntryRecord(engine, files, order, status, recordNumber, image);
    // A read status is judged here and not by the test after the loop, where a failed read that
    // gave one of the two end statuses would pass for a finished walk. current then still holds
    // the last record that was read.
    if (status != kStatusOk) return false;
    current.SetImage(image);
    CountRecord(totals, current);
    ++counted;
    // Every record is counted, but the window is painted only when due, so the last number shown
    // can be lower than the final count.
    if (ProgressDue(con, progress)) ShowCounted(con, colours, counted, total);
    PositionOrder(engine, files, order, status, key, recordNumber, PositionMode::NEXT);
  }
  // Either status means there is no further entry. If the first positioning already gives one, the
  // walk counts as complete and the table has blank figures in all its rows.
  return status == kStatusEndOfIndex || status == kStatusKeyNotFound;
}

// Writes over the "Working ..." row, so the working window must still be open. The wait for a key
// keeps the message up until it has been seen, as the caller closes the window right afterwards.
void ShowReadFailure(Console& con, const ColourTable& colours) {
  PrintAt(con, Centred("Error Reading DataBase", kWorkingWidth), kWorkingRow, kWorkingColumn,
          Colour(colours, 15, 1) | kBlink);
  PlayTune(con, kAlertTune);
  WaitKey(con);
}

}  // namespace

void ShowResultTable(Console& con, const std::vector<std::string>& rows,
                     const std::string& heading, const ColourTable& colours) {
  const int n = static_cast<int>(rows.size());
  // The width is taken from the first row, so an empty table has to leave before that.
  if (n == 0) return;
  const int width = static_cast<int>(rows[0].size());
  // Fewer than 20 rows are all visible: 7 rows give top 8 and bottom 16, with 7 lines between the
  // borders. 27 rows give top 1 and bottom 22, with 20 lines visible and the rest reached by
  // scrolling.
  const int top = n >= 20 ? 1 : (25 - n) / 2 - 1;
  const int bottom = std::min(n + top + 1, 22);
  const int visible = bottom - top - 1;
  // The right border at width + 23 leaves width + 2 columns inside, starting at column 21, and
  // PrintRows below is given that same width. A row of 31 characters puts the border in column 54;
  // the two figures must change together.
  Window window = OpenWindow(con, top, kTableLeft, bottom, width + 23, kSingleLine,
                             Colour(colours, 15, 1), Colour(colours, 7, 1));
  // The heading is written onto the top border, so it takes no line from the rows and does not
  // scroll with them.
  PrintAt(con, heading, top, kTableLeft + 1, Colour(colours, 15, 1));
  int first = 0;
  for (;;) {
    // The rows are printed from the cursor position, so it is set again on every pass.
    LocateCursor(con, top + 1, kTableLeft + 1);
    PrintRows(con, rows.data() + first, visible, 1, width + 2, Colour(colours, 14, 1));
    const int key = WaitKey(con);
    if (key == kKeyEsc) break;
    // Keeps first + visible within the row count, so PrintRows is not pointed past the last row.
    // With 27 rows and 20 visible, first stops at 7.
    if (key == kKeyDown && first + visible < n) ++first;
    if (key == kKeyUp && first > 0) --first;
  }
  CloseWindow(con, window);
}

void ShowStatistics(Console& con, TableEngine& engine, CatalogueFiles& files, int order,
                    TapeRecord& current, const CodeTables& codes, const ColourTable& colours) {
  Statistic statistic = Statistic::Category;
  // Esc leaves before the catalogue is read, so current is unchanged.
  if (!ChooseStatistic(con, colours, statistic)) return;

  Window working = OpenWorkingWindow(con, colours);
  // Shows the window before the walk starts, since the first count appears only when progress is
  // due.
  Flush(con);
  StatisticTotals totals = EmptyTotals(statistic);
  const bool complete = CountCatalogue(con, engine, files, order, current, colours, totals);
  // The result is tested twice because the message needs the working window open, while both
  // outcomes need it closed before going on.
  if (!complete) ShowReadFailure(con, colours);
  CloseWindow(con, working);
  if (!complete) return;

  const ResultTable table = BuildResultTable(totals, codes);
  ShowResultTable(con, table.rows, table.heading, colours);
}

}  // namespace taplog
