/*
 * Turns one-character codes into display texts: stars, category, origin and speed are looked up in
 * the caller's tables and brought to a fixed width, while the other two texts are constants here.
 */
#include "records/code_display.h"

#include "console/base/text.h"
#include "records/code_tables.h"

namespace taplog {

namespace {

constexpr int kListNameWidth = 12;

}  // namespace

std::string StarsDisplay(const CodeTables& codes, char code) {
  return PadOrCut(StarsText(codes, code), kStarsWidth);
}

// Trimming comes before cutting, so blanks in front take none of the 12 places; "Science Fiction"
// becomes "Science Fict".
std::string ListName(const std::string& name) { return PadOrCut(Trim(name), kListNameWidth); }

std::string CategoryDisplay(const CodeTables& codes, char code) {
  return ListName(CategoryName(codes, code));
}

std::string OriginDisplay(const CodeTables& codes, char code) {
  return ListName(OriginName(codes, code));
}

std::string SpeedDisplay(const CodeTables& codes, char code) {
  return PadOrCut(SpeedName(codes, code), kSpeedWidth);
}

std::string BwDisplay(char code) { return code == 'Y' ? " B&W " : "Color"; }

std::string RatingDisplay(char code) {
  switch (code) {
    case 'G': return "(G)eneral";
    case 'P': return "(P)arental(G)uidance";
    case '3': return "(PG13)";
    case 'R': return "(R)estricted";
    case 'X': return "(X)-rated";
    default: return "NotRated";
  }
}

}  // namespace taplog
