// export and import: the catalogue's live records to and from CSV or JSON
// (columns and values as record_columns.h tells, file forms as csv_io.h and
// json_io.h tell).
//
// export writes every live record in tape-number order to out; in CSV a
// value a spreadsheet would run as a formula gets an apostrophe in front,
// which import takes off again (GuardFormula, csv_io.h). A reader that
// closes the pipe early ends it quietly (output_stream.h).
//
// import reads the file twice. The first reading checks every row and
// stores nothing: any fault (an unknown column, a value too long for its
// field, a code the pickers would not take, a cost that is no number, text
// code page 437 cannot hold, a control character, a row of the wrong
// length, a file that is not CSV or JSON) is reported with its line, and
// the catalogue is left as it was. The second reading adds the rows as new records: into an empty
// catalogue by appending the records and building the three indexes in one
// go, otherwise record by record through AddRecord. Should the file read
// differently the second time, the records added are taken out again.
// Rows whose values are all empty (as spreadsheets write below a table) are
// passed over. A missing catalogue is created.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace taplog::tool {

struct ToolCatalogue;

enum class FileFormat { Csv, Json };

// The format a file name suggests: ".json" in any case is JSON, any other CSV.
FileFormat FormatOfName(const std::string& path);

// Exit status: 0, or 2 with a message on err.
int RunExport(const std::string& baseName, FileFormat format, std::FILE* out, std::FILE* err);
// path "-" reads standard input (in); a file that cannot be read twice (a
// pipe) is copied first.
int RunImport(const std::string& baseName, const std::string& path, FileFormat format,
              std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace taplog::tool

namespace taplog::tool {

// The second reading of an import: adds the rows of file, which the first
// reading found sound with rowCount rows, to the open catalogue. When the
// file now reads otherwise (a fault, another number of rows), the records
// added are taken out again (the table cut back, the indexes rebuilt) and
// false is given.
bool AddImportedRows(ToolCatalogue& catalogue, std::FILE* file, FileFormat format,
                     uint64_t rowCount);

}  // namespace taplog::tool
