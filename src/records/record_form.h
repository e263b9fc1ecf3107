// The record form: the full-screen form for adding a record or changing
// one. It shows the whole record in the record screen layout (labels in
// (14, 6), values in (0, 7), on background 6, key hints on the separator
// row 22, a help line on row 23) and visits the 24 fields in screen order,
// starting at TAPENO:
//   text fields  EditField (TAPENO and TITLE in capitals; small letters
//                already stored stay unless retyped)
//   COST         EditField, stored in the picture "####.##" (CostText,
//                cost.h); a value too large for it is refused with the bell
//                and the field stays, the help line saying "Cost: at most
//                9999.99" until the field is left
//   coded fields their pickers (field_pickers.h)
//   description, awards  the text editor window (text_window.h), whose two
//                window records live for the run: a form on another record
//                than their last (Add, or Change of another record) starts
//                them at line 1, column 1, insert mode kept; on the same
//                record they keep their place
// Enter or Tab goes to the next field, Shift-Tab or Ctrl-Enter to the one
// before (the first and last fields stay); Esc closes the form (abandon),
// F10 closes it (store). Whatever key leaves a field, its new value is in
// the record first. The form writes nothing to the catalogue: its caller
// stores the record on F10. The whole screen is saved and restored.
#pragma once

#include <cstdint>
#include <string>

#include "console/widgets/text_window.h"
#include "records/field_pickers.h"

namespace taplog {

struct TapeRecord;

struct FormContext {
  PickerContext pickers;
  TextWindow& description;  // the window records of the two multi-line fields
  TextWindow& awards;
  uint32_t recordNumber = 0;  // the record changed; 0 for a new one (Add)
};

// Opens the form on record; gives the closing key, -68 (F10) or 27 (Esc).
int RecordForm(FormContext& form, TapeRecord& record);

}  // namespace taplog
