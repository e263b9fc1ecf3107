// The record viewer: one record in full, read-only, on a screen of its own
// (labels in colour (14, 1), values in (0, 7) on background 1, a message
// area on rows 23-24 below a separator on row 22). It waits for one key,
// type-ahead discarded: Down asks for the next record, Up for the prior one,
// any other key closes. The whole screen is saved on entry and restored on
// exit.
//
// Stepping follows the browser's order: the viewer only reports the step;
// the main loop moves the browser and opens the viewer again on the row the
// bar then stands on.
#pragma once

#include <cstdint>

#include "console/screen/colour_scheme.h"

namespace taplog {

struct Console;
struct TapeRecord;
struct CodeTables;
struct TableEngine;

// None, StepDown and StepUp are what the viewer reports; ViewAgain is the
// main loop's own: the browser has moved, open the viewer on the new row.
enum class ViewStep { None, StepDown, StepUp, ViewAgain };

// Paints the viewer over the whole screen, waits for a key, restores the
// screen and gives the step the key asked for. The hint line names the keys.
ViewStep ViewerScreen(Console& con, const ColourTable& colours, const TapeRecord& record,
                      const CodeTables& codes, bool showHint);

// Reads record recordNumber (not 0) of the table into current, through a
// buffer first filled with 553 blanks so that a failed read shows a blank
// record, then shows it with the hint.
ViewStep ViewRecord(Console& con, TableEngine& engine, int tableHandle, uint32_t recordNumber,
                    TapeRecord& current, const ColourTable& colours, const CodeTables& codes);

}  // namespace taplog
