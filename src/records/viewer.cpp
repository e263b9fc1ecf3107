/*
 * Shows one record over whatever is on the screen and turns a single key press into a step for the
 * caller. ViewRecord reads the record into the caller's object and passes it to ViewerScreen,
 * which saves the screen, paints, waits and restores. Neither moves to another record itself.
 */
#include "records/viewer.h"

#include <string>

#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "records/code_tables.h"
#include "records/record_layout.h"

namespace taplog {

namespace {

// Characters 24 and 25 are the up and down arrows of the PC character set.
std::string HintText() {
  return std::string("Press ") + char(24) + ' ' + char(25) +
         " to view Next/Prior   <ANY-KEY> to close";
}

}  // namespace

ViewStep ViewerScreen(Console& con, const ColourTable& colours, const TapeRecord& record,
                      const CodeTables& codes, bool showHint) {
  SaveBuffer saved;
  SaveArea(con, 1, 1, kScreenRows, kScreenColumns, saved);
  PaintRecordScreen(con, colours, 1, record, codes);
  if (showHint) PrintAt(con, HintText(), 23, 20, Colour(colours, 15, 1));

  const int key = WaitKey(con);
  ViewStep step = ViewStep::None;
  if (key == kKeyDown) step = ViewStep::StepDown;
  if (key == kKeyUp) step = ViewStep::StepUp;

  RestoreArea(con, 1, 1, kScreenRows, kScreenColumns, saved);
  return step;
}

ViewStep ViewRecord(Console& con, TableEngine& engine, int tableHandle, uint32_t recordNumber,
                    TapeRecord& current, const ColourTable& colours, const CodeTables& codes) {
  CursorOff(con);
  std::string buffer(kRecordLength, ' ');
  int status = 0;
  ReadRecord(engine, tableHandle, status, recordNumber, buffer);  // status not examined
  // The caller's record is overwritten here and keeps the new image after the viewer closes.
  current.SetImage(buffer);
  return ViewerScreen(con, colours, current, codes, true);
}

}  // namespace taplog
