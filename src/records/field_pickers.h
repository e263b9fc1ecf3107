// The pop-up pickers of the seven coded fields (STARS, CATEGORY, RATE,
// ORIGIN, BW, SUBTITLES, SPEED) and the category/origin name editor.
//
// Each picker is a framed window over the record form (window convention,
// single-line frame in (2, 0)), reads and writes its own field of the record
// and returns the key that closed it. Closing keys are the form's: Enter,
// Tab, Shift-Tab, Ctrl-Enter, Esc and F10. A picker closed by choosing
// directly (a code letter, a digit, Y/N, C/B) returns Enter. A picker stores
// only codes of its own table: the code of the entry chosen (the letter for
// its entry number), never a character read out of a name. A stored code
// outside the picker's codes (a small letter, "[", a blank) starts the
// picker on its default entry. Keys typed ahead are kept.
//
//   stars       + / - half a star up or down (A..K), 0-5 whole stars and
//               close; stores what it shows on any closing key, Esc too
//   category,   the 26 names in two columns; a letter stores that code; F4
//   origin      renames the highlighted entry (saved at once; a failed save
//               says so and the name stays for the run); PgDn / PgUp show
//               entries 14-26 / 1-26 (category only); Esc stores nothing
//   rating      the six ratings; G P 3 R X N (or small) store and close
//   colour      C colour (N), B black and white (Y)
//   subtitles   Y or N
//   speed       E L S; any other closing key, Esc too, stores the highlight
#pragma once

#include <functional>
#include <string>

#include "console/screen/colour_scheme.h"

namespace taplog {

struct Console;
struct TapeRecord;
struct CodeTables;

struct PickerContext {
  Console& con;
  const ColourTable& colours;
  CodeTables& codes;
  // Writes the names to the configuration file after a rename: "" when they
  // were saved, otherwise the message to show ("Can't write TAPLOG.CFG").
  std::function<std::string()> saveNames;
};

// Enter, Tab, Shift-Tab, Ctrl-Enter, Esc or F10.
bool IsClosingKey(int key);

int StarsPicker(PickerContext& context, TapeRecord& record);
int CategoryPicker(PickerContext& context, TapeRecord& record);
int RatingPicker(PickerContext& context, TapeRecord& record);
int OriginPicker(PickerContext& context, TapeRecord& record);
int ColourPicker(PickerContext& context, TapeRecord& record);
int SubtitlesPicker(PickerContext& context, TapeRecord& record);
int SpeedPicker(PickerContext& context, TapeRecord& record);

// The name editor on a 15-character name "(L)text": the letter in
// parentheses stays, up to 10 characters after it are edited (row 10,
// column 34). Enter gives the new name, padded to 15, and true; Esc leaves
// the name as it was and gives false.
bool EditName(Console& con, const ColourTable& colours, std::string& name);

}  // namespace taplog
