// The start-up: the catalogue choice on the first screen, then the code
// tables, the configuration (with its first-run dialog), the colour table,
// the menu bar, the browser colours, the check and opening of the catalogue
// files (with their first-run dialog; a rebuild of the indexes shows its
// reason and the count of records read on the terminal while it works), and
// the main screen: menu bar on row 1, the browser frame on rows 2-23, the
// status frame on rows 23-25.
// Declining a first-run dialog ends the program (ProgramEnd, exit code 0),
// a catalogue that cannot be opened throws its CatalogueFailure, both
// before the main screen is painted.
#pragma once

#include <string>

namespace taplog {

struct App;
struct Console;

// The first screen: asks for the catalogue and gives "SAMPLE" for d or D,
// "TAPLOG" for any other key.
std::string ChooseCatalogue(Console& con);

// Everything from the catalogue choice to the painted main screen, leaving
// the browser ready for the main loop's first pass.
void StartUp(App& app);

// The frames of the main screen and the blank status row, all in (0, 1).
void PaintMainFrames(App& app);

}  // namespace taplog
