#include "records/viewer.h"

#include <string>

#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "console/console.h"
#include "console/keys.h"
#include "records/code_tables.h"
#include "records/record_layout.h"

namespace taplog {

namespace {

constexpr int kSingleLine = 1;
constexpr int kSeparatorRow = 22;

std::string HintText() {
  return std::string("Press ") + char(24) + ' ' + char(25) +
         " to view Next/Prior   <ANY-KEY> to close";
}

}  // namespace

ViewStep ViewerScreen(Console& con, const ColourTable& colours, const TapeRecord& record,
                      const CodeTables& codes, bool showHint) {
  SaveBuffer saved;
  SaveArea(con, 1, 1, kScreenRows, kScreenColumns, saved);
  const int frame = Colour(colours, 8, 1);
  FillArea(con, 1, 1, kScreenRows, kScreenColumns, frame, ' ');
  DrawBox(con, kSeparatorRow, 1, kScreenRows, kScreenColumns, kSingleLine, frame);
  DrawBox(con, 1, 1, kScreenRows, kScreenColumns, kSingleLine, frame);
  PrintAt(con, std::string(1, char(195)), kSeparatorRow, 1, frame);
  PrintAt(con, std::string(1, char(180)), kSeparatorRow, kScreenColumns, frame);
  PaintRecordLabels(con, Colour(colours, 14, 1));
  PaintRecordValues(con, record, codes, Colour(colours, 0, 7));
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
  current.SetImage(buffer);
  return ViewerScreen(con, colours, current, codes, true);
}

}  // namespace taplog
