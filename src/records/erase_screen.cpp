/*
 * Puts a yes-or-no question over a full-screen view of the record and erases the record only on a
 * yes. The screen is saved before anything is painted and put back after the erase, so the
 * caller's display returns whichever answer was given.
 */
#include "records/erase_screen.h"

#include <string>

#include "catalogue/catalogue_files.h"
#include "catalogue/record_storage.h"
#include "catalogue/tape_record.h"
#include "console/screen/console.h"
#include "console/screen/speaker.h"
#include "records/record_layout.h"

namespace taplog {

bool EraseScreen(Console& con, const ColourTable& colours, const CodeTables& codes,
                 TableEngine& engine, CatalogueFiles& files, TapeRecord& current,
                 uint32_t recordNumber) {
  SaveBuffer saved;
  SaveArea(con, 1, 1, kScreenRows, kScreenColumns, saved);
  PaintRecordScreen(con, colours, 4, current, codes);
  CursorOff(con);
  PrintAt(con, " You are about to Permanently Erase this recording! ", 23, 11,
          Colour(colours, 15, 4));
  PrintAt(con, std::string("Permanently ERASE? (Y/N): ") + char(219), 24, 25,
          Colour(colours, 14, 4));
  // Column 37 is 25 plus the 12 characters of "Permanently ", so the blinking word lands exactly
  // on ERASE in the question.
  PrintAt(con, "ERASE", 24, 37, Colour(colours, 11, 4) + kBlink);
  // Keys typed before the question was shown are never the answer; one typed
  // while the alert sounds is.
  Flush(con);
  DiscardTypeAhead(con);
  PlayTune(con, kAlertTune);
  const int key = NextKey(con);
  const bool erase = key == 'Y' || key == 'y';
  if (erase) EraseRecord(engine, files, current, recordNumber);
  RestoreArea(con, 1, 1, kScreenRows, kScreenColumns, saved);
  return erase;
}

}  // namespace taplog
