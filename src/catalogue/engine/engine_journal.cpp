#include "catalogue/engine/engine_journal.h"

#include <array>
#include <cstring>

#include "catalogue/engine/engine_bytes.h"
#include "catalogue/engine/engine_file.h"
#include "catalogue/engine/engine_state.h"
#include "catalogue/engine/table_engine.h"

namespace taplog {

namespace {

constexpr char kMagic[8] = {'T', 'A', 'P', 'L', 'J', 'N', 'L', '1'};

// Tables for eight bytes a step ("slicing by 8"): table[k][b] is the CRC
// of byte b followed by k zero bytes. The checksum is on every overwrite's
// path, and one byte a step would cost as much as the journal's write.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i)
    for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr CrcTables kCrc = MakeCrcTables();

uint8_t* Bytes(std::string& s) { return reinterpret_cast<uint8_t*>(&s[0]); }
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// True when the entry was written for the table as it is now: same record
// length, count and header, and a record the table holds.
bool BelongsTo(const JournalEntry& entry, const OpenTableFile& table) {
  const dbf::FileHeader& header = table.header;
  return entry.image.size() == header.recordLength && entry.recordNumber >= 1 &&
         entry.recordNumber <= header.recordCount && entry.recordCount == header.recordCount &&
         entry.headerSum == table.headerSum;
}

// Reads the journal behind fd; whole tells whether it holds one whole entry
// of the table's record length.
int ReadEntry(int fd, size_t recordLength, JournalEntry& entry, bool& whole) {
  whole = false;
  uint64_t size = 0;
  int status = FileSizeOf(fd, size);
  if (status != kStatusOk || size != kJournalEntryOverhead + recordLength) return status;
  std::string block(size_t(size), '\0');
  status = ReadAt(fd, 0, &block[0], block.size());
  if (status == kStatusOk) whole = DecodeJournalEntry(block, entry);
  return status;
}

int WriteImage(EngineState& state, OpenTableFile& table, uint32_t n, const std::string& image) {
  int status = WriteAt(table.fd, dbf::RecordOffset(table.header, n), image.data(), image.size());
  if (status == kStatusOk) status = SyncIfWanted(state, table.fd);
  return status;
}

int OpenJournal(EngineState& state, OpenTableFile& table) {
  if (table.journalFd >= 0) return kStatusOk;
  const std::string name = JournalNameFor(table.name);
  int status = OpenFileForEngine(name, true, table.journalFd);
  // Its name must last before anything relies on an entry in it; the entry's
  // own sync brings its bytes, so the empty file needs none.
  if (status == kStatusOk && state.syncWrites) status = SyncFolderOf(name);
  return status;
}

}  // namespace

std::string JournalNameFor(const std::string& tableName) { return tableName + ".JNL"; }

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
  for (; size >= 8; size -= 8, p += 8) {
    uint32_t low = crc ^ bytes::Get32(p);
    uint32_t high = bytes::Get32(p + 4);
    crc = kCrc[7][low & 0xFF] ^ kCrc[6][(low >> 8) & 0xFF] ^ kCrc[5][(low >> 16) & 0xFF] ^
          kCrc[4][low >> 24] ^ kCrc[3][high & 0xFF] ^ kCrc[2][(high >> 8) & 0xFF] ^
          kCrc[1][(high >> 16) & 0xFF] ^ kCrc[0][high >> 24];
  }
  for (; size > 0; --size, ++p) crc = kCrc[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t HeaderSum(const std::string& headerBytes) {
  const size_t countEnd = dbf::kRecordCountOffset + 4;
  if (headerBytes.size() < countEnd) return Crc32(headerBytes.data(), headerBytes.size());
  const uint8_t zeros[4] = {0, 0, 0, 0};
  uint32_t crc = Crc32(headerBytes.data(), dbf::kRecordCountOffset);
  crc = Crc32(zeros, sizeof zeros, crc);
  return Crc32(headerBytes.data() + countEnd, headerBytes.size() - countEnd, crc);
}

std::string EncodeJournalEntry(const JournalEntry& entry) {
  const size_t n = entry.image.size();
  std::string block(kJournalEntryOverhead + n, '\0');
  uint8_t* p = Bytes(block);
  std::memcpy(p, kMagic, sizeof kMagic);
  bytes::Put32(p + 8, entry.recordNumber);
  bytes::Put32(p + 12, uint32_t(n));
  bytes::Put32(p + 16, entry.recordCount);
  bytes::Put32(p + 20, entry.headerSum);
  std::memcpy(p + 24, entry.image.data(), n);
  bytes::Put32(p + 24 + n, Crc32(p, 24 + n));
  return block;
}

bool DecodeJournalEntry(const std::string& block, JournalEntry& entry) {
  if (block.size() < kJournalEntryOverhead) return false;
  const uint8_t* p = Bytes(block);
  if (std::memcmp(p, kMagic, sizeof kMagic) != 0) return false;
  const size_t n = bytes::Get32(p + 12);
  if (n != block.size() - kJournalEntryOverhead) return false;
  if (bytes::Get32(p + 24 + n) != Crc32(p, 24 + n)) return false;
  entry.recordNumber = bytes::Get32(p + 8);
  entry.recordCount = bytes::Get32(p + 16);
  entry.headerSum = bytes::Get32(p + 20);
  entry.image.assign(block, 24, n);
  return true;
}

int JournalledOverwrite(EngineState& state, OpenTableFile& table, uint32_t n,
                        const std::string& image) {
  int status = SettlePendingEntry(state, table);
  if (status == kStatusOk) status = OpenJournal(state, table);
  if (status != kStatusOk) return status;
  JournalEntry entry;
  entry.recordNumber = n;
  entry.recordCount = table.header.recordCount;
  entry.headerSum = table.headerSum;
  entry.image = image;
  const std::string block = EncodeJournalEntry(entry);
  // From here the journal may hold an entry, whole or not.
  table.journalHolds = true;
  status = WriteAt(table.journalFd, 0, block.data(), block.size());
  // The entry must be on the disk before the record starts to change.
  if (status == kStatusOk) status = SyncIfWanted(state, table.journalFd);
  if (status != kStatusOk) return status;  // the record is untouched
  status = WriteImage(state, table, n, image);
  if (status != kStatusOk) {
    table.pendingRecord = n;
    table.pendingImage = image;
  }
  return status;
}

int SettlePendingEntry(EngineState& state, OpenTableFile& table) {
  if (table.pendingRecord == 0) return kStatusOk;
  int status = WriteImage(state, table, table.pendingRecord, table.pendingImage);
  if (status != kStatusOk) return status;
  table.pendingRecord = 0;
  table.pendingImage.clear();
  return kStatusOk;
}

int EmptyJournal(EngineState& state, OpenTableFile& table) {
  if (!table.journalHolds || table.journalFd < 0) return kStatusOk;
  int status = TruncateAt(table.journalFd, 0);
  if (status == kStatusOk) status = SyncIfWanted(state, table.journalFd);
  if (status == kStatusOk) table.journalHolds = false;
  return status;
}

int RemoveJournal(EngineState& state, OpenTableFile& table) {
  if (table.journalFd < 0) return kStatusOk;
  // Emptied first, so that a name whose removal does not last leads to no
  // entry.
  int status = EmptyJournal(state, table);
  ReleaseJournal(table);
  int removed = RemoveFileForEngine(JournalNameFor(table.name));
  return status != kStatusOk ? status : removed;
}

void ReleaseJournal(OpenTableFile& table) {
  CloseFileForEngine(table.journalFd);
  table.journalFd = -1;
}

int RecoverFromJournal(EngineState& state, OpenTableFile& table) {
  const std::string name = JournalNameFor(table.name);
  int fd = -1;
  int status = OpenOwnFileForEngine(name, fd);  // a link there is removed, never followed
  if (status == kStatusFileNotFound) return kStatusOk;
  if (status != kStatusOk) return status;
  JournalEntry entry;
  bool whole = false;
  status = ReadEntry(fd, table.header.recordLength, entry, whole);
  if (status == kStatusOk && whole && BelongsTo(entry, table))
    status = WriteImage(state, table, entry.recordNumber, entry.image);
  // The journal goes only when the table no longer needs it.
  if (status == kStatusOk) status = TruncateAt(fd, 0);
  if (status == kStatusOk) status = SyncIfWanted(state, fd);
  CloseFileForEngine(fd);
  if (status == kStatusOk) status = RemoveFileForEngine(name);
  return status;
}

void RemoveJournalOf(const std::string& tableName) {
  RemoveFileForEngine(JournalNameFor(tableName));
}

}  // namespace taplog
