#include "catalogue/index_rebuild.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "catalogue/record_storage.h"

namespace taplog {

void ReserveEntries(IndexEntries& entries, uint32_t count) {
  for (int index = 0; index < kIndexCount; ++index) {
    entries.keys[index].reserve(static_cast<std::size_t>(count) * kIndexLayouts[index].keyLength);
    entries.recordNumbers[index].reserve(count);
  }
}

void GatherKeys(IndexEntries& entries, const TapeRecord& record, uint32_t recordNumber) {
  for (int index = 0; index < kIndexCount; ++index) {
    // Keys are joined with no separator, so each must be exactly keyLength bytes: with the 45-byte
    // key of index 2, the fourth entry starts at byte 135. A shorter or longer key would shift
    // those after it away from their record numbers.
    entries.keys[index] += IndexKey(record, index);
    entries.recordNumbers[index].push_back(recordNumber);
  }
}

void WriteIndexTemps(TableEngine& engine, CatalogueFiles& files, IndexEntries& entries) {
  for (int index = 0; index < kIndexCount; ++index) {
    const std::string& realName = files.indexNames[index];
    int status = 0;
    int unique = 0;
    int keyType = 0;
    std::string expression = kIndexLayouts[index].expression;
    int keyLength = kIndexLayouts[index].keyLength;
    // The handle lives in the open-file state meanwhile, so a fatal failure
    // closes it.
    int& handle = files.indexHandles[index];
    OpenIndex(engine, handle, status, files.indexTempNames[index], files.fileType, unique,
              expression, keyLength, keyType, files.indexCreateMode);
    if (status != kStatusOk)
      FatalDatabaseError(engine, files, "Can't create new index for database file: " + realName,
                         status);
    SortIndexEntries(entries.keys[index], entries.recordNumbers[index], keyLength);
    BuildIndex(engine, handle, status, entries.keys[index], entries.recordNumbers[index]);
    if (status != kStatusOk)
      FatalDatabaseError(engine, files, " /Can't add new Key to [" + realName + "] ", status);
    std::string().swap(entries.keys[index]);
    std::vector<uint32_t>().swap(entries.recordNumbers[index]);
    CloseIndex(engine, handle, status);
    handle = 0;
    if (status != kStatusOk)
      FatalDatabaseError(engine, files, "Error closing index file: " + realName, status);
    if (!SyncFile(files.indexTempNames[index])) {
      files.fileState.errorNumber = FileErrorNumberFor(errno);
      FatalDosError(files, "Can't write " + files.indexTempNames[index]);
    }
  }
}

void CommitFile(CatalogueFiles& files, const std::string& tempName, const std::string& realName) {
  if (std::rename(tempName.c_str(), realName.c_str()) == 0) return;
  files.fileState.errorNumber = FileErrorNumberFor(errno);
  FatalDosError(files, "Can't rename " + tempName + " to " + realName);
}

void CommitIndexTemps(CatalogueFiles& files) {
  for (int index = 0; index < kIndexCount; ++index)
    CommitFile(files, files.indexTempNames[index], files.indexTargets[index]);
  for (int index = 0; index < kIndexCount; ++index) SyncFolderHolding(files.indexTargets[index]);
}

void CommitTable(CatalogueFiles& files) {
  const int lockedFd = LockNewTable(files.run, files.tableTempName);
  if (lockedFd < 0) {
    files.fileState.errorNumber = FileErrorNumberFor(errno);
    FatalDosError(files, "Can't lock " + files.tableTempName);
  }
  if (std::rename(files.tableTempName.c_str(), files.tableTarget.c_str()) != 0) {
    const int error = errno;
    close(lockedFd);
    files.fileState.errorNumber = FileErrorNumberFor(error);
    FatalDosError(files, "Can't rename " + files.tableTempName + " to " + files.tableTarget);
  }
  TakeOverTableLock(files.run, lockedFd);
  SyncFolderHolding(files.tableTarget);
}

bool SyncFile(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  // close may change errno, and callers turn errno into the error number they report, so the value
  // left by fsync is kept across it.
  const int error = errno;
  close(fd);
  errno = error;
  return synced;
}

void SyncFolderHolding(const std::string& name) {
  const size_t slash = name.rfind('/');
  SyncFile(slash == std::string::npos ? "." : name.substr(0, slash + 1));
}

namespace {

// The usual temporary names: "<base>.TMP" for the table (index -1),
// "<base>1.TMP" .. for the indexes.
std::string UsualTemporaryName(const CatalogueFiles& files, int index) {
  return files.baseName + (index < 0 ? "" : std::to_string(index + 1)) + ".TMP";
}

// The temporary file for a catalogue file: the usual name, or beside the
// file a link leads to.
std::string TemporaryNameFor(const std::string& target, const std::string& name,
                             const std::string& usualTemp) {
  return target == name ? usualTemp : target + ".TMP";
}

// The file that what is made anew for name replaces: the file a link leads
// to when that already holds a file of the same kind (isOurs, given its
// first bytes and its size), otherwise the name itself. A folder unpacked
// from someone else's archive may hold links to any file of the user's;
// such a link is replaced, never followed, and nothing beside the file it
// leads to is touched.
std::string ReplacedFile(const std::string& name, size_t firstBytes,
                         const std::function<bool(const std::string&, uint64_t)>& isOurs) {
  const std::string target = FileBehindName(name);
  if (target == name) return name;
  FileState fs;
  int handle = -1;
  OpenFileForReading(fs, target, handle);
  if (handle < 0) return name;
  std::string start(firstBytes, '\0');
  const int64_t size = FileSize(fs, handle);
  ReadBlock(fs, handle, start);
  CloseFile(fs, handle);
  if (size >= 0 && static_cast<uint64_t>(size) < start.size()) start.resize(size_t(size));
  return size >= 0 && isOurs(start, static_cast<uint64_t>(size)) ? target : name;
}

}  // namespace

void PlaceTemporaryFiles(CatalogueFiles& files) {
  files.tableTarget =
      ReplacedFile(files.tableName, kTableHeaderLength, [](const std::string& start, uint64_t size) {
        return CheckTableLayout(start, size) == kStatusOk;
      });
  files.tableTempName =
      TemporaryNameFor(files.tableTarget, files.tableName, UsualTemporaryName(files, -1));
  for (int index = 0; index < kIndexCount; ++index) {
    const std::string& name = files.indexNames[index];
    files.indexTargets[index] =
        ReplacedFile(name, 512, [index](const std::string& start, uint64_t) {
          return IsIndexHeaderOf(index, start);
        });
    files.indexTempNames[index] =
        TemporaryNameFor(files.indexTargets[index], name, UsualTemporaryName(files, index));
  }
}

void PlaceTemporaryFilesInFolders(CatalogueFiles& files, bool newTable) {
  PlaceTemporaryFiles(files);
  if (newTable) RequireFolderFor(files, files.tableTempName);
  for (const std::string& tempName : files.indexTempNames) RequireFolderFor(files, tempName);
}

void RemoveTemporaryFiles(const CatalogueFiles& files) {
  // unlink, never remove: a folder under a temporary name is no leftover.
  unlink(UsualTemporaryName(files, -1).c_str());
  unlink(files.tableTempName.c_str());
  for (int index = 0; index < kIndexCount; ++index) {
    unlink(UsualTemporaryName(files, index).c_str());
    unlink(files.indexTempNames[index].c_str());
  }
}

namespace {

// Bytes after the counted records and their end-of-file byte are an append
// that died before the record count was written: the record was never
// reported stored. Cutting them keeps a later re-index, which counts every
// whole record in the file, from bringing it back.
void CutUnconfirmedRecords(TableEngine& engine, CatalogueFiles& files, uint32_t count) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(files.tableName, error);
  const uintmax_t end = kTableHeaderLength + uintmax_t(count) * kRecordLength + 1;
  if (error || size <= end) return;
  int status = 0;
  TruncateTable(engine, files.tableHandle, status, count);
  if (status != kStatusOk)
    FatalDatabaseError(engine, files, "Failed to access: " + files.tableName, status);
}

}  // namespace

void RebuildIndexesFromTable(CatalogueUser& user, TableEngine& engine, CatalogueFiles& files) {
  PlaceTemporaryFilesInFolders(files, false);
  OpenTableFile(engine, files);
  MarkCatalogueChanging(files);
  const uint32_t count = RecordCount(engine, files.tableHandle);
  user.Progress(0, count);
  IndexEntries entries;
  ReserveEntries(entries, count);
  TapeRecord record;
  std::string buffer;
  for (uint32_t recordNumber = 1; recordNumber <= count; ++recordNumber) {
    int status = 0;
    buffer.assign(kRecordLength, ' ');
    ReadRecord(engine, files.tableHandle, status, recordNumber, buffer);
    if (status != kStatusOk)
      FatalDatabaseError(engine, files, " /Can't read record from [" + files.tableName + "] ",
                         status);
    record.SetImage(buffer);
    if (!record.Deleted()) GatherKeys(entries, record, recordNumber);
    user.Progress(recordNumber, count);
  }
  CutUnconfirmedRecords(engine, files, count);
  CloseTableFile(engine, files);
  WriteIndexTemps(engine, files, entries);
  CommitIndexTemps(files);
}

}  // namespace taplog
