/*
 * Makes the benchmark's input from the catalogue shape and fixed seeds, so that both sides can be
 * given the same work. Generated records are indexed from 0, while the record numbers handed out
 * start at 1.
 */
#include "engine_workload.h"

#include <set>

namespace taplog::bench {

namespace {

constexpr int kSingleOps = 1000;
constexpr uint64_t kRefillSeed = 11;
constexpr uint64_t kEraseSeed = 13;

// Number of refill positions: enough for a steady mean, few enough for 1M.
int RefillCount(uint32_t records) { return records >= 1000000 ? 3000 : 2000; }

}  // namespace

int SingleOpCount(uint32_t records) {
  return static_cast<int>(std::min<uint32_t>(kSingleOps, records / 2));
}

void Prepare(const CatalogueShape& shape, uint32_t index, Prepared& out) {
  GenerateRecord(shape, index, out.record);
  out.image = out.record.Image();
  for (int i = 0; i < kIndexCount; ++i) {
    out.keys[i].resize(kKeyLengths[i]);
    CutKey(i + 1, out.record.bytes, out.keys[i].data());
  }
}

std::vector<RefillPosition> RefillPositions(const CatalogueShape& shape, int run) {
  // A seed per run: run 0 uses 11, run 1 uses 12, so a run's positions can be repeated.
  Random random(kRefillSeed + run);
  std::vector<RefillPosition> positions(RefillCount(shape.records));
  TapeRecord record;
  for (size_t j = 0; j < positions.size(); ++j) {
    positions[j].index = static_cast<int>(j % kIndexCount);
    positions[j].record = 1 + random.Below(shape.records);
    GenerateRecord(shape, positions[j].record - 1, record);
    positions[j].key = KeyOf(positions[j].index + 1, record);
  }
  return positions;
}

std::vector<uint32_t> EraseTargets(uint32_t records) {
  Random random(kEraseSeed);
  std::set<uint32_t> chosen;
  std::vector<uint32_t> order;
  while (static_cast<int>(order.size()) < SingleOpCount(records)) {
    uint32_t r = 1 + random.Below(records);
    // The set turns away repeats while the vector keeps the order of drawing. SingleOpCount asks
    // for at most half the records, so unused numbers never run out.
    if (chosen.insert(r).second) order.push_back(r);
  }
  return order;
}

}  // namespace taplog::bench
