/*
 * Starts each record's line as a row full of separators and overwrites the columns at fixed
 * positions, so whatever no column covers stays a separator. The attribute strings use the same
 * length and positions as the texts, so one pair of slice starts fits both.
 */
#include "shell/browser_rows.h"

#include "catalogue/tape_record.h"
#include "records/code_display.h"

namespace taplog {

namespace {

constexpr char kVerticalLine = static_cast<char>(179);
// Held as a char, like the row bytes it is compared with: where char is signed, a plain 196 would
// never equal the stored byte.
constexpr char kHorizontalLine = static_cast<char>(196);
constexpr char kCheckMark = static_cast<char>(251);

// Writes text into a row text at a 1-based position.
void Put(std::string& row, int position, const std::string& text) {
  // Replaces as many characters as text has, so the row keeps its length as long as the text ends
  // within it.
  row.replace(position - 1, text.size(), text);
}

// Each result is four characters, filling positions 20-23 and leaving the separator at 24.
std::string RatingAbbreviation(char code) {
  switch (code) {
    case 'G': return " G  ";
    case 'P': return " PG ";
    case '3': return "PG13";
    case 'R': return " R  ";
    case 'X': return " X  ";
    default: return " NR ";
  }
}

struct ColourRun {
  int first, last;  // positions from 1
  int foreground;   // on background 0
};

// Everything not listed stays (14, 0): the mark, the separators and the
// edges of some fields.
constexpr ColourRun kRowColourRuns[] = {
    {3, 12, 6},     {14, 18, 14},   {20, 23, 9},    {25, 36, 3},    {38, 42, 12},
    {44, 78, 15},   {80, 84, 5},    {86, 97, 14},   {99, 103, 7},   {105, 109, 7},
    {111, 120, 3},  {124, 127, 2},  {132, 134, 12}, {137, 141, 2},  {143, 149, 14},
    {152, 157, 11}, {159, 164, 11}, {166, 185, 15},
};

struct HeaderWord {
  int position;
  const char* text;
};

constexpr HeaderWord kHeaderWords[] = {
    {8, "Tape#"},       {14, "Stars"},    {20, "Rate"},   {25, "Category"},
    {39, "Time"},       {44, "Title"},    {86, "Origin"}, {99, "Start"},
    {107, "End"},       {111, "Language"}, {122, "Subtitle"}, {132, "Spd"},
    {137, "Circa"},     {146, "Cost"},    {151, "Cabinet"}, {160, "Shelf"},
    {166, "Loaned to..."},
};

}  // namespace

std::string BuildRowText(const TapeRecord& record, const CodeTables& codes) {
  // Nothing below pads or cuts, so each text must arrive at its column's width: a shorter one
  // leaves separator characters showing, a longer one overwrites the separator after it.
  std::string row(kRowTextLength, kVerticalLine);
  Put(row, 3, record.Get(FieldId::TAPENO));
  Put(row, 1, " ");
  Put(row, 14, StarsDisplay(codes, record.Code(FieldId::STARS)));
  Put(row, 20, RatingAbbreviation(record.Code(FieldId::RATE)));
  Put(row, 25, CategoryDisplay(codes, record.Code(FieldId::CATEGORY)));
  Put(row, 38, record.Get(FieldId::TIMELEN));
  Put(row, 44, record.Get(FieldId::TITLE));
  Put(row, 80, BwDisplay(record.Code(FieldId::BW)));
  Put(row, 86, OriginDisplay(codes, record.Code(FieldId::ORIGIN)));
  Put(row, 99, record.Get(FieldId::START));
  Put(row, 105, record.Get(FieldId::ENDFOOT));
  Put(row, 111, record.Get(FieldId::LANGUAGE));
  Put(row, 122, record.Code(FieldId::SUBTITLES) == 'Y' ? "   Yes   " : "   No    ");
  Put(row, 132, SpeedDisplay(codes, record.Code(FieldId::SPEED)));
  Put(row, 136, record.Get(FieldId::CIRCA) + " ");
  Put(row, 143, record.Get(FieldId::COST));
  Put(row, 151, record.Get(FieldId::CABINET) + " ");
  Put(row, 159, record.Get(FieldId::SHELF));
  Put(row, 166, record.Get(FieldId::LOANTO));
  return row;
}

std::string BuildRowColours(const ColourTable& colours) {
  std::string attributes(kRowTextLength, static_cast<char>(Colour(colours, 14, 0)));
  for (const ColourRun& run : kRowColourRuns) {
    for (int p = run.first; p <= run.last; ++p) {
      // Run positions count from 1 and bytes from 0: run 3-12 colours bytes 2-11.
      attributes[p - 1] = static_cast<char>(Colour(colours, run.foreground, 0));
    }
  }
  return attributes;
}

void BuildHeader(const ColourTable& colours, std::string& text, std::string& attributes) {
  text.assign(kRowTextLength, kHorizontalLine);
  text[0] = kCheckMark;
  for (const HeaderWord& word : kHeaderWords) Put(text, word.position, word.text);
  attributes.assign(kRowTextLength, static_cast<char>(Colour(colours, 11, 1)));
  for (int i = 0; i < kRowTextLength; ++i) {
    // Chosen by character, not position, so the blank inside "Loaned to..." keeps the word colour.
    if (text[i] == kHorizontalLine) attributes[i] = static_cast<char>(Colour(colours, 0, 1));
  }
}

void SliceStarts(int stopIndex, int& left, int& right) {
  right = kColumnStops[stopIndex];
  left = right - kLeftSliceWidth;
  // Stop 4 gives 73 - 35 = 38 and stop 5 gives 79 - 35 = 44; later stops are held at 44, where the
  // 35-character title exactly fills the left slice.
  if (left > 43) left = 44;
}

}  // namespace taplog
