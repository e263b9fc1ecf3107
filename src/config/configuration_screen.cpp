/*
 * Draws the settings form and runs its key loop, changing the caller's Settings in place as keys
 * arrive. A pass of the loop repaints the values, marks the current field, waits for that field's
 * input, unmarks it, and then uses the key to leave or to change field. The current field and the
 * code cursors live in the caller's ConfigurationScreenState, which the helpers reach by reference
 * through Screen. Nothing is written to disk here; when saving has failed, ShowSaveFailure words
 * the file error for the user.
 */
#include "config/configuration_screen.h"

#include "config/code_list.h"
#include "console/base/files.h"
#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "console/widgets/field_editor.h"
#include "console/widgets/notice.h"

namespace taplog {

namespace {

constexpr int kSingleAcrossDoubleDown = 4;
constexpr int kFieldCount = 5;
// Matches the starting value of both cursors in ConfigurationScreenState, which are screen columns
// and not offsets into the list. Moving the code fields means changing both places.
constexpr int kCodesColumn = 10;
constexpr int kPrinterCodesRow = 18;
constexpr int kLabelCodesRow = 21;

struct Text {
  int row, column;
  const char* text;
};

// The fixed texts in (15, 1) and in (3, 1).
const Text kLabels[] = {
    {2, 19, "Use Color? (Y)es,(N)o:       (effective next run)"},
    {3, 9, "Default Printer Port? (1,2,3,4):       (most computers use #1)"},
    {16, 15, "Label Format? (N)ormal,(C)ompressed:"},
    {17, 8, "Sequences codes necessary to initialize your printer (optional):"},
    {19, 8, "Sequence codes TapLog must use to automatically turn-on your"},
    {20, 8, "printer's compressed printing mode (optional):"},
};
const Text kNotes[] = {
    {5, 7, "If your printer is capable of compressed printing, you may use"},
    {6, 7, "your printer's compressed ability to squeeze far more information"},
    {7, 7, "about each recording onto each label you print. To use TapLog's"},
    {8, 7, "compressed label printing feature you must do the following:"},
    {9, 10, "1) Set the below `Label Format' to COMPRESSED"},
    {10, 10, "2) EITHER...(A) use buttons on your printer to force your"},
    {11, 18, "printer into compressed printing mode BEFORE printing."},
    {12, 10, "...OR...(B) supply the Escape sequence codes which will allow"},
    {13, 18, "TapLog to automatically turn-on the compressed printing"},
    {14, 18, "mode when TapLog prints a label."},
    {23, 8, "Codes are entered as ASCII values.   Example: 27,14,36,114,7,13"},
};

// Each field's line, marked ("->") and put back ("  "); field 5 has two.
struct MarkerLines {
  Text first;
  const char* second;  // at (first.row + 1, first.column), or nullptr
};
// Indexed by field - 1, so the order must follow the cases in TakeInput. Columns are two less than
// in kLabels to make room for the marker: "Use Color?" is at 19 there, so its line starts at 17
// here and the text lands on the same cells. The trailing blanks of field 5 are painted too, so
// both its lines carry the marker's colour equally far.
const MarkerLines kMarkers[kFieldCount] = {
    {{2, 17, "Use Color? (Y)es,(N)o:"}, nullptr},
    {{3, 7, "Default Printer Port? (1,2,3,4):"}, nullptr},
    {{16, 13, "Label Format? (N)ormal,(C)ompressed:"}, nullptr},
    {{17, 6, "Sequences codes necessary to initialize your printer (optional):"}, nullptr},
    {{19, 6, "Sequence codes TapLog must use to automatically turn-on your    "},
     "  printer's compressed printing mode (optional):                  "},
};

struct Screen {
  Console& con;
  Settings& settings;
  ConfigurationScreenState& state;
  int text;    // (15, 1)
  int value;   // (0, 7)
  int marker;  // (14, 0), blinking when colour was off at the opening
};

// The caller must hand the returned window to CloseWindow once the screen is done.
Window OpenScreen(Console& con, const ColourTable& colours) {
  const int frame = Colour(colours, 14, 1);
  Window window = OpenWindow(con, 1, 5, 24, 73, kSingleAcrossDoubleDown, frame,
                             Colour(colours, 2, 1));
  DrawBox(con, 4, 5, 15, 73, kSingleLine, frame);
  DrawBox(con, 22, 5, 24, 73, kSingleLine, frame);
  // The outer frame comes after the inner boxes because all three share columns 5 and 73. The Esc
  // hint sits on its bottom row, 24, so it has to be printed later still.
  DrawBox(con, 1, 5, 24, 73, kSingleAcrossDoubleDown, frame);
  PrintAt(con, " (ESC) when finished ", 24, 28, frame);
  for (const Text& t : kLabels) PrintAt(con, t.text, t.row, t.column, Colour(colours, 15, 1));
  for (const Text& t : kNotes) PrintAt(con, t.text, t.row, t.column, Colour(colours, 3, 1));
  return window;
}

void NormaliseCodeLists(Settings& settings) {
  settings.PrinterCodes = NormaliseCodes(settings.PrinterCodes);
  settings.LabelCodes = NormaliseCodes(settings.LabelCodes);
}

// Corrects the settings as well as showing them: a port outside 1 to 4 becomes 1, and both code
// lists are normalised before they are printed.
void ShowValues(Screen& s) {
  Settings& settings = s.settings;
  if (settings.PrinterPort < 1 || settings.PrinterPort > 4) settings.PrinterPort = 1;
  // The shorter words are padded to the length of the longer ones, so "No " wipes out a "Yes"
  // shown before it.
  PrintAt(s.con, settings.ColourOn ? "Yes" : "No ", 2, 42, s.value);
  PrintAt(s.con, std::to_string(settings.PrinterPort), 3, 42, s.value);
  PrintAt(s.con,
          settings.LabelFormat == LabelFormatKind::Normal ? "NORMAL    " : "COMPRESSED", 16,
          52, s.value);
  NormaliseCodeLists(settings);
  PrintAt(s.con, settings.PrinterCodes, kPrinterCodesRow, kCodesColumn, s.value);
  PrintAt(s.con, settings.LabelCodes, kLabelCodesRow, kCodesColumn, s.value);
}

// Works on whichever field is current at the time of the call, so a field must be unmarked before
// state.field changes.
void ShowMarker(Screen& s, bool marked) {
  const MarkerLines& m = kMarkers[s.state.field - 1];
  const int attr = marked ? s.marker : s.text;
  PrintAt(s.con, std::string(marked ? "->" : "  ") + m.first.text, m.first.row, m.first.column,
          attr);
  if (m.second != nullptr) PrintAt(s.con, m.second, m.first.row + 1, m.first.column, attr);
}

// EditField works directly on the setting and on the remembered cursor, so there is no separate
// step to accept or cancel the text; Esc keeps what was typed.
int EditCodes(Screen& s, std::string& codes, int row, int& cursor) {
  int length = 0, key = 0;
  CursorOn(s.con);
  EditField(s.con, codes, length, key, 0, 0, kFieldAttribute, kFieldAttribute, row,
            kCodesColumn, cursor);
  CursorOff(s.con);
  return key;
}

// The current field's input; gives the key that ended it. Keys typed ahead
// are taken in turn, as in the code fields, so a fast typist loses none.
int TakeInput(Screen& s) {
  Settings& settings = s.settings;
  int key = 0;
  switch (s.state.field) {
    // In fields 1 to 3 a key that fits no test changes nothing and is still returned, which is how
    // Enter, the arrows and Esc reach the loop.
    case 1:
      key = NextKey(s.con);
      if (key == 'y' || key == 'Y') settings.ColourOn = true;
      if (key == 'n' || key == 'N') settings.ColourOn = false;
      break;
    case 2:
      key = NextKey(s.con);
      if (key >= '1' && key <= '4') settings.PrinterPort = key - '0';
      break;
    case 3:
      key = NextKey(s.con);
      if (key == 'c' || key == 'C') settings.LabelFormat = LabelFormatKind::Compressed;
      if (key == 'n' || key == 'N') settings.LabelFormat = LabelFormatKind::Normal;
      break;
    case 4:
      key = EditCodes(s, settings.PrinterCodes, kPrinterCodesRow, s.state.printerCursor);
      break;
    default:
      key = EditCodes(s, settings.LabelCodes, kLabelCodesRow, s.state.labelCursor);
      break;
  }
  return key;
}

}  // namespace

void ConfigurationScreen(Console& con, Settings& settings, ConfigurationScreenState& state,
                         const ColourTable& colours) {
  // The field number is used as an index into kMarkers, so a value outside 1 to 5 is reset before
  // anything is drawn.
  if (state.field < 1 || state.field > kFieldCount) state.field = 1;
  Window window = OpenScreen(con, colours);
  // The blink bit is worked out once, here. Answering Y or N in field 1 changes the setting but
  // not the marker's look until the screen is opened again.
  Screen s{con, settings, state, Colour(colours, 15, 1), Colour(colours, 0, 7),
           Colour(colours, 14, 0) | (settings.ColourOn ? 0 : kBlink)};
  for (;;) {
    ShowValues(s);
    ShowMarker(s, true);
    const int key = TakeInput(s);
    // Must come before the field number changes below, or the arrow would stay on the old line and
    // the new one would be cleared.
    ShowMarker(s, false);
    if (key == kKeyEsc) break;
    if (key == kKeyCtrlEnter || key == kKeyUp) {
      // Wraps at both ends: up from 1 gives 5, and down from 5 gives 1.
      state.field = state.field == 1 ? kFieldCount : state.field - 1;
    } else if (key == kKeyEnter || key == kKeyDown) {
      state.field = state.field == kFieldCount ? 1 : state.field + 1;
    }
  }
  // Also on Esc from a code field: what is saved is a clean code list.
  NormaliseCodeLists(settings);
  CloseWindow(con, window);
}

// fs must still hold the failed write's result, since the next file operation given the same fs
// clears it. With error 70 the text ends in "(Write protect violation)".
void ShowSaveFailure(Console& con, const std::string& fileName, const FileState& fs,
                     const ColourTable& colours) {
  ShowNotice(con,
             "Settings not saved: can't write " + fileName + " (" +
                 FileErrorText(FileErrorCode(fs)) + ")",
             Colour(colours, 3, 1), Colour(colours, 15, 1), Colour(colours, 8, 0));
}

}  // namespace taplog
