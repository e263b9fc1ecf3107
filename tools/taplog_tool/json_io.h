// JSON for export and import: one array of objects, one object per record,
// its members the columns by name with text values:
//
//   [
//   {"TAPENO":"       A12","TITLE":"CASABLANCA",...,"ORIGIN_NAME":"(T)elevision"},
//   ...
//   ]
//
// The writer puts each object on a line of its own, members in column
// order, escaping the quote, the backslash and control characters (\n, \r,
// \t, \b, \f, \u00XX) and nothing else; UTF-8 text stays as it is.
//
// The reader (nlohmann-json, SAX) streams the file: the top level must be an
// array of objects; a member's value may be text, a number (its text) or
// null (empty). A value that is a list, an object or true/false, a member
// given twice, or an element that is no object is a row fault; anything
// that is not JSON stops the reading with the line it is on.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "source_rows.h"

namespace taplog::tool {

void AppendJsonString(const std::string& text, std::string& out);
// {"name":"value",...} for the columns and values side by side.
void AppendJsonObject(const std::vector<std::string>& columns,
                      const std::vector<std::string>& values, std::string& out);

// Reads the whole file (see above). False with error "line N: ..." when it
// is not JSON, not an array, or cannot be read; rows before the fault have
// been handed on.
bool ReadJson(std::FILE* file, RowSink& sink, std::string& error);

}  // namespace taplog::tool
