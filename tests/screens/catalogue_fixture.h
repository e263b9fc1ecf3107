// Test catalogues built through the program's own layers, in the current
// folder (a TempDir): the configuration file through SaveConfiguration, the
// four catalogue files through the first-run creation, records through
// AddRecord.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/tape_record.h"

namespace taplog {
struct CodeTables;
}

namespace taplog::testing {

struct RecordFields {
  std::string tapeNo;
  std::string title;
  std::string cabinet;
  std::string shelf;
};

// A record with every field filled in plausibly: codes within their
// tables, texts in every free-text field.
TapeRecord MakeRecord(const RecordFields& layout);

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

// An entry of index `order` (1-3) naming a record the table does not hold,
// as a damaged catalogue may have: key (blank-padded to the key length)
// and recordNumber.
void AddStrayIndexEntry(const std::string& base, int order, const std::string& key,
                        uint32_t recordNumber);

// n records titled "Title 01" ... with tape numbers 1 ... n.
std::vector<TapeRecord> NumberedRecords(int n);

}  // namespace taplog::testing
