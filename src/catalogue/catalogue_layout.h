// The catalogue's own layout, checked on opening on top of the engine's
// structural checks: a table can be a sound dBASE III table and an index a
// sound NDX file and still not be the catalogue's.
//
//   table   27 character fields named and sized as TapeRecord's, decimals 0,
//           header 897 bytes ending in 0x0D, records of 553 bytes, and at
//           least as many whole records in the file as the header counts
//   index   the catalogue's key expression (compared without regard to case
//           or blanks, as dBASE itself writes it in lower case), key length
//           50 / 45 / 22, character keys, duplicates allowed
//
// The checks give engine statuses, so a fatal failure can tell them:
//   115 not a dBASE III table, header terminator missing, table truncated
//   114 header or record length other than the catalogue's
//   119 a field that is not the catalogue's (name, type, width, decimals)
//   120 an index whose expression, key type or unique flag is not ours
//   125 an index whose key length is not ours
#pragma once

#include <cstdint>
#include <string>

namespace taplog {

constexpr int kTableHeaderLength = 32 + 32 * 27 + 1;  // 897
constexpr int kIndexCount = 3;

struct IndexLayout {
  const char* expression;
  int keyLength;
};

// Index 1 (number order), 2 (title order), 3 (storage-place order).
extern const IndexLayout kIndexLayouts[kIndexCount];

constexpr int kStatusNotCatalogueField = 119;

// header: the first bytes of the table file (up to 897; fewer when the file
// is shorter); fileSize: the file's length in bytes.
int CheckTableLayout(const std::string& header, uint64_t fileSize);

// Record count stored in a table header (bytes 4-7), 0 for a short header.
uint32_t HeaderRecordCount(const std::string& header);

// index: 0, 1, 2 for index 1, 2, 3; the other arguments as OpenIndex wrote
// them back.
int CheckIndexLayout(int index, int uniqueFlag, const std::string& keyExpression,
                     int keyLength, int keyType);

// True when firstPage (the first bytes of a file, up to 512) is the header
// page of index (0, 1, 2): the catalogue's key expression at byte 24. Says
// nothing of the rest of the file.
bool IsIndexHeaderOf(int index, const std::string& firstPage);

}  // namespace taplog
