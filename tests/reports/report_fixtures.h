// The code tables, print items and printed lines of the printout tests.
#pragma once

#include <string>
#include <vector>

#include "catalogue/tape_record.h"
#include "config/configuration.h"
#include "records/code_tables.h"
#include "reports/printout.h"
#include "support/record_builder.h"

namespace taplog::testing {

inline CodeTables BuiltInCodes() {
  CodeTables codes;
  LoadBuiltInCodeTables(codes);
  return codes;
}

inline std::vector<PrintItem> OneRecordItems(const std::vector<TapeRecord>& records) {
  std::vector<PrintItem> items;
  for (const TapeRecord& r : records) items.push_back({r});
  return items;
}

// The lines of printed bytes cut at CR LF (the CR LF dropped); a form feed
// stays at the start of the line after it.
inline std::vector<std::string> PrintedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(at));
      break;
    }
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace taplog::testing
