// The main command loop. Each pass repaints only what a flag marks as stale
// (status row, browser page, rows, highlight bar), reads at most one key
// without waiting, turns the plain command letters into their Alt keys,
// polls the menu bar, and hands navigation keys to the browser and menu
// choices to their commands. Every command is modal and restores the screen
// it covers before it returns. The loop ends only through Quit, which throws
// ProgramEnd (or a failure of the catalogue, which throws CatalogueFailure).
#pragma once

namespace taplog {

struct App;

// Runs passes until the program ends.
[[noreturn]] void RunMainLoop(App& app);

// One pass of the loop.
void MainLoopPass(App& app);

// The plain command letters V A C E O S P D I Q (either case) become the Alt
// key of the same letter; every other key is given back unchanged.
int CommandLetterToAltKey(int key);

// Row 24: the key summary, or for an empty list only "Press ALT for main
// Menu " at column 56.
void PaintStatusRow(App& app);

// View: the viewer on the current row's record, leaving the view step it
// asked for; on an empty row nothing happens and stepping ends.
void ViewCommand(App& app);

// Closes the catalogue, clears the screen and ends the program.
[[noreturn]] void Quit(App& app);

}  // namespace taplog
