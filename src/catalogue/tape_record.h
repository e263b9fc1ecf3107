// TapeRecord: one recording on one tape, byte for byte one 553-byte record of
// the catalogue table: the deletion flag, then 27 blank-padded character
// fields in this order.
//
//   field      pos  width      field      pos  width
//   (deleted)    1     1       LOANTO      87    20
//   TAPENO       2    10       LOANDATE   107     8
//   TITLE       12    35       TIMELEN    115     5
//   STARS       47     1       SPEED      120     1
//   CATEGORY    48     1       START      121     5
//   RATE        49     1       ENDFOOT    126     5
//   ORIGIN      50     1       STARRING   131    63
//   BW          51     1       DIRECTOR   194    27
//   COST        52     7       STUDIO     221    27
//   CIRCA       59     5       AWARDS1    248    63
//   LANGUAGE    64    10       AWARDS2    311    63
//   SUBTITLES   74     1       DESC1      374    60
//   CABINET     75     6       DESC2      434    60
//   SHELF       81     6       DESC3      494    60
#pragma once

#include <cstddef>
#include <string>

namespace taplog {

constexpr int kRecordLength = 553;
constexpr int kFieldCount = 27;

enum class FieldId {
  TAPENO, TITLE, STARS, CATEGORY, RATE, ORIGIN, BW, COST, CIRCA, LANGUAGE,
  SUBTITLES, CABINET, SHELF, LOANTO, LOANDATE, TIMELEN, SPEED, START, ENDFOOT,
  STARRING, DIRECTOR, STUDIO, AWARDS1, AWARDS2, DESC1, DESC2, DESC3
};

// A field's place in table order (TAPENO 0 .. DESC3 26), and the field at a
// place: kFields, the table's field descriptors and taplog-tool's columns
// are in that order.
constexpr int FieldIndex(FieldId field) { return static_cast<int>(field); }
constexpr FieldId FieldAt(int index) { return static_cast<FieldId>(index); }

struct FieldLayout {
  const char* name;
  int offset;  // 0-based byte offset in the record image (flag at 0)
  int width;
};

// The 27 fields in table order.
extern const FieldLayout kFields[kFieldCount];
// The layout of one field.
inline const FieldLayout& LayoutOf(FieldId field) { return kFields[FieldIndex(field)]; }

// The record image: bytes[0] is the deletion flag (' ' live, '*' erased).
// A record is blank from its making: every field blanks, the flag live.
struct TapeRecord {
  TapeRecord() { Blank(); }

  char bytes[kRecordLength];

  std::string Get(FieldId f) const {
    return std::string(bytes + LayoutOf(f).offset, LayoutOf(f).width);
  }
  // Stores text blank-padded or cut to the field's width.
  void Set(FieldId f, const std::string& text);
  char Code(FieldId f) const { return bytes[LayoutOf(f).offset]; }
  bool Deleted() const { return bytes[0] == '*'; }
  std::string Image() const { return std::string(bytes, kRecordLength); }
  // Copies a record image (shorter images are blank-padded).
  void SetImage(const std::string& image);
  void Blank();  // 553 blanks
};

}  // namespace taplog
