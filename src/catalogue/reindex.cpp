#include "catalogue/reindex.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>

#include "catalogue/index_rebuild.h"
#include "console/base/files.h"

namespace taplog {

namespace {

constexpr char kEndOfFile = 0x1A;
constexpr uint64_t kChunkRecords = 1024;  // records read and written at a time

// Stores a 32-bit number little-endian at bytes at..at+3.
void PutLittle32(std::string& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

void StampHeader(std::string& header, uint32_t recordCount) {
  const std::time_t now = std::time(nullptr);
  std::tm date{};
  localtime_r(&now, &date);
  header[1] = static_cast<char>(date.tm_year);  // years since 1900
  header[2] = static_cast<char>(date.tm_mon + 1);
  header[3] = static_cast<char>(date.tm_mday);
  PutLittle32(header, 4, recordCount);
}

// The byte streams of one compaction: the old table read, the new one
// written. A failure removes the unfinished new files and is a fatal file
// failure; the old files are untouched then.
struct Compaction {
  CatalogueFiles& files;
  std::string openMessage, readMessage, writeMessage;
  int in = -1;
  int out = -1;
  std::string header = std::string(kTableHeaderLength, '\0');
  uint64_t total = 0;  // whole records in the old file
};

[[noreturn]] void Abandon(Compaction& job, const std::string& message) {
  FileState ignored;
  if (job.in >= 0) CloseFile(ignored, job.in);
  if (job.out >= 0) CloseFile(ignored, job.out);
  RemoveTemporaryFiles(job.files);
  FatalDosError(job.files, message);
}

void CheckStream(Compaction& job, const std::string& message) {
  if (FileError(job.files.fileState)) Abandon(job, message);
}

// Opens the old table and starts the new one with a copy of its header.
void OpenStreams(Compaction& job) {
  FileState& fs = job.files.fileState;
  OpenFileForReading(fs, job.files.tableName, job.in);
  CheckStream(job, job.openMessage);
  job.total = WholeRecords(FileSize(fs, job.in));
  ReadBlock(fs, job.in, job.header);
  CheckStream(job, job.readMessage);
  CreateFreshFile(fs, job.files.tableTempName, job.out);
  CheckStream(job, job.writeMessage);
  WriteText(fs, job.out, job.header);  // the record count is set at the end
  CheckStream(job, job.writeMessage);
}

// Ends the new table with the end-of-file byte and a header counting kept.
void FinishNewTable(Compaction& job, uint32_t kept) {
  FileState& fs = job.files.fileState;
  WriteText(fs, job.out, std::string(1, kEndOfFile));
  CheckStream(job, job.writeMessage);
  StampHeader(job.header, kept);
  SeekFile(fs, job.out, 0);
  CheckStream(job, job.writeMessage);
  WriteText(fs, job.out, job.header);
  CheckStream(job, job.writeMessage);
  CloseFile(fs, job.in);
  job.in = -1;
  CloseFile(fs, job.out);
  job.out = -1;
  CheckStream(job, job.writeMessage);
  if (!SyncFile(job.files.tableTempName)) {
    job.files.fileState.errorNumber = FileErrorNumberFor(errno);
    Abandon(job, job.writeMessage);
  }
}

}  // namespace

uint64_t WholeRecords(int64_t fileSize) {
  if (fileSize <= kTableHeaderLength) return 0;
  return static_cast<uint64_t>(fileSize - kTableHeaderLength) / kRecordLength;
}

namespace {

// Copies the live records in their order, gathering their keys under their
// new numbers and telling how many have been read after every chunk. Gives
// the number kept; current holds the last of them.
uint32_t CopyLiveRecords(Compaction& job, CatalogueUser& user, IndexEntries& entries,
                         TapeRecord& current) {
  FileState& fs = job.files.fileState;
  uint32_t kept = 0;
  std::string chunk;
  std::string keptBytes;
  for (uint64_t next = 1; next <= job.total;) {
    const uint64_t count = std::min(kChunkRecords, job.total - next + 1);
    chunk.assign(count * kRecordLength, '\0');
    ReadBlock(fs, job.in, chunk);
    CheckStream(job, job.readMessage);
    keptBytes.clear();
    for (uint64_t i = 0; i < count; ++i, ++next) {
      const char* image = chunk.data() + i * kRecordLength;
      if (image[0] == '*') continue;
      ++kept;
      keptBytes.append(image, kRecordLength);
      current.SetImage(std::string(image, kRecordLength));
      GatherKeys(entries, current, kept);
    }
    if (!keptBytes.empty()) WriteText(fs, job.out, keptBytes);
    CheckStream(job, job.writeMessage);
    user.Progress(next - 1, job.total);
  }
  return kept;
}

}  // namespace

uint32_t RebuildDatabase(CatalogueUser& user, TableEngine& engine, CatalogueFiles& files,
                         TapeRecord& current) {
  PlaceTemporaryFilesInFolders(files, true);
  const std::string stream = files.baseName + ".DBF as DOS stream during ReIndex.";
  Compaction job{files, "Open " + stream, "Read " + stream,
                 "Write " + files.tableTempName + " during ReIndex."};
  MarkCatalogueChanging(files);
  CloseIndexFiles(engine, files);
  CloseTableFile(engine, files);
  OpenStreams(job);
  user.Progress(0, job.total);
  IndexEntries entries;
  ReserveEntries(entries, static_cast<uint32_t>(job.total));
  const uint32_t kept = CopyLiveRecords(job, user, entries, current);
  FinishNewTable(job, kept);
  WriteIndexTemps(engine, files, entries);
  CommitTable(files);  // the commit
  CommitIndexTemps(files);
  OpenDatabaseFiles(user, engine, files);
  return kept;
}

}  // namespace taplog
