// The demonstration catalogue SAMPLE at benchmark size, for the benchmarks
// that run the program's own screens on it: generated records
// (catalogue_generator.h) appended one by one, the three indexes bulk-built
// from the sorted keys, and a SAMPLE.CFG (colour on), so the start-up asks
// no question. The engine's fdatasync is off while building only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "console/screen/console.h"
#include "console/screen/memory_backend.h"
#include "shell/app.h"

namespace taplog::bench {

extern const char* const kDemoBaseName;  // "SAMPLE"
constexpr uint64_t kDemoSeed = 20240611;

struct BenchFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws BenchFailure naming what failed unless status is 0.
void Check(int status, const std::string& what);

// The catalogue of the given size in the current folder.
void BuildDemoCatalogue(uint32_t records);

// A fresh folder under $TMPDIR (or /tmp) named after the benchmark and size.
std::string MakeBenchFolder(const std::string& bench, uint32_t records);
void ChangeFolder(const std::string& folder);

// A folder removed when it goes (or kept, and named on stderr).
struct BenchFolder {
  std::string bench;
  std::string path;
  bool keep = false;
  ~BenchFolder();
};

// Makes a fresh folder for records, enters it and builds the catalogue
// there, telling stderr how long it took.
void PrepareDemoFolder(BenchFolder& folder, uint32_t records);

// "250000", "250k", "1M" -> the number; 0 for anything else.
uint32_t ParseSize(const char* text);

// The arguments "[--keep] [records]" of a benchmark on the demonstration
// catalogue: records (at least 100; 1,000,000 when not given) and keep.
// False, after the usage on stderr, for anything else.
bool ReadDemoArguments(int argc, char** argv, const char* bench, uint32_t& records, bool& keep);

// Runs body and gives its result; an exception or an end of the program
// inside it is told on stderr and gives 1.
int RunDemoBench(const char* bench, const std::function<int()>& body);

// The program after its start-up on the in-memory console in the current
// folder: "d" (the demonstration catalogue) typed and the main loop's first
// pass made, so the first page is painted. The catalogue is closed when it
// goes.
struct DemoSession {
  DemoSession();
  ~DemoSession();
  DemoSession(const DemoSession&) = delete;
  DemoSession& operator=(const DemoSession&) = delete;

  Console con;
  MemoryBackend backend;
  std::unique_ptr<App> app;
};

}  // namespace taplog::bench
