// The configuration screen: colour on or off, the printer port, the label
// format and the two printer code lists, changed in memory; the caller
// saves the file when it returns (SaveConfiguration).
//
// Five fields, one current at a time, marked by "->" in front of its line:
//   1 colour       y/Y yes, n/N no     (shows at the next start)
//   2 port         1, 2, 3 or 4
//   3 label format c/C COMPRESSED, n/N NORMAL
//   4 printer codes, 5 label codes: edited with EditField (60 characters)
// Enter or Down makes the next field current, Ctrl-Enter or Up the one
// before (both wrap round); Esc leaves. Every other key keeps the field
// current and shows the values again, the code lists in their normalised
// form (code_list.h). The lists are normalised when the screen is left too,
// Esc included, so what is saved is always a clean code list. Keys typed
// ahead are kept, in every field.
//
// The current field and the cursor columns of the two code fields last for
// the run: the next opening starts where this one was left. The marker
// lines blink when colour was off as the screen opened.
#pragma once

#include <string>

#include "config/configuration.h"
#include "console/screen/colour_scheme.h"

namespace taplog {

struct Console;
struct FileState;

struct ConfigurationScreenState {
  int field = 1;           // 1-5
  int printerCursor = 10;  // screen columns of the cursor in fields 4 and 5
  int labelCursor = 10;
};

// The screen, until Esc; the area under it is restored.
void ConfigurationScreen(Console& con, Settings& settings, ConfigurationScreenState& state,
                         const ColourTable& colours);

// Says in a notice that the settings could not be written to fileName, with
// the file error of fs; the settings stay in memory.
void ShowSaveFailure(Console& con, const std::string& fileName, const FileState& fs,
                     const ColourTable& colours);

}  // namespace taplog
