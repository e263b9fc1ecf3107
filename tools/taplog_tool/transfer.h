// export and import: the catalogue's live records to and from CSV or JSON
// (columns and values as record_columns.h tells, file forms as csv_io.h and
// json_io.h tell).
//
// export writes every live record in tape-number order to out; in CSV a
// value a spreadsheet would run as a formula gets an apostrophe in front,
// which import takes off again (GuardFormula, csv_io.h). A reader that
// closes the pipe early ends it quietly (output_stream.h).
//
// import reads the file through bounds (import_input.h: no more rows than
// the table can take, no endless line) and checks every row, storing
// nothing: any fault (an unknown column, a value too long for its field, a
// code the pickers would not take, a cost that is no number, text code page
// 437 cannot hold, a control character, a row of the wrong length, a file that is not CSV or
// JSON) is reported with its line, and the catalogue is left as it was; the
// unknown columns of the header (or of one JSON object) are one line, with their
// count, and no control character of a name is written. A plain file
// is then read a second time; the sound records of any other input (a
// pipe, standard input) wait meanwhile in a temporary spool. The records
// are added all or nothing (import_apply.h): whatever stops the import, a
// stop signal (the message "import stopped: nothing added" and exit status
// 128 + the signal), a full disk, a write error, a file that reads
// otherwise the second time, or the end of the program, the catalogue holds
// every row of the file or none. Rows whose values are all empty (as
// spreadsheets write below a table) are passed over. A missing catalogue is
// created.
#pragma once

#include <cstdio>
#include <string>

namespace taplog::tool {

enum class FileFormat { Csv, Json };

// The format a file name suggests: ".json" in any case is JSON, any other CSV.
FileFormat FormatOfName(const std::string& path);

// Exit status: 0, or 2 with a message on err.
int RunExport(const std::string& baseName, FileFormat format, std::FILE* out, std::FILE* err);
// path "-" reads standard input (in). Exit status 0, 2 with a message on
// err, or 128 + the stop signal.
int RunImport(const std::string& baseName, const std::string& path, FileFormat format,
              std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace taplog::tool
