/*
 * Paints a record's screen from two constant position tables, one for the label texts and one for
 * the fields shown as stored, plus direct calls for the coded fields, whose codes are first turned
 * into display text. The full-screen painter clears the screen, draws the frames and then calls
 * the label painter and the value painter, so later output lies over earlier output. Nothing is
 * kept between calls: it all comes from the arguments and the tables.
 */
#include "records/record_layout.h"

#include "catalogue/tape_record.h"
#include "console/base/text.h"
#include "console/screen/console.h"
#include "records/code_display.h"
#include "records/code_tables.h"

namespace taplog {

namespace {

constexpr int kSeparatorRow = 22;
constexpr int kRatingDisplayWidth = 22;

struct Label {
  const char* text;
  int row, column;
};

constexpr Label kLabels[] = {
    {"Tape#:", 3, 5},       {"Title:", 3, 24},      {"Stars:", 3, 67},
    {"Category:", 5, 3},    {"Rating:", 5, 26},     {"Origin:", 5, 57},
    {"Cost:", 7, 13},       {"Circa:", 7, 27},      {"Language:", 7, 40},
    {"Subtitles:", 7, 61},  {"Cabinet:", 9, 3},     {"Shelf:", 9, 19},
    {"Loaned To:", 9, 32},  {"Date:", 9, 65},       {"Time:", 11, 6},
    {"Speed:", 11, 18},     {"Start:", 11, 29},     {"End:", 11, 42},
    {"Description:", 13, 4}, {"Starring:", 17, 4},  {"Director:", 18, 4},
    {"Studio:", 18, 42},    {"Awards:", 19, 6},
};

// Fields painted exactly as stored, at their full width.
struct StoredValue {
  FieldId field;
  int row, column;
};

// A value has only the cells up to the next label on its row: the title starts at column 30 and
// "Stars:" at 67, which leaves it 37 columns. Check both tables before moving an entry.
constexpr StoredValue kStoredValues[] = {
    {FieldId::TAPENO, 3, 11},    {FieldId::TITLE, 3, 30},     {FieldId::COST, 7, 18},
    {FieldId::CIRCA, 7, 33},     {FieldId::LANGUAGE, 7, 49},  {FieldId::CABINET, 9, 11},
    {FieldId::SHELF, 9, 25},     {FieldId::LOANTO, 9, 43},    {FieldId::LOANDATE, 9, 70},
    {FieldId::TIMELEN, 11, 11},  {FieldId::START, 11, 35},    {FieldId::ENDFOOT, 11, 46},
    {FieldId::DESC1, 13, 16},    {FieldId::DESC2, 14, 16},    {FieldId::DESC3, 15, 16},
    {FieldId::STARRING, 17, 13}, {FieldId::DIRECTOR, 18, 13}, {FieldId::STUDIO, 18, 49},
    {FieldId::AWARDS1, 19, 13},  {FieldId::AWARDS2, 20, 13},
};

}  // namespace

void PaintRecordLabels(Console& con, int attr) {
  for (const Label& label : kLabels) PrintAt(con, label.text, label.row, label.column, attr);
}

void PaintRecordValues(Console& con, const TapeRecord& record, const CodeTables& codes,
                       int attr) {
  for (const StoredValue& value : kStoredValues) {
    PrintAt(con, record.Get(value.field), value.row, value.column, attr);
  }
  PrintAt(con, StarsDisplay(codes, record.Code(FieldId::STARS)), 3, 73, attr);
  PrintAt(con, CategoryDisplay(codes, record.Code(FieldId::CATEGORY)), 5, 12, attr);
  // Padding or cutting to 22 keeps the rating in columns 33 to 54, clear of "Origin:" at column
  // 57.
  PrintAt(con, PadOrCut(RatingDisplay(record.Code(FieldId::RATE)), kRatingDisplayWidth), 5, 33,
          attr);
  PrintAt(con, OriginDisplay(codes, record.Code(FieldId::ORIGIN)), 5, 64, attr);
  PrintAt(con, BwDisplay(record.Code(FieldId::BW)), 7, 6, attr);
  // The blank in "No " matches the width of "Yes", so either covers the other; any code but Y
  // counts as no.
  PrintAt(con, record.Code(FieldId::SUBTITLES) == 'Y' ? "Yes" : "No ", 7, 71, attr);
  PrintAt(con, SpeedDisplay(codes, record.Code(FieldId::SPEED)), 11, 24, attr);
}

void PaintRecordScreen(Console& con, const ColourTable& colours, int background,
                       const TapeRecord& record, const CodeTables& codes) {
  const int frame = Colour(colours, 8, background);
  FillArea(con, 1, 1, kScreenRows, kScreenColumns, frame, ' ');
  DrawBox(con, kSeparatorRow, 1, kScreenRows, kScreenColumns, kSingleLine, frame);
  DrawBox(con, 1, 1, kScreenRows, kScreenColumns, kSingleLine, frame);
  // The ends of row 22 are corners of the lower box and side cells of the outer one, so the
  // junctions must go on after both boxes.
  PrintAt(con, std::string(1, char(195)), kSeparatorRow, 1, frame);
  PrintAt(con, std::string(1, char(180)), kSeparatorRow, kScreenColumns, frame);
  PaintRecordLabels(con, Colour(colours, 14, background));
  PaintRecordValues(con, record, codes, Colour(colours, 0, 7));
}

}  // namespace taplog
