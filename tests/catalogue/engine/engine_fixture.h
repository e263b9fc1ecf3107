// Helpers for the engine's tests: catalogue-shaped tables and indexes made
// through the engine, record images, keys, and running the peer tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "support/record_builder.h"
#include "support/outside_files.h"
#include "support/run_command.h"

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

// Walks an index file's tree with the format unit and gives "" when it is
// sound, else the first problem: every page reached once and every page
// reached, leaves at one depth, entries in (key, record) order, each branch
// key the highest key below it, every branch with two children or more, no
// empty leaf but an empty root, page count = file size / 512. entries gets
// the number of entries.
std::string CheckIndexFile(const std::string& path, size_t* entries = nullptr);

// A key of the given length: text, blank-padded or cut.
std::string PadKey(const std::string& text, int length);

}  // namespace taplog::testing
