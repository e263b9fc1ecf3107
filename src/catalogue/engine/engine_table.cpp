// Table operations: create, define, open, close, read, write, truncate.
//
// Order of writes, so that a table stays sound whatever instant the process
// dies at: an append writes the record with the end-of-file byte behind it,
// then the new count into the header; a truncation writes the new count, then
// cuts the file and puts the end-of-file byte back. A table whose file holds
// more than its count says (an append that did not reach the count) opens,
// and the extra bytes are cut at the next close of a changed table. The
// count, and the date and count at close, are 4 and 7 bytes inside the first
// sector: each lands whole or not at all. An overwrite in place can be torn,
// so it goes through the redo journal (engine_journal.h).
#include <cctype>
#include <ctime>

#include "catalogue/engine/engine_file.h"
#include "catalogue/engine/engine_journal.h"
#include "catalogue/engine/engine_state.h"
#include "catalogue/engine/table_engine.h"

namespace taplog {

namespace {

void TodayInto(dbf::FileHeader& header) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  header.year = uint8_t(local.tm_year);
  header.month = uint8_t(local.tm_mon + 1);
  header.day = uint8_t(local.tm_mday);
}

int WriteCount(EngineState& state, OpenTableFile& table) {
  (void)state;
  uint8_t count[4];
  dbf::EncodeRecordCount(table.header.recordCount, count);
  return WriteAt(table.fd, dbf::kRecordCountOffset, count, sizeof count);
}

int CheckFieldShape(char type, int width, int decimals) {
  switch (type) {
    case 'C':
      if (width < 1 || width > 254) return kStatusBadFieldLength;
      return decimals == 0 ? kStatusOk : kStatusTooManyDecimals;
    case 'N':
      if (width < 1 || width > 19) return kStatusBadFieldLength;
      if (decimals < 0 || decimals > 15 || (decimals > 0 && decimals > width - 2))
        return kStatusTooManyDecimals;
      return kStatusOk;
    case 'L':
      if (width != 1) return kStatusBadFieldLength;
      return decimals == 0 ? kStatusOk : kStatusTooManyDecimals;
    case 'D':
      if (width != 8) return kStatusBadFieldLength;
      return decimals == 0 ? kStatusOk : kStatusTooManyDecimals;
    default:
      return kStatusBadFieldLength;  // no field of this type has a valid length
  }
}

int OpenExistingTable(OpenTableFile& table) {
  uint64_t size = 0;
  int status = FileSizeOf(table.fd, size);
  if (status != kStatusOk) return status;
  if (size < uint64_t(dbf::kFileHeaderSize)) return kStatusNotDbf;
  uint8_t head[dbf::kFileHeaderSize];
  status = ReadAt(table.fd, 0, head, sizeof head);
  if (status != kStatusOk) return status;
  table.header = dbf::DecodeFileHeader(head);
  size_t headerLength = table.header.headerLength;
  if (headerLength > size) return kStatusNotDbf;
  std::string headerBytes(headerLength, '\0');
  if (headerLength > 0) {
    status = ReadAt(table.fd, 0, &headerBytes[0], headerLength);
    if (status != kStatusOk) return status;
  }
  std::string problem = dbf::ValidateTable(table.header, headerBytes, size, table.fields);
  if (!problem.empty()) return kStatusNotDbf;
  table.headerSum = HeaderSum(headerBytes);
  return kStatusOk;
}

// The steps of closing a changed table: header date and count, end-of-file
// byte, cut after it, force to disk.
int FinishChangedTable(EngineState& state, OpenTableFile& table, bool carryOn) {
  int first = kStatusOk;
  auto step = [&](int status) {
    if (status != kStatusOk && first == kStatusOk) first = status;
    return status == kStatusOk || carryOn;
  };
  TodayInto(table.header);
  uint8_t head[dbf::kFileHeaderSize];
  dbf::EncodeFileHeader(table.header, head);
  // Only the date and count bytes: the rest of a foreign header stays as it is.
  if (!step(WriteAt(table.fd, dbf::kDateOffset, head + dbf::kDateOffset, 7))) return first;
  uint64_t end = dbf::EndOfRecords(table.header, table.header.recordCount);
  uint8_t eof = dbf::kEndOfFile;
  if (!step(WriteAt(table.fd, end, &eof, 1))) return first;
  if (!step(TruncateAt(table.fd, end + 1))) return first;
  step(SyncIfWanted(state, table.fd));
  return first;
}

}  // namespace

void OpenTable(TableEngine& engine, int& handle, int& status, const std::string& fileName,
               int fileType, int mode) {
  handle = 0;
  if (fileType != 3) {
    status = kStatusBadFileType;
    return;
  }
  if (mode != kOpenExisting && mode != kCreateTable) {
    status = kStatusBadMode;
    return;
  }
  auto table = std::make_unique<OpenTableFile>();
  table->name = fileName;
  status = OpenFileForEngine(fileName, mode == kCreateTable, table->fd);
  if (status != kStatusOk) return;
  EngineState& state = *engine.state;
  if (mode == kCreateTable) {
    table->defining = true;
    RemoveJournalOf(fileName);  // left by a table this name held before
  } else {
    // A file that is no sound table is left as it is, journal and all.
    status = OpenExistingTable(*table);
    if (status == kStatusOk) status = RecoverFromJournal(state, *table);
    if (status != kStatusOk) {
      CloseFileForEngine(table->fd);
      return;
    }
  }
  handle = NewHandle(state);
  state.slots[handle - 1].table = std::move(table);
}

void DefineField(TableEngine& engine, int handle, int& status, int& fieldNumber,
                 const std::string& fieldName, const std::string& fieldType, int width,
                 int decimals) {
  OpenTableFile* table = TableOf(engine, handle);
  if (table == nullptr) {
    status = kStatusBadHandle;
    return;
  }
  if (!table->defining) {
    status = kStatusNotReady;
    return;
  }
  int next = int(table->fields.size()) + 1;
  if (fieldNumber != 0 && fieldNumber != next) {
    status = kStatusBadFieldNumber;
    return;
  }
  if (next > dbf::kMaxFields) {
    status = kStatusTooManyFields;
    return;
  }
  dbf::FieldDescriptor field;
  field.name = dbf::NormalisedFieldName(fieldName);
  if (field.name.empty()) {
    status = kStatusBadFieldName;
    return;
  }
  for (const dbf::FieldDescriptor& other : table->fields) {
    if (other.name == field.name) {
      status = kStatusFieldNameUsed;
      return;
    }
  }
  std::string type = fieldType;
  while (!type.empty() && type.back() == ' ') type.pop_back();
  field.type = type.size() == 1 ? char(std::toupper(static_cast<unsigned char>(type[0]))) : '?';
  status = CheckFieldShape(field.type, width, decimals);
  if (status != kStatusOk) return;
  field.width = width;
  field.decimals = decimals;
  int recordLength = 1 + width;
  for (const dbf::FieldDescriptor& other : table->fields) recordLength += other.width;
  if (recordLength > dbf::kMaxRecordLength) {
    status = kStatusRecordTooLong;
    return;
  }
  table->fields.push_back(field);
  fieldNumber = next;
  status = kStatusOk;
}

void EndDefinition(TableEngine& engine, int handle, int& status) {
  OpenTableFile* table = TableOf(engine, handle);
  if (table == nullptr) {
    status = kStatusBadHandle;
    return;
  }
  if (!table->defining) {
    status = kStatusNotReady;
    return;
  }
  if (table->fields.empty()) {
    status = kStatusNoFields;
    return;
  }
  dbf::FileHeader& header = table->header;
  header = dbf::FileHeader{};
  header.languageDriver = dbf::kLanguageDriverCp437;  // the program's text is code page 437
  TodayInto(header);
  header.headerLength = uint16_t(dbf::HeaderLengthFor(int(table->fields.size())));
  header.recordLength = 1;
  for (const dbf::FieldDescriptor& field : table->fields)
    header.recordLength = uint16_t(header.recordLength + field.width);
  std::string bytes = dbf::EncodeTableHeader(header, table->fields);
  table->headerSum = HeaderSum(bytes);
  bytes += char(dbf::kEndOfFile);
  status = WriteAt(table->fd, 0, bytes.data(), bytes.size());
  if (status == kStatusOk) status = TruncateAt(table->fd, bytes.size());
  if (status == kStatusOk) status = SyncNewFile(*engine.state, table->fd, table->name);
  if (status != kStatusOk) return;
  table->defining = false;
  table->changed = false;
}

void CloseTable(TableEngine& engine, int& handle, int& status, int closeMode) {
  OpenTableFile* table = TableOf(engine, handle);
  if (table == nullptr) {
    status = kStatusBadHandle;
    handle = 0;
    return;
  }
  if (closeMode != kCloseStopOnError && closeMode != kCloseCarryOn &&
      closeMode != kCloseNoRewrite) {
    status = kStatusBadMode;
    return;
  }
  EngineState& state = *engine.state;
  // A record whose in-place write failed is written first. When that fails
  // too, the header stays as it is (the entry's tie to the table) and the
  // journal is left for the next opening to redo.
  status = SettlePendingEntry(state, *table);
  if (status == kStatusOk) {
    if (table->changed && !table->defining && closeMode != kCloseNoRewrite)
      status = FinishChangedTable(state, *table, closeMode == kCloseCarryOn);
    int removed = RemoveJournal(state, *table);
    if (status == kStatusOk) status = removed;
  }
  ReleaseJournal(*table);
  if (closeMode == kCloseCarryOn) status = kStatusOk;
  CloseFileForEngine(table->fd);
  ReleaseHandle(*engine.state, handle);
  handle = 0;
}

namespace {

// The open table of handle when it takes records (its definition ended);
// otherwise nullptr with the status for why not.
OpenTableFile* ReadyTable(TableEngine& engine, int handle, int& status) {
  OpenTableFile* table = TableOf(engine, handle);
  if (table == nullptr) {
    status = kStatusBadHandle;
  } else if (table->defining) {
    status = kStatusNotReady;
    table = nullptr;
  }
  return table;
}

}  // namespace

void ReadRecord(TableEngine& engine, int handle, int& status, uint32_t recordNumber,
                std::string& buffer) {
  OpenTableFile* table = ReadyTable(engine, handle, status);
  if (table == nullptr) return;
  if (recordNumber == 0 || recordNumber > table->header.recordCount) {
    status = kStatusBadRecordNumber;
    return;
  }
  // The caller's buffer changes only on success; reading through a scratch
  // kept with the table spares an allocation per record.
  std::string& record = table->readScratch;
  record.resize(table->header.recordLength);
  status = ReadAt(table->fd, dbf::RecordOffset(table->header, recordNumber), &record[0],
                  record.size());
  if (status == kStatusOk) buffer.assign(record);
}

void WriteRecord(TableEngine& engine, int handle, int& status, uint32_t& recordNumber,
                 const std::string& buffer) {
  OpenTableFile* table = ReadyTable(engine, handle, status);
  if (table == nullptr) return;
  dbf::FileHeader& header = table->header;
  if (buffer.size() != header.recordLength) {
    status = kStatusBadRecordLength;
    return;
  }
  EngineState& state = *engine.state;
  if (recordNumber == 0) {
    if (header.recordCount == UINT32_MAX) {
      status = kStatusBadRecordNumber;
      return;
    }
    // A pending overwrite lands before the count changes, which would part
    // its entry from the table.
    status = SettlePendingEntry(state, *table);
    if (status != kStatusOk) return;
    std::string bytes = buffer;
    bytes += char(dbf::kEndOfFile);
    table->changed = true;
    status = WriteAt(table->fd, dbf::EndOfRecords(header, header.recordCount), bytes.data(),
                     bytes.size());
    // The record must be on the disk before the count that confirms it.
    if (status == kStatusOk) status = SyncIfWanted(state, table->fd);
    if (status != kStatusOk) return;
    ++header.recordCount;
    status = WriteCount(state, *table);
    if (status == kStatusOk) status = SyncIfWanted(state, table->fd);
    if (status != kStatusOk) {
      --header.recordCount;
      return;
    }
    recordNumber = header.recordCount;
    return;
  }
  if (recordNumber > header.recordCount) {
    status = kStatusBadRecordNumber;
    return;
  }
  table->changed = true;
  status = JournalledOverwrite(state, *table, recordNumber, buffer);
}

void TruncateTable(TableEngine& engine, int handle, int& status, uint32_t recordCount) {
  OpenTableFile* table = ReadyTable(engine, handle, status);
  if (table == nullptr) return;
  dbf::FileHeader& header = table->header;
  uint64_t size = 0;
  status = FileSizeOf(table->fd, size);
  if (status != kStatusOk) return;
  // A count above the header's is allowed while the file holds those records
  // (the re-index keeps whole records it found beyond a stale count).
  uint64_t end = dbf::EndOfRecords(header, recordCount);
  if (recordCount > header.recordCount && end > size) {
    status = kStatusBadRecordNumber;
    return;
  }
  EngineState& state = *engine.state;
  // Records cut now may come back by appends with other bytes under the same
  // count: no entry for the old ones may outlive the cut.
  status = SettlePendingEntry(state, *table);
  if (status == kStatusOk) status = EmptyJournal(state, *table);
  if (status != kStatusOk) return;
  table->changed = true;
  uint32_t oldCount = header.recordCount;
  header.recordCount = recordCount;
  status = WriteCount(state, *table);
  if (status == kStatusOk) status = SyncIfWanted(state, table->fd);
  if (status != kStatusOk) {
    header.recordCount = oldCount;
    return;
  }
  uint8_t eof = dbf::kEndOfFile;
  status = TruncateAt(table->fd, end);
  if (status == kStatusOk) status = WriteAt(table->fd, end, &eof, 1);
  if (status == kStatusOk) status = SyncIfWanted(state, table->fd);
}

uint32_t RecordCount(TableEngine& engine, int handle) {
  OpenTableFile* table = TableOf(engine, handle);
  if (table == nullptr || table->defining) return 0;
  return table->header.recordCount;
}

}  // namespace taplog
