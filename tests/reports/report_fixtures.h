// Small records and tables for the printout tests.
#pragma once

#include <string>
#include <vector>

#include "catalogue/tape_record.h"
#include "config/configuration.h"
#include "records/code_tables.h"
#include "reports/printout.h"

namespace taplog::testing {

inline CodeTables BuiltInCodes() {
  CodeTables codes;
  LoadBuiltInCodeTables(codes);
  return codes;
}

// Only a tape number and a title; every other field blank.
inline TapeRecord BareRecord(const std::string& tapeNo, const std::string& title) {
  TapeRecord r;
  r.Blank();
  r.Set(TAPENO, tapeNo);
  r.Set(TITLE, title);
  return r;
}

// A recording with every field filled.
inline TapeRecord FullRecord(const std::string& tapeNo, const std::string& title,
                             const std::string& start = "00100") {
  TapeRecord r = BareRecord(tapeNo, title);
  r.Set(STARS, "G");
  r.Set(CATEGORY, "S");
  r.Set(RATE, "R");
  r.Set(ORIGIN, "P");
  r.Set(BW, "N");
  r.Set(COST, "  19.95");
  r.Set(CIRCA, "1979");
  r.Set(LANGUAGE, "English");
  r.Set(SUBTITLES, "Y");
  r.Set(CABINET, "  CAB7");
  r.Set(SHELF, "    S3");
  r.Set(LOANTO, "Ripley");
  r.Set(LOANDATE, "01/02/86");
  r.Set(TIMELEN, "01:57");
  r.Set(SPEED, "S");
  r.Set(START, start);
  r.Set(ENDFOOT, "02000");
  r.Set(STARRING, "Sigourney Weaver, Tom Skerritt, John Hurt, Ian Holm");
  r.Set(DIRECTOR, "Ridley Scott");
  r.Set(STUDIO, "20th Century Fox");
  r.Set(AWARDS1, "Academy Award: Best Visual Effects");
  r.Set(AWARDS2, "Saturn Award: Best Science Fiction Film");
  r.Set(DESC1, "The crew of a towing ship answers a signal from a dead");
  r.Set(DESC2, "world and brings something back on board.");
  return r;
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
