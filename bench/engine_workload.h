// The work of the table engine benchmark, the same for the engine and for
// its in-memory proxy: the file names, the generated records with their keys
// cut, the positions of the page refills and the records the erases flag.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/tape_record.h"
#include "catalogue_generator.h"

namespace taplog::bench {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr int kHeaderLength = 897;
constexpr int kPageSize = 512;
constexpr int kPageRows = 20;
// The re-index, refill and walk figures are the best of this many runs on
// both sides (the machine is shared; the best run is the least disturbed).
// Each refill run uses positions of its own, so no run finds the pages of
// the one before in the engine's cache.
constexpr int kRepeats = 3;
inline const char* const kWalkText = "MURDER";
inline const char* const kTableName = "BENCH.DBF";
inline const char* const kIndexNames[kIndexCount] = {"BENCH1.NDX", "BENCH2.NDX", "BENCH3.NDX"};

// The adds and the erases: 1,000 each, or half the catalogue when smaller.
int SingleOpCount(uint32_t records);

// A generated record with its three keys cut, ready for the engine calls.
struct Prepared {
  TapeRecord record;
  std::string image;
  std::string keys[kIndexCount];
};
void Prepare(const CatalogueShape& shape, uint32_t index, Prepared& out);

// A page refill's start: one of the three indexes in turn, a random record.
struct RefillPosition {
  int index;
  uint32_t record;
  std::string key;
};
// The positions of refill run number run.
std::vector<RefillPosition> RefillPositions(const CatalogueShape& shape, int run);

// The record numbers the erase step flags, distinct.
std::vector<uint32_t> EraseTargets(uint32_t records);

// The mean time in microseconds of erase(p, record) over the erase targets,
// each record prepared and flagged '*' in p before the clock starts.
template <typename Erase>
double TimeErases(const CatalogueShape& shape, Erase erase) {
  std::vector<uint32_t> targets = EraseTargets(shape.records);
  Prepared p;
  double seconds = 0;
  for (uint32_t r : targets) {
    Prepare(shape, r - 1, p);
    p.image[0] = '*';
    auto start = Clock::now();
    erase(p, r);
    seconds += Since(start);
  }
  return seconds * 1e6 / targets.size();
}

// The best of kRepeats runs of measure(run).
template <typename Measure>
double Best(Measure measure) {
  double best = measure(0);
  for (int run = 1; run < kRepeats; ++run) best = std::min(best, measure(run));
  return best;
}

}  // namespace taplog::bench
