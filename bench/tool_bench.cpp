// taplog-tool benchmark: export, import and check on a generated catalogue
// (1,000,000 records unless a size is given), each beside the engine's load
// and walk of the same catalogue, in microseconds per record.
//
//   tool_bench              1,000,000 records
//   tool_bench 100k         another size (k and M suffixes allowed)
//   tool_bench --keep ...   leave the files in the temporary folder
//
// Steps, each in a process of its own (the program runs itself again, see
// step_runner.h) so its peak memory (ru_maxrss) is its own, in a fresh
// folder under $TMPDIR (or /tmp):
//   load         the catalogue made record by record through AddRecord
//                (WriteRecord append + AddKey on the three indexes), as the
//                engine benchmark's load; writes not forced to the disk. The
//                generated records are first put in the form the record form
//                stores (START left-justified, SHELF right-justified ...), as
//                only such records come back byte for byte.
//   walk         index 1 from FIRST to the end, NEXT + ReadRecord: the walk
//                export makes (the engine benchmark walks index 2 the same way)
//   export csv   taplog-tool export into a file
//   export json  taplog-tool export --format json into a file
//   import csv   taplog-tool import of the CSV export into an empty catalogue
//                (appends, then the three indexes built from the table),
//                both readings of the file included
//   import json  the same from the JSON export
//   check        taplog-tool check of the loaded catalogue
// The imported catalogues are compared with the loaded one by a second
// export (same bytes), so the figures are of work that was right.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue_files.h"
#include "catalogue/record_storage.h"
#include "catalogue_generator.h"
#include "record_columns.h"
#include "step_runner.h"
#include "tool_catalogue.h"
#include "tool_cli.h"

namespace taplog::bench {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

uint32_t ParseCount(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != nullptr && (*end == 'k' || *end == 'K')) value *= 1e3;
  if (end != nullptr && (*end == 'm' || *end == 'M')) value *= 1e6;
  return static_cast<uint32_t>(value);
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "tool_bench: %s\n", what.c_str());
  std::exit(2);
}

// Runs taplog-tool in this process with args, its results into outPath.
double TimedTool(const std::vector<std::string>& args, const std::string& outPath) {
  std::vector<const char*> argv{"taplog-tool"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::FILE* out = std::fopen(outPath.c_str(), "wb");
  if (out == nullptr) Fail("cannot write " + outPath);
  tool::ToolEnvironment env;
  env.out = out;
  const auto start = Clock::now();
  const int status = tool::RunTaplogTool(static_cast<int>(argv.size()), argv.data(), env);
  std::fclose(out);
  const double seconds = Since(start);
  if (status != 0) Fail(args[0] + " ended with exit status " + std::to_string(status));
  return seconds;
}

double Load(uint32_t records) {
  tool::ToolCatalogueUser user(stderr);  // the catalogue made without a question
  TableEngine engine;
  SetSyncWrites(engine, false);
  CatalogueFiles files;
  NameCatalogueFiles(files, "TAPLOG");
  const CatalogueShape shape{records, 1};
  TapeRecord generated, record;
  CodeTables codes;
  LoadBuiltInCodeTables(codes);
  std::vector<std::string> values;
  try {
    if (!CheckDatabaseFiles(user, engine, files)) Fail("the catalogue was not created");
    OpenDatabaseFiles(user, engine, files);
    double seconds = 0;
    for (uint32_t i = 0; i < records; ++i) {
      GenerateRecord(shape, i, generated);
      tool::ExportValues(generated, codes, values);
      tool::FieldValues given;
      for (int f = 0; f < kFieldCount; ++f) given.value[size_t(f)] = &values[size_t(f)];
      if (!tool::RecordFromValues(given, record).empty()) Fail("a generated record does not fit the form");
      const auto start = Clock::now();
      AddRecord(engine, files, record);
      seconds += Since(start);
    }
    const auto start = Clock::now();
    CloseDatabaseFiles(engine, files);
    return seconds + Since(start);
  } catch (const CatalogueFailure& failure) {
    tool::ReportCatalogueFailure(failure, stderr);
    Fail("loading the catalogue failed");
  }
}

double Walk() {
  tool::ToolCatalogue catalogue(stderr);
  try {
    if (!tool::OpenToolCatalogue(catalogue, "TAPLOG", false)) Fail("no catalogue to walk");
    uint64_t visited = 0;
    const auto start = Clock::now();
    tool::ForEachInTapeOrder(catalogue, [&](const TapeRecord&, uint32_t) { return ++visited > 0; });
    const double seconds = Since(start);
    tool::CloseToolCatalogue(catalogue);
    return seconds;
  } catch (const CatalogueFailure& failure) {
    tool::ReportCatalogueFailure(failure, stderr);
    Fail("the walk failed");
  }
}

struct StepResult {
  double seconds = 0;
  double peakMb = 0;
};

// Runs step (its name and arguments, as RunStepHere takes them) in a
// process of its own in folder; gives its time and peak memory.
StepResult InChild(const std::string& folder, const std::vector<std::string>& step) {
  const StepRun run = RunStep("tool_bench", folder, step);
  const auto seconds = run.results.find("seconds");
  if (seconds == run.results.end()) Fail("step " + step[0] + " gave no time");
  return {seconds->second, run.peakMegabytes};
}

// The step this process was started for: "load <records>", "walk", or
// "tool <output file> <argument>..." (taplog-tool with those arguments).
int RunStepHere(const std::vector<std::string>& step) {
  if (step[0] == "load" && step.size() == 2) {
    Emit("seconds", Load(ParseCount(step[1])));
  } else if (step[0] == "walk" && step.size() == 1) {
    Emit("seconds", Walk());
  } else if (step[0] == "tool" && step.size() >= 3) {
    Emit("seconds", TimedTool(std::vector<std::string>(step.begin() + 2, step.end()), step[1]));
  } else {
    return 2;
  }
  return 0;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Row(const char* name, const StepResult& r, uint32_t records, const std::string& note = "") {
  std::printf("  %-13s %9.2f s %9.2f us/record %8.1f MB peak  %s\n", name, r.seconds,
              r.seconds * 1e6 / records, r.peakMb, note.c_str());
  std::fflush(stdout);
}

int Main(int argc, char** argv) {
  if (std::vector<std::string> step = StepArguments(argc, argv); !step.empty()) {
    return RunStepHere(step);
  }
  bool keep = false;
  uint32_t records = 1000000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keep") == 0) keep = true;
    else records = ParseCount(argv[i]);
  }
  if (records == 0) Fail("usage: tool_bench [--keep] [records]");
  const char* tmp = std::getenv("TMPDIR");
  std::string root = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/taplog-tool-bench-XXXXXX";
  if (mkdtemp(root.data()) == nullptr) Fail("mkdtemp");
  const std::string loaded = root + "/loaded", csv = root + "/from-csv", json = root + "/from-json";

  std::printf("taplog-tool at %u records (%s)\n", records, root.c_str());
  Row("load", InChild(loaded, {"load", std::to_string(records)}), records, "AddRecord, engine load");
  Row("walk", InChild(loaded, {"walk"}), records, "index 1, NEXT + ReadRecord");
  const StepResult exportCsv = InChild(loaded, {"tool", root + "/export.csv", "export"});
  Row("export csv", exportCsv, records,
      std::to_string(fs::file_size(root + "/export.csv") >> 20) + " MB file");
  const StepResult exportJson =
      InChild(loaded, {"tool", root + "/export.json", "export", "--format", "json"});
  Row("export json", exportJson, records,
      std::to_string(fs::file_size(root + "/export.json") >> 20) + " MB file");
  Row("import csv", InChild(csv, {"tool", root + "/import.out", "import", root + "/export.csv"}),
      records, "into an empty catalogue");
  Row("import json", InChild(json, {"tool", root + "/import.out", "import", root + "/export.json"}),
      records, "into an empty catalogue");
  Row("check", InChild(loaded, {"tool", root + "/check.out", "check"}), records);

  // The imports hold what was exported.
  InChild(csv, {"tool", root + "/again.csv", "export"});
  InChild(json, {"tool", root + "/again.json", "export", "--format", "json"});
  const bool same = FileText(root + "/again.csv") == FileText(root + "/export.csv") &&
                    FileText(root + "/again.json") == FileText(root + "/export.json");
  std::printf("  round trip: %s; check says: %s", same ? "the imports export the same bytes" : "EXPORTS DIFFER",
              FileText(root + "/check.out").substr(FileText(root + "/check.out").rfind("catalogue")).c_str());
  if (!keep) fs::remove_all(root);
  return same ? 0 : 1;
}

}  // namespace
}  // namespace taplog::bench

int main(int argc, char** argv) { return taplog::bench::Main(argc, argv); }
