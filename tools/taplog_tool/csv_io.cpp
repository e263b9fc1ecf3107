/*
 * Turns values into CSV text and CSV files into rows for a RowSink. On reading, ReadCsv cuts the
 * file into physical lines and CsvParser feeds them one by one to libcsv, whose callbacks gather
 * fields in a shared CsvState and hand on columns, rows and row faults. Feeding by line is what
 * lets errors and rows carry a line number. The formula guard stands apart: neither the reader nor
 * the writer here applies it.
 */
#include "csv_io.h"

#include <csv.h>

#include <cstring>

namespace taplog::tool {
namespace {

bool NeedsQuotes(const std::string& value) {
  // Has to come first, as front() and back() need a value that is not empty.
  if (value.empty()) return false;
  // A byte order mark in front would be taken for the file's own.
  if (value.compare(0, 3, "\xEF\xBB\xBF") == 0) return true;
  if (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' ||
      value.back() == '\t')
    return true;
  return value.find_first_of(",\"\r\n") != std::string::npos;
}

// By default libcsv trims spaces and tabs around unquoted fields. Telling it that no character is
// a space keeps them, and also makes a blank after a closing quote an error.
int NoSpace(unsigned char) { return 0; }

// The parser's state between libcsv's callbacks.
struct CsvState {
  RowSink* sink = nullptr;
  int line = 0;          // line being fed
  int rowLine = 0;       // line the record in progress began on; 0 between records
  bool header = true;
  int columnCount = 0;
  SourceRow row;  // its values hold the fields of the record in progress
  // Fields filled in the current record. The values vector may be longer, as its strings are
  // reused from record to record.
  size_t fieldCount = 0;
};

// Copies the bytes, since libcsv's buffer is overwritten by the next field.
void OnField(void* data, size_t length, void* state) {
  auto& s = *static_cast<CsvState*>(state);
  std::vector<std::string>& fields = s.row.values;
  if (s.fieldCount == fields.size()) fields.emplace_back();
  fields[s.fieldCount++].assign(static_cast<const char*>(data), length);
}

void OnRecordEnd(int, void* state) {
  auto& s = *static_cast<CsvState*>(state);
  // A lone CR also ends a record for libcsv, so "a\rb\n" gives two records on one line. The second
  // has no rowLine of its own and takes the line being fed.
  const int line = s.rowLine != 0 ? s.rowLine : s.line;
  SourceRow& row = s.row;
  if (s.header) {
    s.header = false;
    s.columnCount = static_cast<int>(s.fieldCount);
    for (size_t i = 0; i < s.fieldCount; ++i) s.sink->Column(static_cast<int>(i), row.values[i], line);
    row.columns.resize(s.fieldCount);
    for (size_t i = 0; i < s.fieldCount; ++i) row.columns[i] = static_cast<int>(i);
  } else {
    // Counted before the width test, so a faulty record uses up a number and later rows keep
    // theirs.
    ++row.number;
    row.line = line;
    if (static_cast<int>(s.fieldCount) != s.columnCount) {
      s.sink->RowFault(line, row.number,
                       std::to_string(s.fieldCount) + " values, the header names " +
                           std::to_string(s.columnCount) + " columns");
    } else {
      row.values.resize(s.fieldCount);  // the strings beyond keep no meaning
      s.sink->Row(row);
    }
  }
  s.fieldCount = 0;
  s.rowLine = 0;
}

// Blank lines between records must not set rowLine, or the next record would be reported at the
// blank line instead of its own.
bool IsBlankLine(const char* line, size_t length) {
  return length == 0 || (length == 1 && line[0] == '\n') ||
         (length == 2 && line[0] == '\r' && line[1] == '\n') || (length == 1 && line[0] == '\r');
}

// Owns the buffers libcsv allocates. Copying is deleted because two copies would free the same
// memory.
class CsvParser {
 public:
  explicit CsvParser(RowSink& sink) {
    // CSV_STRICT refuses misplaced quotes; CSV_STRICT_FINI makes csv_fini fail on a quoted field
    // still open at the end.
    csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_space_func(&parser_, NoSpace);
    state_.sink = &sink;
  }
  ~CsvParser() { csv_free(&parser_); }
  CsvParser(const CsvParser&) = delete;
  CsvParser& operator=(const CsvParser&) = delete;

  // One physical line, its line break included (the last may have none).
  bool FeedLine(const char* line, size_t length, std::string& error) {
    ++state_.line;
    if (state_.rowLine == 0 && !IsBlankLine(line, length)) state_.rowLine = state_.line;
    // libcsv returns the number of bytes it took; fewer than given means it stopped at an error.
    if (csv_parse(&parser_, line, length, OnField, OnRecordEnd, &state_) == length) return true;
    error = Where() + "not CSV: " + Reason();
    return false;
  }

  // Also delivers a last record that has no line break, so it must run before SawHeader is asked:
  // a file may be a lone header line without one.
  bool Finish(std::string& error) {
    if (csv_fini(&parser_, OnField, OnRecordEnd, &state_) == 0) return true;
    error = Where() + "a quoted field is not closed by the end of the file";
    return false;
  }

  bool SawHeader() const { return !state_.header; }

 private:
  std::string Where() const {
    return "line " + std::to_string(state_.rowLine != 0 ? state_.rowLine : state_.line) + ": ";
  }
  std::string Reason() {
    if (csv_error(&parser_) == CSV_EPARSE)
      return "a quote inside an unquoted field, or text after a closing quote";
    return csv_strerror(csv_error(&parser_));
  }

  csv_parser parser_{};
  CsvState state_;
};

// After the apostrophes at the start, a character that begins a formula.
bool FormulaAfterApostrophes(const std::string& value) {
  const size_t at = value.find_first_not_of('\'');
  // strchr also finds the closing NUL of its list, so a NUL byte in the value has to be ruled out
  // separately.
  return at != std::string::npos && std::strchr("=+-@\t\r", value[at]) != nullptr &&
         value[at] != '\0';
}

}  // namespace

bool NeedsFormulaGuard(const std::string& value) { return FormulaAfterApostrophes(value); }

// "=1" becomes "'=1", and "'=1" becomes "''=1", so UnguardFormula can take one apostrophe off
// either. "'abc" starts no formula and passes both ways unchanged.
std::string GuardFormula(const std::string& value) {
  return FormulaAfterApostrophes(value) ? "'" + value : value;
}

std::string UnguardFormula(const std::string& value) {
  return !value.empty() && value[0] == '\'' && FormulaAfterApostrophes(value) ? value.substr(1)
                                                                              : value;
}

void AppendCsvField(const std::string& value, std::string& out) {
  if (!NeedsQuotes(value)) {
    out += value;
    return;
  }
  out += '"';
  for (char ch : value) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

void AppendCsvRecord(const std::vector<std::string>& values, std::string& out) {
  // A record of one empty field would be an empty line, which readers skip.
  if (values.size() == 1 && values[0].empty()) {
    out += "\"\"\r\n";
    return;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    AppendCsvField(values[i], out);
  }
  out += "\r\n";
}

bool ReadCsv(std::FILE* file, RowSink& sink, std::string& error) {
  CsvParser parser(sink);
  std::string pending;  // the start of a line whose end is still to come
  std::vector<char> chunk(1 << 16);
  bool first = true;
  for (;;) {
    const size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
    if (got == 0) break;
    const char* data = chunk.data();
    size_t length = got;
    if (first) {
      first = false;
      // fread fills the chunk unless the file ends or fails, so a byte order mark is not split
      // between two chunks.
      if (length >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) data += 3, length -= 3;
    }
    size_t begin = 0;
    while (begin < length) {
      const void* found = std::memchr(data + begin, '\n', length - begin);
      if (found == nullptr) {
        pending.append(data + begin, length - begin);
        break;
      }
      const size_t end = static_cast<size_t>(static_cast<const char*>(found) - data) + 1;
      bool fed = true;
      // A line lying whole in the chunk is fed without copying; only one that crosses a chunk
      // border is put together in pending.
      if (pending.empty()) {
        fed = parser.FeedLine(data + begin, end - begin, error);
      } else {
        pending.append(data + begin, end - begin);
        fed = parser.FeedLine(pending.data(), pending.size(), error);
        pending.clear();
      }
      if (!fed) return false;
      begin = end;
    }
  }
  // fread gives 0 both at the end and on an error. Asking here keeps half a line from being fed as
  // the last one.
  if (std::ferror(file)) {
    error = "the file cannot be read";
    return false;
  }
  if (!pending.empty() && !parser.FeedLine(pending.data(), pending.size(), error)) return false;
  if (!parser.Finish(error)) return false;
  if (!parser.SawHeader()) {
    error = "line 1: the file is empty (the first line names the columns)";
    return false;
  }
  return true;
}

}  // namespace taplog::tool
