// Test catalogues built through the program's own layers, in the current
// folder (a TempDir): the configuration file through SaveConfiguration, the
// four catalogue files through the first-run creation, records through
// AddRecord.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/tape_record.h"
#include "support/record_builder.h"

namespace taplog {
struct CodeTables;
}

namespace taplog::testing {

// <base>.CFG with the colour setting and the built-in names, or the names
// of tables.
void WriteConfigurationFile(const std::string& base, bool colourOn);
void WriteConfigurationFile(const std::string& base, bool colourOn, const CodeTables& tables);

// The four catalogue files of base holding records, added in order (record
// numbers 1, 2, ...). Leaves no run marker behind.
void CreateCatalogue(const std::string& base, const std::vector<TapeRecord>& records);

// Erases the records with these numbers through the storage layer (flag
// and keys), as the erase screen does.
void EraseCatalogueRecords(const std::string& base, const std::vector<uint32_t>& numbers);

// The records of <base>.DBF as its bytes stand (erased ones included), read
// straight from the file, so a running program's writes can be checked.
std::vector<TapeRecord> TableFileRecords(const std::string& base);

// Cuts <base>.DBF after its first `records` records, as a failing disk or
// another program may leave it while the catalogue is open: the records
// after them can no longer be read.
void CutTableFile(const std::string& base, uint32_t records);

// File offsets of the record numbers of an index file's leaf entries, in
// index order (file holds the whole index).
std::vector<size_t> RecordNumberOffsets(const std::string& file);

// Points entry `entry` (from 0, in index order) of index `order` (1-3) of
// base 65536 records further, past the table's end, as one bit flipped on
// the disk would; the file keeps its time, as damage from below does.
void DamageIndexEntry(const std::string& base, int order, size_t entry);

// n records titled "Title 01" ... with tape numbers 1 ... n.
std::vector<TapeRecord> NumberedRecords(int n);

}  // namespace taplog::testing
