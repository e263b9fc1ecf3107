// The redo journal that makes overwriting a table record in place safe
// against a process killed or a machine stopped in the middle of the write.
// The journal is the engine's private file "<table file name>.JNL" beside the
// table; the table file itself keeps the plain dBASE III layout.
//
// An overwrite first writes one entry (record number, new image, and what
// ties the entry to the table's present state) in one write at offset 0 of
// the journal, forced to disk when syncing is on, and only then the record in
// place. A write into a file can stop part way (between pages when a fatal
// signal arrives, between sectors when the power goes), so the record may be
// torn; the entry is whole, and opening the table writes its image again.
// An entry that is not whole (its checksum fails) is dropped: its in-place
// write never started. One written for another state of the table (record
// count or header differ: the table was cut, grown or replaced since) is
// dropped too.
//
// The journal is not emptied after every overwrite, which would cost a write
// and a sync more each time: the next entry replaces the last one whole (one
// cut short is dropped, and the last one's record is in place by then), and
// writing again an entry whose record has not changed since puts the same
// bytes there. It is emptied where that would no longer hold or the table is
// done with: before a truncation (the record may come back by appends with
// other bytes under the same count), after a redo at opening, and at close,
// which removes the file.
//
// Entry layout, little-endian, written as one block of 28 + n bytes (within
// the journal's first page for any record length):
//    0  8  magic "TAPLJNL1"
//    8  4  record number (from 1)
//   12  4  record length n
//   16  4  the table's record count when the entry was written
//   20  4  header sum of the table (HeaderSum)
//   24  n  the new record image
// 24+n  4  CRC-32 of bytes 0 .. 23+n
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/engine/table_engine.h"  // JournalNameFor

namespace taplog {

struct EngineState;
struct OpenTableFile;

constexpr size_t kJournalEntryOverhead = 28;

struct JournalEntry {
  uint32_t recordNumber = 0;
  uint32_t recordCount = 0;
  uint32_t headerSum = 0;
  std::string image;
};

// CRC-32 (the common reflected polynomial 0xEDB88320), continued from crc.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);
// CRC-32 of a table's header bytes with the record count bytes taken as zero:
// the fields and the date, which stay put while the table is open.
uint32_t HeaderSum(const std::string& headerBytes);

std::string EncodeJournalEntry(const JournalEntry& entry);
// False unless block is exactly one whole entry with a valid checksum.
bool DecodeJournalEntry(const std::string& block, JournalEntry& entry);

// The steps the table operations take; each gives a status.
//
// Overwrites record n in place through the journal. When the in-place write
// fails, the entry stays pending: the next change, the close, or failing
// those the next opening, writes it again.
int JournalledOverwrite(EngineState& state, OpenTableFile& table, uint32_t n,
                        const std::string& image);
// Writes a pending entry that did not reach the table; nothing when none.
int SettlePendingEntry(EngineState& state, OpenTableFile& table);
// Empties the journal (when it holds an entry), forced to disk when syncing.
int EmptyJournal(EngineState& state, OpenTableFile& table);
// At close, once nothing is pending: empties, closes and removes the journal.
int RemoveJournal(EngineState& state, OpenTableFile& table);
// Closes the journal and leaves the file as it is (for a pending entry that
// could not be written: the next opening writes it).
void ReleaseJournal(OpenTableFile& table);
// At opening, after the table was found sound: redoes a whole entry that
// belongs to the table, then empties and removes the journal; drops any
// other. Nothing happens when there is no journal.
int RecoverFromJournal(EngineState& state, OpenTableFile& table);
// A table created under this name has no journal: a stale one is removed.
void RemoveJournalOf(const std::string& tableName);

}  // namespace taplog
