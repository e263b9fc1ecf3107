/*
 * Edits a whole record on one full-screen form, field by field. RecordForm builds a Form for the
 * call, and its Run saves the screen, paints the form and then loops: Step picks the routine for
 * the current entry of kForm, that routine edits the field and returns a key, and Run uses the key
 * to move or to end. Values go into the record as the user moves along, not at the end. The two
 * text windows belong to the caller and can keep their position between calls.
 */
#include "records/record_form.h"

#include <algorithm>
#include <vector>

#include "catalogue/tape_record.h"
#include "console/base/text.h"
#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "console/screen/speaker.h"
#include "console/widgets/field_editor.h"
#include "console/widgets/menu_bar.h"
#include "records/code_tables.h"
#include "records/cost.h"
#include "records/record_layout.h"

namespace taplog {

namespace {

constexpr int kSeparatorRow = 22;
constexpr int kHelpRow = 23;
// Must match the number of entries in kForm: Run clamps to it, and a missing entry would leave a
// row of zeros whose null label Label would read.
constexpr int kFieldCountOnForm = 24;
// What the help line says while a COST too large for its picture is refused.
constexpr const char* kCostLimitHelp = " Cost: at most 9999.99";

// Step chooses the routine from this; values without a case of their own there go to PickerStep.
enum class Editor { Text, Cost, Stars, Category, Rating, Origin, Colour, Subtitles, Speed,
                    Description, Awards };
// Read by TextStep alone; the other routines store in their own way, whatever a field's entry
// says.
enum class Store { AsEdited, RightJustified, LeftJustified };

struct FormField {
  FieldId field;
  Editor editor;
  const char* label;  // "" for none
  int labelRow, labelColumn;
  int row, column;    // the value
  bool capitals;
  Store store;
  // An empty string, as for ENDFOOT, clears the line instead of keeping the previous text.
  const char* help;   // nullptr: the help line is left as it is
};

// The order of the entries is the order in which the fields are visited. The description and the
// awards are listed once, under their first line; MultiLineStep adds their other lines.
const FormField kForm[kFieldCountOnForm] = {
    {FieldId::TAPENO, Editor::Text, "Tape#:", 3, 5, 3, 11, true, Store::RightJustified,
     " Tape Number: How do you identify your Tapes? Letters? Numbers? or maybe both?"},
    {FieldId::TITLE, Editor::Text, "Title:", 3, 24, 3, 30, true, Store::AsEdited,
     " Title: What is the title of the show recorded on this part of the tape?"},
    {FieldId::STARS, Editor::Stars, "Stars:", 3, 67, 3, 73, false, Store::AsEdited, nullptr},
    {FieldId::CATEGORY, Editor::Category, "Category:", 5, 3, 5, 12, false, Store::AsEdited,
     " Category: What Category would you assign to this recording?"},
    {FieldId::RATE, Editor::Rating, "Rating:", 5, 26, 5, 33, false, Store::AsEdited,
     " Rating: What rating does the Motion Picture Assoc. place on the recording?"},
    {FieldId::ORIGIN, Editor::Origin, "Origin:", 5, 57, 5, 64, false, Store::AsEdited,
     " Origin: Where did you get this recording? What's it's orgin?"},
    {FieldId::BW, Editor::Colour, "", 0, 0, 7, 6, false, Store::AsEdited, nullptr},
    {FieldId::COST, Editor::Cost, "Cost:", 7, 13, 7, 18, false, Store::AsEdited,
     " Cost: What was the cost of this recording?"},
    {FieldId::CIRCA, Editor::Text, "Circa:", 7, 27, 7, 33, false, Store::AsEdited,
     " Circa: About when was this recording made? What year? What season?"},
    {FieldId::LANGUAGE, Editor::Text, "Language:", 7, 40, 7, 49, false, Store::AsEdited,
     " Language: What language is spoken in this recording."},
    {FieldId::SUBTITLES, Editor::Subtitles, "Subtitles:", 7, 61, 7, 71, false, Store::AsEdited,
     nullptr},
    {FieldId::CABINET, Editor::Text, "Cabinet:", 9, 3, 9, 11, false, Store::RightJustified,
     " Cabinet: Where have you stored this tape? In which cabinet?"},
    {FieldId::SHELF, Editor::Text, "Shelf:", 9, 19, 9, 25, false, Store::RightJustified,
     " Shelf: On what shelf in the cabinet is the tape stored?"},
    {FieldId::LOANTO, Editor::Text, "Loaned To:", 9, 32, 9, 43, false, Store::LeftJustified,
     " Loaned To: To whom did you loan this tape?"},
    {FieldId::LOANDATE, Editor::Text, "Date:", 9, 65, 9, 70, false, Store::LeftJustified,
     " Date: If this tape is loaned out, When was it loaned."},
    {FieldId::TIMELEN, Editor::Text, "Time:", 11, 6, 11, 11, false, Store::LeftJustified,
     " Time: How long is this recording? Enter> HH:MM. HH is Hours & MM is Minutes."},
    {FieldId::SPEED, Editor::Speed, "Speed:", 11, 18, 11, 24, false, Store::AsEdited, nullptr},
    {FieldId::START, Editor::Text, "Start:", 11, 29, 11, 35, false, Store::LeftJustified,
     " Start: Where on the tape does this recording begin? Footage Counter?"},
    {FieldId::ENDFOOT, Editor::Text, "End:", 11, 42, 11, 46, false, Store::LeftJustified, ""},
    {FieldId::DESC1, Editor::Description, "Description:", 13, 4, 13, 16, false,
     Store::LeftJustified, " Description: Describe the contents of this recording."},
    {FieldId::STARRING, Editor::Text, "Starring:", 17, 4, 17, 13, false, Store::LeftJustified,
     " Starring: What are the names of the stars in this recording?"},
    {FieldId::DIRECTOR, Editor::Text, "Director:", 18, 4, 18, 13, false, Store::LeftJustified,
     " Director: Who was the director of this recording?"},
    {FieldId::STUDIO, Editor::Text, "Studio:", 18, 42, 18, 49, false, Store::LeftJustified,
     " Studio: What is the name of the studio that produced this recording?"},
    {FieldId::AWARDS1, Editor::Awards, "Awards:", 19, 6, 19, 13, false, Store::LeftJustified,
     " Awards: Oscar, Emmy, ACE, etc..."},
};

// Run gives each of these keys a move or an end, so a key added here needs a branch there too.
bool LeavesTheField(int key) {
  return key == kKeyEnter || key == kKeyTab || key == kKeyShiftTab || key == kKeyCtrlEnter ||
         key == kKeyEsc || key == kKeyF10;
}

struct Form {
  FormContext& context;
  TapeRecord& record;
  Console& con;
  const ColourTable& colours;

  int Attr(int f, int b) const { return Colour(colours, f, b); }

  void Label(const FormField& f, int attr) {
    if (f.label[0] != '\0') PrintAt(con, f.label, f.labelRow, f.labelColumn, attr);
  }
  void Help(const FormField& f) {
    if (f.help != nullptr) HelpText(f.help);
  }
  void HelpText(const std::string& text) {
    PrintHelpLine(con, PadOrCut(text, kHelpLineWidth), kHelpRow, 2, Attr(2, 6), Attr(10, 6));
  }
  // The field's value (and every other) as stored, the label back in its colour.
  void Done(const FormField& f) {
    PaintRecordValues(con, record, context.pickers.codes, Attr(0, 7));
    Label(f, Attr(14, 6));
  }

  // EditField on buffer until a key that leaves the field.
  int EditUntilLeft(const FormField& f, std::string& buffer, int& cursor) {
    // Both start afresh on each call, while the cursor belongs to the caller, so CostStep can
    // resume editing from the same place.
    int length = 0, key = kNoKey;
    const int value = Attr(0, 7);
    do {
      if (f.capitals) {
        EditFieldKeepingCase(con, buffer, length, key, 0, 1, value, value, f.row, f.column,
                             cursor);
      } else {
        EditField(con, buffer, length, key, 0, 0, value, value, f.row, f.column, cursor);
      }
    } while (!LeavesTheField(key));
    return key;
  }

  int TextStep(const FormField& f) {
    CursorOn(con);
    Label(f, Attr(14, 0));
    Help(f);
    std::string buffer = record.Get(f.field);
    int cursor = f.column;
    const int key = EditUntilLeft(f, buffer, cursor);
    const int width = LayoutOf(f.field).width;
    switch (f.store) {
      case Store::AsEdited: record.Set(f.field, buffer); break;
      case Store::LeftJustified: record.Set(f.field, Trim(buffer)); break;
      case Store::RightJustified: {
        const std::string trimmed = Trim(buffer);
        // With a width of 6, Main gets two blanks in front. The max keeps the count from going
        // below zero, which as a size_t would be a huge length.
        record.Set(f.field, std::string(size_t(std::max(0, width - int(trimmed.size()))), ' ') +
                                trimmed);
        break;
      }
    }
    Done(f);
    return key;
  }

  int CostStep(const FormField& f) {
    CursorOn(con);
    Label(f, Attr(14, 0));
    Help(f);
    const std::string shown = CostText(record.Get(FieldId::COST));
    // A zero cost is offered as seven blanks, so typing starts in an empty field.
    std::string buffer = shown == "   0.00" ? std::string(7, ' ') : shown;
    int cursor = f.column;
    int key = EditUntilLeft(f, buffer, cursor);
    // CostText marks a value too large for the picture with % in front; the tests below rest on
    // that first character.
    std::string cost = CostText(buffer);
    // A value the picture cannot hold would read back as nothing: the field
    // stays until it fits (Esc abandons the whole form anyway), and the help
    // line says why until then.
    const bool refused = cost[0] == '%' && key != kKeyEsc;
    while (cost[0] == '%' && key != kKeyEsc) {
      PlayTune(con, kAlertTune);
      HelpText(kCostLimitHelp);
      // The buffer is kept as well, so the user corrects the refused text instead of typing it
      // again.
      key = EditUntilLeft(f, buffer, cursor);
      cost = CostText(buffer);
    }
    if (refused) Help(f);
    // The test fails only when Esc left a value that does not fit; the record then keeps its
    // earlier cost.
    if (cost[0] != '%') record.Set(FieldId::COST, cost);
    Done(f);
    return key;
  }

  int PickerStep(const FormField& f) {
    CursorOff(con);
    Label(f, Attr(14, 0));
    if (f.editor == Editor::Category || f.editor == Editor::Rating ||
        f.editor == Editor::Origin) {
      Help(f);
    }
    PickerContext& p = context.pickers;
    int key = kNoKey;
    switch (f.editor) {
      case Editor::Stars: key = StarsPicker(p, record); break;
      case Editor::Category: key = CategoryPicker(p, record); break;
      case Editor::Rating: key = RatingPicker(p, record); break;
      case Editor::Origin: key = OriginPicker(p, record); break;
      case Editor::Colour: key = ColourPicker(p, record); break;
      case Editor::Subtitles: key = SubtitlesPicker(p, record); break;
      // Stands for Speed. A new picker kind needs its own case above, or it would open the speed
      // picker.
      default: key = SpeedPicker(p, record); break;
    }
    Done(f);
    return key;
  }

  int MultiLineStep(const FormField& f) {
    const bool description = f.editor == Editor::Description;
    const std::vector<FieldId> fields =
        description ? std::vector<FieldId>{FieldId::DESC1, FieldId::DESC2, FieldId::DESC3}
                    : std::vector<FieldId>{FieldId::AWARDS1, FieldId::AWARDS2};
    CursorOn(con);
    Label(f, Attr(14, 0));
    Help(f);
    // Element 0 is a filler: text lines count from 1, like window.cursorLine, so field i is held
    // in lines[i + 1].
    std::vector<std::string> lines = {""};
    for (FieldId field : fields) lines.push_back(TrimRight(record.Get(field)));
    TextWindow& window = description ? context.description : context.awards;
    // The first field's width serves for all the lines, so the fields of one group must be equally
    // wide. As the line limit below, it keeps a full line from outgrowing its field.
    const int width = LayoutOf(fields[0]).width;
    window.height = static_cast<int>(fields.size());
    window.width = width;
    window.margin = width - 1;
    window.tabWidth = 4;
    window.textAttr = Attr(0, 7);
    window.lineLimit = width;
    LocateCursor(con, f.row, f.column);

    int action = kTextOpen, key = kNoKey, leave = kNoKey;
    while (leave == kNoKey) {
      EditText(con, lines, key, action, window);
      if (key == kNoKey) continue;
      const bool lastLine = window.cursorLine == static_cast<int>(fields.size());
      // Up ends the loop only from the first line, and Down or Enter only from the last line of
      // the description. In the awards, Down and Enter never end it.
      if (key == kKeyTab || key == kKeyShiftTab || key == kKeyEsc || key == kKeyF10 ||
          key == kKeyCtrlEnter || (key == kKeyUp && window.cursorLine == 1) ||
          (description && lastLine && (key == kKeyDown || key == kKeyEnter))) {
        leave = key;
      }
    }
    action = kTextClose;
    int none = kNoKey;
    // The closing call comes before the lines are read back, and it gets no key to act on.
    EditText(con, lines, none, action, window);
    for (size_t i = 0; i < fields.size(); ++i) record.Set(fields[i], lines[i + 1]);
    Done(f);
    return leave;
  }

  int Step(const FormField& f) {
    switch (f.editor) {
      case Editor::Text: return TextStep(f);
      case Editor::Cost: return CostStep(f);
      case Editor::Description:
      case Editor::Awards: return MultiLineStep(f);
      default: return PickerStep(f);
    }
  }

  void Paint() {
    const int frame = Attr(8, 6);
    FillArea(con, 1, 1, kScreenRows, kScreenColumns, frame, ' ');
    DrawBox(con, 1, 1, kScreenRows, kScreenColumns, kDoubleLine, frame);
    // This box's top corners fall on the sides of the outer frame, so the two characters printed
    // next must come after it to replace them.
    DrawBox(con, kSeparatorRow, 1, kScreenRows, kScreenColumns, kDoubleLine, frame);
    PrintAt(con, std::string(1, char(204)), kSeparatorRow, 1, frame);
    PrintAt(con, std::string(1, char(185)), kSeparatorRow, kScreenColumns, frame);
    const int hint = Attr(11, 6);
    PrintAt(con, " F10-Save ", kSeparatorRow, 17, hint);
    PrintAt(con, " (ESC)-Stop ", kSeparatorRow, 33, hint);
    PrintAt(con, " CtrlEnter-Backup ", kSeparatorRow, 51, hint);
    PaintRecordLabels(con, Attr(14, 6));
    PaintRecordValues(con, record, context.pickers.codes, Attr(0, 7));
  }

  // Typing on another record starts where the user looks: at the top of
  // each text window; the same record's windows keep their place.
  void PlaceTextWindows() {
    for (TextWindow* window : {&context.description, &context.awards}) {
      // New records all carry 0, so equal numbers do not mean the same record there, and a second
      // Add starts at the top like the first. Record 12 opened twice running keeps its place, as
      // textOf is still 12.
      if (context.recordNumber == 0 || window->textOf != context.recordNumber) {
        StartAtTextTop(*window);
      }
      window->textOf = context.recordNumber;
    }
  }

  int Run() {
    PlaceTextWindows();
    SaveBuffer saved;
    // Has to come before Paint, or RestoreArea would bring back the form.
    SaveArea(con, 1, 1, kScreenRows, kScreenColumns, saved);
    Paint();
    int field = 1, key = kNoKey;
    for (;;) {
      // Shift-Tab on field 1 gives 0 and is brought back to 1; Enter on field 24 gives 25 and is
      // brought back to 24. The index below thus stays within kForm.
      field = std::clamp(field, 1, kFieldCountOnForm);
      key = Step(kForm[field - 1]);
      if (key == kKeyEnter || key == kKeyTab) {
        ++field;
      } else if (key == kKeyShiftTab || key == kKeyCtrlEnter) {
        --field;
      } else if (key == kKeyEsc || key == kKeyF10) {
        break;
      }
    }
    RestoreArea(con, 1, 1, kScreenRows, kScreenColumns, saved);
    CursorOff(con);
    return key;
  }
};

}  // namespace

// The record is edited in place, so after Esc it still holds the changes made; a caller that wants
// the old values must have kept them.
int RecordForm(FormContext& form, TapeRecord& record) {
  Form f{form, record, form.pickers.con, form.pickers.colours};
  return f.Run();
}

}  // namespace taplog
