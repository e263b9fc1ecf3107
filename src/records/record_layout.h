// The record screen layout shared by the viewer, the record form and the
// erase screen: where the 23 field labels and every field value of a record
// stand. The three screens paint through these two painters, so a record
// shows in the same place on each.
//
// Values are painted at fixed widths: a field shown as stored keeps its
// trailing blanks, a coded field shows its display text (code_display.h).
#pragma once

#include "console/screen/colour_scheme.h"

namespace taplog {

struct Console;
struct TapeRecord;
struct CodeTables;

// Paints the field labels ("Tape#:" at row 3, column 5 ... "Awards:" at
// row 19, column 6) in attr.
void PaintRecordLabels(Console& con, int attr);

// Paints every value of record in attr, category and origin names as they
// stand in codes at this moment.
void PaintRecordValues(Console& con, const TapeRecord& record, const CodeTables& codes,
                       int attr);

// The viewer's screen on background colour b: the whole screen filled with
// blanks in (8, b), a single-line frame round it and a second one from row
// 22 down, joined at row 22 by T-junctions (a separator between the record
// on rows 2-21 and the message area on rows 23-24), then the labels in
// (14, b) and the values of record in (0, 7). The erase screen paints the
// same screen on its own background.
void PaintRecordScreen(Console& con, const ColourTable& colours, int background,
                       const TapeRecord& record, const CodeTables& codes);

}  // namespace taplog
