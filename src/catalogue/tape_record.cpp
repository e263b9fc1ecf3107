/*
 * Fixes where the fields lie in a record and fills records in place, blanking the target before
 * copying so that no old bytes remain.
 */
#include "catalogue/tape_record.h"

#include <algorithm>
#include <cstring>

namespace taplog {

// Rows stand in FieldId order, and each offset is the previous offset plus width, ending at 493 +
// 60 = 553, the record length.
const FieldLayout kFields[kFieldCount] = {
    {"TAPENO", 1, 10},    {"TITLE", 11, 35},    {"STARS", 46, 1},     {"CATEGORY", 47, 1},
    {"RATE", 48, 1},      {"ORIGIN", 49, 1},    {"BW", 50, 1},        {"COST", 51, 7},
    {"CIRCA", 58, 5},     {"LANGUAGE", 63, 10}, {"SUBTITLES", 73, 1}, {"CABINET", 74, 6},
    {"SHELF", 80, 6},     {"LOANTO", 86, 20},   {"LOANDATE", 106, 8}, {"TIMELEN", 114, 5},
    {"SPEED", 119, 1},    {"START", 120, 5},    {"ENDFOOT", 125, 5},  {"STARRING", 130, 63},
    {"DIRECTOR", 193, 27}, {"STUDIO", 220, 27}, {"AWARDS1", 247, 63}, {"AWARDS2", 310, 63},
    {"DESC1", 373, 60},   {"DESC2", 433, 60},   {"DESC3", 493, 60},
};

void TapeRecord::Set(FieldId f, const std::string& text) {
  const FieldLayout& layout = LayoutOf(f);
  // Clears the old value's tail: "AB" over "SHELF1" in CABINET leaves "AB" and 4 blanks.
  std::memset(bytes + layout.offset, ' ', layout.width);
  std::memcpy(bytes + layout.offset, text.data(),
              std::min<std::size_t>(text.size(), layout.width));
}

void TapeRecord::SetImage(const std::string& image) {
  Blank();
  std::memcpy(bytes, image.data(), std::min<std::size_t>(image.size(), kRecordLength));
}

// Blanks the flag byte too, so an erased record becomes live.
void TapeRecord::Blank() { std::memset(bytes, ' ', kRecordLength); }

}  // namespace taplog
