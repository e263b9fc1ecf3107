// Storing records and keeping the three indexes in step with the table.
//
// Keys are cut from the stored fixed-width fields, blanks included, exactly
// as long as their index's key length:
//   NumberKey   index 1   TAPENO (10) + START (5) + TITLE (35)      50
//   TitleKey    index 2   TITLE (35) + TAPENO (10)                  45
//   CabinetKey  index 3   CABINET (6) + SHELF (6) + TAPENO (10)     22
//
// Before every add and rewrite the record is normalised: TAPENO and TITLE
// lose their blanks and NULs at both ends, then TAPENO is right-justified
// (so numeric tape numbers sort by value) and TITLE left-justified.
//
// The operations need the four files open, and arm the run marker before
// their first write (MarkCatalogueChanging). Every engine failure, in the add,
// the rewrite and the erase alike, is fatal (FatalDatabaseError); the run
// marker then makes the next start rebuild the indexes from the table, so a
// half-done change never leaves them out of step for long.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/catalogue_files.h"
#include "catalogue/tape_record.h"

namespace taplog {

std::string NumberKey(const TapeRecord& record);
std::string TitleKey(const TapeRecord& record);
std::string CabinetKey(const TapeRecord& record);
// The key of record for index 0, 1, 2 (index 1, 2, 3).
std::string IndexKey(const TapeRecord& record, int index);

// TAPENO right-justified, TITLE left-justified, both trimmed.
void NormaliseRecord(TapeRecord& record);

// Normalises current and appends it (deletion flag as it stands, " " for a
// new record), then adds its three keys. Gives the new record number.
uint32_t AddRecord(TableEngine& engine, CatalogueFiles& files, TapeRecord& current);

// Adds the three keys of record with recordNumber to index 1, 2, 3.
void AddRecordKeys(TableEngine& engine, CatalogueFiles& files, const TapeRecord& record,
                   uint32_t recordNumber);

// Normalises current and overwrites record recordNumber with it; each index
// whose key fields changed against previous (the stored values before the
// change) loses its old entry for this record and gets the new one.
void RewriteRecord(TableEngine& engine, CatalogueFiles& files, TapeRecord& current,
                   const TapeRecord& previous, uint32_t recordNumber);

// Erases record recordNumber, whose stored image is in current: sets the
// deletion flag "*", writes the record, removes its keys from index 1, 2, 3.
// The record keeps its place in the table until the re-index.
void EraseRecord(TableEngine& engine, CatalogueFiles& files, TapeRecord& current,
                 uint32_t recordNumber);

}  // namespace taplog
