// The catalogue's four files made through the table engine alone, for the
// engine's own tests: BASE.DBF with the 27 catalogue fields and the three
// indexes BASE1..3.NDX keyed as the program keys them. Tests above the engine
// make their catalogues as the program does (support/catalogue_fixture.h).
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"

namespace taplog::testing {

// The three catalogue indexes: file suffix number, expression, key length.
struct IndexLayout {
  int number;
  const char* expression;
  int keyLength;
};
extern const IndexLayout kCatalogueIndexes[3];

struct CatalogueHandles {
  int table = 0;
  int index[3] = {0, 0, 0};
};

// Creates BASE.DBF (the 27 catalogue fields) and BASE1..3.NDX in the current
// folder and leaves them open. Fails the test on any status.
CatalogueHandles CreateCatalogue(TableEngine& engine, const std::string& base);
// Opens an existing catalogue.
CatalogueHandles OpenCatalogue(TableEngine& engine, const std::string& base);
void CloseCatalogue(TableEngine& engine, CatalogueHandles& handles);

// The key of record for index 0, 1, 2 (NumberKey, TitleKey, CabinetKey).
std::string CatalogueKey(const TapeRecord& record, int which);

// Appends the record and its three keys; gives the new record number.
uint32_t AddCatalogueRecord(TableEngine& engine, const CatalogueHandles& handles,
                            const TapeRecord& record);

}  // namespace taplog::testing
