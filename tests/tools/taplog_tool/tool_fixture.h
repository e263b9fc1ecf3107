// Helpers for taplog-tool's tests: the tool run in this process on string
// streams, and the records of awkward values the round trip must carry.
// Catalogues are made as the program stores records (CreateCatalogue of
// support/catalogue_fixture.h).
#pragma once

#include <stdio.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar.h"
#include "support/catalogue_fixture.h"
#include "support/record_builder.h"
#include "tool_cli.h"

namespace taplog::tool::testing {

using taplog::testing::CreateCatalogue;
using taplog::testing::ReadWholeFile;
using taplog::testing::Record;
using taplog::testing::TempDir;
using taplog::testing::WriteWholeFile;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

constexpr CalendarDate kToday{2025, 6, 1};

// Runs taplog-tool with args (the program name is added), input as its
// standard input. Its standard output is collected in out, or goes to
// outFile when one is given.
inline ToolRun RunTool(const std::vector<std::string>& args, const std::string& input = "",
                       CalendarDate today = kToday, FILE* outFile = nullptr) {
  std::vector<const char*> argv{"taplog-tool"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  char* outText = nullptr;
  char* errText = nullptr;
  size_t outSize = 0, errSize = 0;
  FILE* out = outFile != nullptr ? outFile : open_memstream(&outText, &outSize);
  FILE* err = open_memstream(&errText, &errSize);
  std::string inputCopy = input;
  FILE* in = fmemopen(inputCopy.empty() ? nullptr : inputCopy.data(), inputCopy.size(), "r");
  ToolEnvironment env;
  env.in = in != nullptr ? in : stdin;
  env.out = out;
  env.err = err;
  env.today = today;
  ToolRun run;
  run.status = RunTaplogTool(static_cast<int>(argv.size()), argv.data(), env);
  if (outFile == nullptr) std::fclose(out);
  std::fclose(err);
  if (in != nullptr) std::fclose(in);
  if (outText != nullptr) run.out.assign(outText, outSize);
  run.err.assign(errText, errSize);
  std::free(outText);
  std::free(errText);
  return run;
}

// Records with every awkward value the record form can store: commas and
// quotes in the description, code page 437 letters and signs, blank fields, full-width
// values, right-justified tape numbers, leading blanks kept in CIRCA.
inline std::vector<TapeRecord> AwkwardRecords() {
  std::vector<TapeRecord> records;
  TapeRecord a = Record("12", "CAF\x82 \"NOIR\", PART 1").AsNew();  // é
  a.Set(FieldId::DESC1, "Line one, with a comma, and a second");
  a.Set(FieldId::DESC2, "She said \"\"hello\"\" twice");
  a.Set(FieldId::DESC3, "\"Quoted\" at the start, a backslash \\ and 'single' ones");
  a.Set(FieldId::STARRING, "G\x94ran, M\x81ller \xE1 \xAB\xBD \xC9\xCD\xBB");  // ö ü ß « ½ ╔═╗
  a.Set(FieldId::COST, "  12.50");
  a.Set(FieldId::CIRCA, "  '99");
  a.Set(FieldId::CABINET, "   Den");
  a.Set(FieldId::SHELF, "     3");
  a.Set(FieldId::LOANTO, "O'Brien, Pat");
  a.Set(FieldId::LOANDATE, "03/14/95");
  a.Set(FieldId::TIMELEN, "01:30");
  a.Set(FieldId::START, "0000");
  a.Set(FieldId::ENDFOOT, "1500");
  records.push_back(a);

  TapeRecord b = Record("A0099", std::string(35, 'W')).AsNew();  // a title filling its field
  b.Set(FieldId::STARS, " ");
  b.Set(FieldId::SPEED, " ");
  b.Set(FieldId::LANGUAGE, "");
  b.Set(FieldId::CABINET, "");
  b.Set(FieldId::AWARDS1, std::string(63, '='));
  b.Set(FieldId::AWARDS2, "=SUM(A1:A2), +1, -1, @x");
  b.Set(FieldId::DIRECTOR, std::string(27, 'D'));
  records.push_back(b);

  TapeRecord c = Record("7", "").AsNew();  // no title at all
  c.Set(FieldId::COST, "9999.99");
  c.Set(FieldId::DESC1, "\xF8" "C and \x9C 5, \xE6s");  // ° £ µ
  records.push_back(c);
  return records;
}

}  // namespace taplog::tool::testing
