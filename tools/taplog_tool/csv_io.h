// CSV as RFC 4180 has it: records end in CR LF, fields are separated by
// commas, and a field holding a comma, a quote, a line break or blanks at
// either end is put in double quotes, with each quote inside doubled (so is
// a field beginning with a byte order mark, and the one field of a record
// that has one empty field). The first record names the columns.
//
// The reader (libcsv, strict) takes records ending in CR LF or LF alone and
// line breaks inside quoted fields, keeps blanks around unquoted fields, and
// drops a UTF-8 byte order mark at the start. Empty lines are skipped.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "source_rows.h"

namespace taplog::tool {

// Cells a spreadsheet program would take for a formula: a value beginning
// with "=", "+", "-", "@", a tab or a CR, after any number of apostrophes,
// gets one apostrophe more in front on the way out (a spreadsheet shows it
// as text), and loses one on the way back, so every value comes back as it
// was.
std::string GuardFormula(const std::string& value);
std::string UnguardFormula(const std::string& value);
bool NeedsFormulaGuard(const std::string& value);  // what GuardFormula would change

void AppendCsvField(const std::string& value, std::string& out);
// The values joined by commas, then CR LF.
void AppendCsvRecord(const std::vector<std::string>& values, std::string& out);

// Reads the whole file: the first record gives the columns, every later one
// a row. A record with another number of values than the header is handed
// to RowFault. False, with error "line N: ...", when the file is not CSV
// (a quote inside an unquoted field, text after a closing quote, a quoted
// field not closed) or cannot be read; the rows before it have been handed
// on.
bool ReadCsv(std::FILE* file, RowSink& sink, std::string& error);

}  // namespace taplog::tool
