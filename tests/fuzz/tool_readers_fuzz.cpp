// Arbitrary bytes as an import file of taplog-tool, read as CSV and as JSON.
// Nothing may crash, hang or leak; every row read is made into a record as
// import makes it, and a record made without a fault holds no control byte
// (below 32, or 127); and what a reader accepts, written out again by the
// matching writer and read once more, gives the same columns and rows.
#include <stdio.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "csv_io.h"
#include "json_io.h"
#include "record_columns.h"

namespace {

using namespace taplog;
using namespace taplog::tool;

using Cells = std::vector<std::pair<int, std::string>>;

struct Rows : RowSink {
  explicit Rows(bool json) : csv(!json) {}
  bool csv;
  std::vector<std::string> columns;
  std::vector<Cells> rows;
  void Column(int column, const std::string& name, int) override {
    if (column != static_cast<int>(columns.size())) Broken("columns out of turn");
    columns.push_back(name);
  }
  void Row(const SourceRow& row) override {
    if (row.columns.size() != row.values.size()) Broken("a row with unpaired values");
    Cells cells;
    FieldValues given;
    for (size_t i = 0; i < row.values.size(); ++i) {
      const int column = row.columns[i];
      if (column < 0 || column >= static_cast<int>(columns.size())) Broken("a value of no column");
      cells.emplace_back(column, row.values[i]);
      const int role = ColumnRoleOf(columns[size_t(column)]);
      if (role >= 0 && given.value[size_t(role)] == nullptr) given.value[size_t(role)] = &row.values[i];
    }
    given.csv = csv;
    TapeRecord record;
    if (RecordFromValues(given, record).empty())
      for (const char ch : record.bytes)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) Broken("a control byte accepted");
    rows.push_back(std::move(cells));
  }
  void RowFault(int line, int, const std::string&) override {
    if (line < 1) Broken("a fault without a line");
  }
  [[noreturn]] static void Broken(const char* what) {
    std::fprintf(stderr, "reader contract broken: %s\n", what);
    std::abort();
  }
};

bool Read(const std::string& text, bool json, Rows& rows) {
  std::string copy = text;
  copy.push_back('\0');  // fmemopen wants a buffer of at least one byte
  FILE* file = fmemopen(copy.data(), text.size() == 0 ? 1 : text.size(), "r");
  if (file == nullptr) return false;
  if (text.empty()) std::fgetc(file);  // start at the end: an empty file
  std::string error;
  const bool read = json ? ReadJson(file, rows, error) : ReadCsv(file, rows, error);
  std::fclose(file);
  if (!read && error.empty()) Rows::Broken("a failed reading without a message");
  return read;
}

std::string WriteCsv(const Rows& rows) {
  std::string text;
  AppendCsvRecord(rows.columns, text);
  std::vector<std::string> values;
  for (const Cells& cells : rows.rows) {
    values.clear();
    for (const auto& cell : cells) values.push_back(cell.second);
    AppendCsvRecord(values, text);
  }
  return text;
}

std::string WriteJson(const Rows& rows) {
  std::string text = "[\n";
  std::vector<std::string> names, values;
  for (size_t r = 0; r < rows.rows.size(); ++r) {
    names.clear();
    values.clear();
    for (const auto& cell : rows.rows[r]) {
      names.push_back(rows.columns[size_t(cell.first)]);
      values.push_back(cell.second);
    }
    if (r > 0) text += ",\n";
    AppendJsonObject(names, values, text);
  }
  return text + "\n]\n";
}

// Columns and rows by name, for comparing two readings.
std::vector<std::vector<std::pair<std::string, std::string>>> Named(const Rows& rows) {
  std::vector<std::vector<std::pair<std::string, std::string>>> named;
  for (const Cells& cells : rows.rows) {
    named.emplace_back();
    for (const auto& cell : cells) named.back().emplace_back(rows.columns[size_t(cell.first)], cell.second);
  }
  return named;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const bool json : {false, true}) {
    Rows first(json);
    if (!Read(text, json, first)) continue;
    // A JSON file with no object names no columns; CSV always has a header.
    Rows second(json);
    if (!Read(json ? WriteJson(first) : WriteCsv(first), json, second))
      Rows::Broken("what the writer wrote does not read");
    if (!json && second.columns != first.columns) Rows::Broken("the columns changed");
    if (Named(second) != Named(first)) Rows::Broken("the rows changed");
  }
  return 0;
}
