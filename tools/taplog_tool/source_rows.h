// What the CSV and JSON readers hand to their user: the column names as the
// file brings them, then each row of values with the line it begins on.
// Values are the file's text (UTF-8) as it stands; what they mean is the
// user's business.
#pragma once

#include <string>
#include <vector>

namespace taplog::tool {

struct SourceRow {
  int line = 0;    // line of the file where the row begins, from 1
  int number = 0;  // 1 for the first row of records
  std::vector<int> columns;  // the column of each value
  std::vector<std::string> values;
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  // A column name met for the first time, on line; columns count from 0.
  virtual void Column(int column, const std::string& name, int line) = 0;
  virtual void Row(const SourceRow& row) = 0;
  // A row the reader cannot hand on whole (wrong number of values, a value
  // that is no text).
  virtual void RowFault(int line, int number, const std::string& message) = 0;
};

}  // namespace taplog::tool
