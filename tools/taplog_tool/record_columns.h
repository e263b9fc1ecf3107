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
// column takes the form's new-record default, and every value is stored as
// the form stores what is typed into it:
//   TAPENO, CABINET, SHELF          trimmed, right-justified
//   TITLE, LOANTO, LOANDATE, TIMELEN, START, ENDFOOT, STARRING, DIRECTOR,
//   STUDIO                          trimmed, left-justified
//   CIRCA, LANGUAGE, DESC1-3, AWARDS1-2   as given (leading blanks kept),
//                                   left-justified
//   COST      a number ("12.5", "-3", ".99", "1.5E3"), stored as the form
//             stores it (CostText: the picture ####.##); blank is 0.00
//   STARS     A-K, blank for none       RATE  G P 3 R X N, blank gives N
//   CATEGORY  A-Z, blank gives U        ORIGIN  A-Z, blank gives T
//   BW, SUBTITLES  Y or N, blank gives N      SPEED  E L S or blank
// Code letters may be given in small letters; they are stored as capitals,
// as the pickers store them. The name columns are read and ignored.
#pragma once

#include <array>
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
};
std::vector<std::string> RecordFromValues(const FieldValues& given, TapeRecord& record);

}  // namespace taplog::tool
