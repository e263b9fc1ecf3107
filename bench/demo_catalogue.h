// The demonstration catalogue SAMPLE at benchmark size, for the benchmarks
// that run the program's own screens on it: generated records
// (catalogue_generator.h) appended one by one, the three indexes bulk-built
// from the sorted keys, and a SAMPLE.CFG (colour on), so the start-up asks
// no question. The engine's fdatasync is off while building only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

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

}  // namespace taplog::bench
