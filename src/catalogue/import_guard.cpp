#include "catalogue/import_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>

#include "catalogue/index_rebuild.h"

namespace taplog {

namespace {

constexpr char kGuardHead[] = "TAPLOG import under way\nrecords ";
constexpr char kGuardTail[] = "\nend\n";
constexpr size_t kMaxGuardBytes = 64;  // more is no record of ours

enum class GuardFound { None, Whole, NotWhole };

std::string FormatGuard(uint32_t startCount) {
  return kGuardHead + std::to_string(startCount) + kGuardTail;
}

bool ParseGuard(const std::string& text, uint32_t& startCount) {
  const std::string head = kGuardHead;
  if (text.compare(0, head.size(), head) != 0) return false;
  size_t at = head.size();
  uint64_t value = 0;
  const size_t firstDigit = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
         at - firstDigit < 10)
    value = value * 10 + static_cast<uint64_t>(text[at++] - '0');
  if (at == firstDigit || value > UINT32_MAX || text.compare(at, std::string::npos, kGuardTail) != 0)
    return false;
  startCount = static_cast<uint32_t>(value);
  return true;
}

// The folder's entries on the disk (SyncFolder, but with its result).
bool SyncCurrentFolder() { return SyncFile("."); }

bool WriteWhole(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads the record. A link in its place is no record of ours (ours are
// made new, never through a link) and counts as one not whole; anything
// else that is no plain file is left alone and counts as none.
GuardFound ReadGuard(const std::string& name, uint32_t& startCount) {
  const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? GuardFound::NotWhole : GuardFound::None;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return GuardFound::None;
  }
  std::string bytes(kMaxGuardBytes + 1, '\0');
  size_t done = 0;
  for (;;) {
    const ssize_t n = read(fd, &bytes[done], bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
    if (done == bytes.size()) break;
  }
  close(fd);
  bytes.resize(done);
  return ParseGuard(bytes, startCount) ? GuardFound::Whole : GuardFound::NotWhole;
}

// Removes the record (a link: the link only) and syncs the folder.
bool RemoveGuard(const std::string& name) {
  if (unlink(name.c_str()) != 0 && errno != ENOENT) return false;
  return SyncCurrentFolder();
}

// A machine that stops in the middle of an import may come back with the
// table's header counting new records that never reached the disk: a table
// shorter than its count, which no opening takes. Its count is set back to
// the whole records the file holds (never below the import's start, which
// was on the disk before it began), so that it opens to be cut back.
void CountOnlyWholeRecords(const std::string& tableName, uint32_t startCount) {
  const int fd = open(tableName.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  std::string header(kTableHeaderLength, '\0');
  struct stat info {};
  const bool ours = fstat(fd, &info) == 0 &&
                    pread(fd, &header[0], header.size(), 0) == ssize_t(header.size()) &&
                    CheckTableLayout(header, UINT64_MAX) == kStatusOk;
  const uint64_t whole =
      ours ? (uint64_t(info.st_size) - kTableHeaderLength) / kRecordLength : 0;
  if (ours && HeaderRecordCount(header) > whole && whole >= startCount) {
    const uint32_t count = static_cast<uint32_t>(whole);
    const unsigned char countBytes[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16),
                                         uint8_t(count >> 24)};
    const off_t end = off_t(kTableHeaderLength) + off_t(count) * kRecordLength;
    const char endOfFile = 0x1A;
    if (pwrite(fd, countBytes, 4, 4) == 4 && ftruncate(fd, end) == 0 &&
        pwrite(fd, &endOfFile, 1, end) == 1)
      fsync(fd);
  }
  close(fd);
}

}  // namespace

std::string ImportGuardName(const CatalogueFiles& files) { return files.baseName + ".IMP"; }

bool BeginImport(const CatalogueFiles& files, uint32_t startCount) {
  const std::string name = ImportGuardName(files);
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool made = WriteWhole(fd, FormatGuard(startCount)) && fsync(fd) == 0;
  int error = errno;
  close(fd);
  // The name must last too: a record lost with its folder entry would let a
  // machine that stops keep the half of an import.
  if (made) {
    made = SyncCurrentFolder();
    error = errno;
  }
  if (!made) {
    unlink(name.c_str());
    errno = error;
  }
  return made;
}

bool EndImport(const CatalogueFiles& files) {
  const std::string name = ImportGuardName(files);
  if (unlink(name.c_str()) != 0) return false;
  return SyncCurrentFolder();
}

uint32_t TakeImportBack(TableEngine& engine, CatalogueFiles& files, uint32_t startCount) {
  CountOnlyWholeRecords(files.tableName, startCount);
  OpenTableFile(engine, files);
  MarkCatalogueChanging(files);
  const uint32_t count = RecordCount(engine, files.tableHandle);
  // Bytes of an append that died before its count go with the cut; without
  // one they are left to the index rebuild, which cuts them as it always does.
  if (count > startCount) {
    int status = 0;
    TruncateTable(engine, files.tableHandle, status, startCount);
    if (status != kStatusOk)
      FatalDatabaseError(engine, files, "Failed to access: " + files.tableName, status);
  }
  CloseTableFile(engine, files);
  // The cut must be on the disk before the record goes, or a machine that
  // stops could come back with the new records and no record of them.
  if (!SyncFile(files.tableName)) {
    files.fileState.errorNumber = FileErrorNumberFor(errno);
    FatalDosError(files, "Can't write " + files.tableName);
  }
  const std::string name = ImportGuardName(files);
  if (!RemoveGuard(name)) {
    files.fileState.errorNumber = FileErrorNumberFor(errno);
    FatalDosError(files, "Can't remove " + name);
  }
  return count > startCount ? count - startCount : 0;
}

bool ImportUnfinished(const CatalogueFiles& files) {
  uint32_t startCount = 0;
  return ReadGuard(ImportGuardName(files), startCount) == GuardFound::Whole;
}

bool UndoUnfinishedImport(CatalogueUser& user, TableEngine& engine, CatalogueFiles& files) {
  const std::string name = ImportGuardName(files);
  uint32_t startCount = 0;
  const GuardFound found = ReadGuard(name, startCount);
  if (found == GuardFound::None) return false;
  if (found == GuardFound::NotWhole || FileExists(files.fileState, files.tableName) != -1) {
    // Never synced, so nothing was added after it; or no table to cut.
    RemoveGuard(name);
    return false;
  }
  const uint32_t taken = TakeImportBack(engine, files, startCount);
  user.Notice("an import into " + files.baseName + " was cut short: its " + std::to_string(taken) +
              (taken == 1 ? " row was taken out again" : " rows were taken out again"));
  files.indexesNeedRebuild = true;
  return true;
}

}  // namespace taplog
