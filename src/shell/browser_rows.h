// The texts and colours of the record browser's rows, built without any
// screen or file: one 185-character row text per record holding all list
// columns side by side, the header line laid out the same way, and the
// attribute strings painted under them. The screen shows two slices of each
// row (35 characters at columns 2-36, 43 at columns 37-79) chosen by one of
// the 13 column stops.
//
// Row text (positions from 1; every position not listed holds 179, the
// vertical line):
//   1 blank   3-12 TAPENO   14-18 stars   20-23 rating   25-36 category
//   38-42 TIMELEN   44-78 TITLE   80-84 " B&W "/"Color"   86-97 origin
//   99-103 START   105-109 ENDFOOT   111-120 LANGUAGE   122-130 subtitles
//   132-134 speed   136-141 CIRCA+blank   143-149 COST
//   151-157 CABINET+blank   159-164 SHELF   166-185 LOANTO
#pragma once

#include <string>

#include "console/screen/colour_scheme.h"

namespace taplog {

struct TapeRecord;
struct CodeTables;

constexpr int kRowTextLength = 185;
constexpr int kColumnStopCount = 13;
constexpr int kLeftSliceWidth = 35;   // screen columns 2-36
constexpr int kRightSliceWidth = 43;  // screen columns 37-79
constexpr int kColumnStops[kColumnStopCount] = {36, 49, 55, 60, 73, 79, 85,
                                                98, 110, 121, 131, 135, 142};

// The row text of a record, category and origin names from the current
// name tables.
std::string BuildRowText(const TapeRecord& record, const CodeTables& codes);

// 185 attribute bytes shared by every row.
std::string BuildRowColours(const ColourTable& colours);

// The header line and its attribute string.
void BuildHeader(const ColourTable& colours, std::string& text, std::string& attributes);

// Start positions (from 1) of the two slices at a column stop index 0-12:
// right = the stop, left = right - 35 but at most 44, so that from stop 5 on
// the title stays at the left while the other columns pass by.
void SliceStarts(int stopIndex, int& left, int& right);

}  // namespace taplog
