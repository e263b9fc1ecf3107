// The columns of taplog-tool's export and import files, and the way between
// a record and a row of values.
//
// Columns: the 27 fields by their table names in table order, then three
// columns of names a reader of a spreadsheet can understand:
// CATEGORY_NAME, RATE_NAME and ORIGIN_NAME (the names as the program shows
// them, "(C)omedy", "(P)arental Guidance"). Export values are the stored
// bytes with trailing blanks removed, in UTF-8 (in CSV, a value a
// spreadsheet would run as a formula is guarded, csv_io.h).
//
// Import makes a new record the way the record form does: a field without a
// column takes the form's new-record default, a row without a tape number
// takes the one Add would suggest after the row before, and every value is
// stored as the form stores what is typed into it:
//   TAPENO, CABINET, SHELF          trimmed, right-justified (TAPENO in
//                                   capitals)
//   TITLE                           trimmed, left-justified, in capitals
//   LOANTO, LOANDATE, TIMELEN, START, ENDFOOT, STARRING, DIRECTOR,
//   STUDIO                          trimmed, left-justified
//   CIRCA, LANGUAGE, DESC1-3, AWARDS1-2   as given (leading blanks kept),
//                                   left-justified
//   COST      a number ("12.5", "-3", ".99", "1.5E3"), stored as the form
//             stores it (CostText: the picture ####.##); blank is 0.00
//   STARS     A-K, blank for none       RATE  G P 3 R X N, blank gives N
//   CATEGORY  A-Z, blank gives U        ORIGIN  A-Z, blank gives T
//   BW, SUBTITLES  Y or N, blank gives N      SPEED  E L S or blank
// Code letters may be given in small letters; they are stored as capitals,
// as the pickers store them. The name columns are read and ignored. Text
// that would store a control byte is refused (text_codec.h).
//
// A CSV file may have been saved by a spreadsheet program, which turns
// values into its own forms ("01:35" into "01:35:00 AM", "0000" into "0"):
// a value too long for its field in such a form is refused with a message
// that says so and how to keep the values, and counters that look cut by
// one give a note (SpreadsheetSigns).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/tape_record.h"
#include "records/code_tables.h"

namespace taplog::tool {

constexpr int kNameColumnCount = 3;
constexpr int kColumnCount = kFieldCount + kNameColumnCount;
extern const char* const kNameColumns[kNameColumnCount];

// What a column of an import file stands for: a field (its FieldId), one of
// the name columns, or nothing this catalogue knows.
constexpr int kNameColumn = -1;
constexpr int kUnknownColumn = -2;
// Column names compare without regard to case or surrounding blanks.
int ColumnRoleOf(const std::string& name);

// The export's column names in order.
const std::vector<std::string>& ExportColumns();

// The export values of a record, one per column (values is resized).
void ExportValues(const TapeRecord& record, const CodeTables& codes,
                  std::vector<std::string>& values);

// A new record from the values given for fields (nullptr: no column for the
// field). Gives one message per faulty value ("TITLE: 41 characters, at most
// 35 fit"); record is complete only when there are none.
struct FieldValues {
  std::array<const std::string*, kFieldCount> value{};
  // TAPENO as stored for a row that gives none (or an empty one): what Add
  // would suggest after the row before (SuggestTapeNumber), after the
  // catalogue's highest tape number for the first row (PrepareNewRecord).
  std::string suggestedTape = std::string(LayoutOf(FieldId::TAPENO).width, ' ');
  bool csv = false;  // the values come from a CSV file
};
std::vector<std::string> RecordFromValues(const FieldValues& given, TapeRecord& record);

// What to tell a user whose CSV file a spreadsheet program has changed.
extern const char* const kSpreadsheetAdvice;

// Counters (START, ENDFOOT) a spreadsheet may have cut, "0000" to "0" and
// "0045" to "45": digits only, fewer than 4 of them, in a file whose other
// counters have 4 digits or more and none a leading zero. The counters are
// stored as given (the form takes "0" as well); the note says what was seen.
class SpreadsheetSigns {
 public:
  void Take(const FieldValues& given, int line);
  // "" when nothing points to a spreadsheet.
  std::string CounterNote() const;

 private:
  uint64_t shortCounters_ = 0;
  int firstShortLine_ = 0;
  std::string firstShort_;
  bool longCounter_ = false;
  bool leadingZero_ = false;
};

}  // namespace taplog::tool
