// The table engine: dBASE III tables (.DBF) and single-key indexes (.NDX),
// the only door through which the program reaches the catalogue files.
//
// Every operation sets a status: 0 for success, otherwise one of the numbered
// statuses below (ErrorText gives the message). Handles are small positive
// numbers, 0 when nothing is open. Record numbers count from 1.
//
// Indexes are B-trees of 512-byte pages; keys compare as unsigned bytes over
// the key length, and entries with equal keys are kept in record-number order.
// Every change reaches the files before the operation returns. With syncing
// on (SetSyncWrites), a table change is also on the disk by then; an index
// is forced to the disk at its close only, so after a machine stop in the
// middle of a run the indexes are to be rebuilt from the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace taplog {

// Statuses the callers test by name.
constexpr int kStatusOk = 0;
constexpr int kStatusFileNotFound = 2;
constexpr int kStatusBadHandle = 104;
constexpr int kStatusBadRecordNumber = 113;
constexpr int kStatusBadRecordLength = 114;
constexpr int kStatusNotDbf = 115;
constexpr int kStatusBadMode = 117;
constexpr int kStatusNotNdx = 120;
constexpr int kStatusKeyNotFound = 122;
constexpr int kStatusEndOfIndex = 123;
constexpr int kStatusBadKeyLength = 125;
constexpr int kStatusIndexCorrupt = 155;

// PositionIndex modes. SEEK_ENTRY stands on the entry with exactly the given
// key and record number or, when it is gone, on the entry that now follows
// that place in (key, record number) order; it writes back the key and
// record number it stands on, and gives 123 when nothing follows. A mode
// other than these six is refused with 117.
enum class PositionMode { FIRST = -2, PRIOR = -1, SEEK = 0, NEXT = 1, LAST = 2, SEEK_ENTRY = 3 };

// OpenTable modes and CloseTable close modes.
constexpr int kOpenExisting = 0;
constexpr int kCreateTable = 2;
constexpr int kOpenIndexExisting = 0;
constexpr int kCreateIndex = 6;
constexpr int kCloseStopOnError = 0;
constexpr int kCloseCarryOn = 1;
constexpr int kCloseNoRewrite = 2;

struct EngineState;  // open tables and indexes, page cache

// Owns every file the engine has open; closes what is still open when it goes.
struct TableEngine {
  TableEngine();
  ~TableEngine();
  TableEngine(const TableEngine&) = delete;
  TableEngine& operator=(const TableEngine&) = delete;
  std::unique_ptr<EngineState> state;
};

void OpenTable(TableEngine& engine, int& handle, int& status, const std::string& fileName,
               int fileType, int mode);
void DefineField(TableEngine& engine, int handle, int& status, int& fieldNumber,
                 const std::string& fieldName, const std::string& fieldType, int width,
                 int decimals);
void EndDefinition(TableEngine& engine, int handle, int& status);
void CloseTable(TableEngine& engine, int& handle, int& status, int closeMode);
void ReadRecord(TableEngine& engine, int handle, int& status, uint32_t recordNumber,
                std::string& buffer);
void WriteRecord(TableEngine& engine, int handle, int& status, uint32_t& recordNumber,
                 const std::string& buffer);
void TruncateTable(TableEngine& engine, int handle, int& status, uint32_t recordCount);
// Number of records in the table (header count), 0 for a bad handle.
uint32_t RecordCount(TableEngine& engine, int handle);

void OpenIndex(TableEngine& engine, int& handle, int& status, const std::string& fileName,
               int fileType, int& uniqueFlag, std::string& keyExpression, int& keyLength,
               int& keyType, int mode);
void CloseIndex(TableEngine& engine, int& handle, int& status);
void AddKey(TableEngine& engine, int handle, int& status, const std::string& key,
            uint32_t recordNumber);
void DeleteKey(TableEngine& engine, int handle, int& status, const std::string& key,
               uint32_t recordNumber);
void PositionIndex(TableEngine& engine, int handle, int& status, std::string& key,
                   uint32_t& recordNumber, PositionMode mode);

// Bulk build for the re-index: fills an open, empty index from count entries
// already sorted by key then record number. keys holds the count keys side by
// side, each exactly the key length. The result is the same index content as
// adding the keys one at a time.
void BuildIndex(TableEngine& engine, int handle, int& status, const std::string& keys,
                const std::vector<uint32_t>& recordNumbers);
// Sorts entries (keys side by side, keyLength each, and their record numbers)
// by key then record number, as BuildIndex wants them.
void SortIndexEntries(std::string& keys, std::vector<uint32_t>& recordNumbers, int keyLength);

void ErrorText(int status, std::string& text);

// The journal the engine keeps beside a table it changes in place (its name
// + ".JNL"): a change needs the table's folder to take this file.
std::string JournalNameFor(const std::string& tableName);

// Engine settings and counters, for the start-up, the benchmarks and the tests.
// SetSyncWrites: whether each operation that changed a table forces it to the
// disk (fdatasync) before it returns, and the closing of a changed table or
// index; on by default. An append costs two syncs (the record with the
// end-of-file byte, then the count), an overwrite in place two (its journal
// entry, then the record). Order of writes, and so the soundness of the files
// when the process dies, does not depend on it.
void SetSyncWrites(TableEngine& engine, bool on);
// How many 512-byte index pages the shared page cache may hold (default 4096).
void SetPageCacheSize(TableEngine& engine, std::size_t pages);
struct EngineCounters {
  uint64_t pageReads = 0;   // index pages read from the files
  uint64_t cacheHits = 0;   // index pages found in the cache
  uint64_t pageWrites = 0;  // index pages written
  uint64_t syncs = 0;       // fdatasync calls
};
EngineCounters GetEngineCounters(const TableEngine& engine);

}  // namespace taplog
