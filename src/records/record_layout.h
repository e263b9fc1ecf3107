// The record screen layout shared by the viewer, the record form and the
// erase screen: where the 23 field labels and every field value of a record
// stand, and how each stored code is turned into display text. The three
// screens paint through these two painters, so a record shows in the same
// place on each.
//
// Values are painted at fixed widths: a field shown as stored keeps its
// trailing blanks, a coded field shows its display text (below). Codes
// outside their table (stars after "K", category or origin after "Z", or
// anything below "A") show blanks.
#pragma once

#include <string>

#include "console/colour_scheme.h"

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

// Display texts of the coded fields, used by the painters and the browser.
std::string StarsDisplay(const CodeTables& codes, char code);     // 5 characters
std::string CategoryDisplay(const CodeTables& codes, char code);  // 12, trimmed name
std::string OriginDisplay(const CodeTables& codes, char code);    // 12, trimmed name
std::string SpeedDisplay(const CodeTables& codes, char code);     // 3: "EP ", "LP ", "SLP"
std::string BwDisplay(char code);                                  // " B&W " for "Y", else "Color"
// "(G)eneral", "(P)arental(G)uidance", "(PG13)", "(R)estricted",
// "(X)-rated", "NotRated" for any other code; not padded.
std::string RatingDisplay(char code);
// A 15-character name with the blanks at both ends removed, padded with
// blanks or cut to 12.
std::string ListName(const std::string& name);

}  // namespace taplog
