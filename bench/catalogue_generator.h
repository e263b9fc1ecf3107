// Generated catalogues for the benchmarks: realistic recordings, made up
// record by record from a seed, so a catalogue of any size costs no memory.
//
// The shape follows a real collection: four recordings a tape (counter
// readings 0, 1500, 3000, 4500), tape numbers right-justified and scattered
// over the load order, titles that share prefixes (series with numbered
// episodes), popular films recorded many times over (duplicate titles) and
// rarer one-off titles, and every tape of a few hundred kept on one shelf of
// one cabinet, twelve shelves a cabinet. Records generated past the
// catalogue's size are later additions on new tapes numbered after the last.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/tape_record.h"

namespace taplog::bench {

struct CatalogueShape {
  uint32_t records = 0;  // size of the catalogue as first loaded
  uint64_t seed = 1;
};

// Fills record with the index-th recording (0-based, so record number
// index + 1 when loaded in order), a live record.
void GenerateRecord(const CatalogueShape& shape, uint32_t index, TapeRecord& record);

// The three index keys, cut from the stored fields as the catalogue builds
// them: index 1 TAPENO+START+TITLE (50), index 2 TITLE+TAPENO (45),
// index 3 CABINET+SHELF+TAPENO (22).
constexpr int kIndexCount = 3;
constexpr int kKeyLengths[kIndexCount] = {50, 45, 22};
extern const char* const kKeyExpressions[kIndexCount];

// The same bytes as NumberKey, TitleKey and CabinetKey of record storage,
// cut here so the engine benchmark links nothing but the engine. CutKey
// writes the key of index indexNumber (1 to 3) of a record image into key,
// exactly kKeyLengths[indexNumber - 1] bytes.
void CutKey(int indexNumber, const char* image, char* key);
std::string KeyOf(int indexNumber, const TapeRecord& record);

// A small fast random source for the benchmarks (splitmix64).
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed) {}
  uint64_t Next();
  // Uniform in [0, bound), bound > 0.
  uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Next() % bound); }
};

}  // namespace taplog::bench
