// Walking one of the catalogue's three indexes for the screens that do (the
// browser, the search, the statistics), with one answer to a damaged index:
// a fatal failure, with the run marker armed first so that the next start
// rebuilds the three indexes from the table.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/catalogue_files.h"

namespace taplog {

// PositionIndex on index `order` (1-3) of the open catalogue. An index found
// damaged is a fatal failure; every other status is an ordinary result for
// the caller.
void PositionOrder(TableEngine& engine, CatalogueFiles& files, int order, int& status,
                   std::string& key, uint32_t& recordNumber, PositionMode mode);

// ReadRecord of the record an entry of index `order` names. An entry whose
// record number the table does not have (0, or past its count) is a damaged
// index, like the damage the engine finds in the pages themselves, and is a
// fatal failure; every other status is the caller's (buffer changes only on
// success).
void ReadEntryRecord(TableEngine& engine, CatalogueFiles& files, int order, int& status,
                     uint32_t recordNumber, std::string& buffer);

// The fatal failure for index `order` found damaged.
[[noreturn]] void FatalDamagedIndex(TableEngine& engine, CatalogueFiles& files, int order);

}  // namespace taplog
