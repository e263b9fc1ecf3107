// The display texts of a record's coded fields, at the widths the record
// screens show them: the record screen layout paints them, the browser's
// rows and taplog-tool's web page show them. Codes outside their table
// (stars after "K", category or origin after "Z", or anything below "A")
// show blanks.
#pragma once

#include <string>

namespace taplog {

struct CodeTables;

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
