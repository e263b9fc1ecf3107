#include "catalogue/run_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "catalogue/file_lock.h"

namespace taplog {

namespace {

constexpr char kMarker = '1';
constexpr long kMaxRunFileBytes = 64 * 1024;  // more is no file of ours: read as armed

constexpr int kOpenAttempts = 8;

int OpenNoFollow(const std::string& path, int flags) {
  int fd;
  do fd = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// A plain file whose one name is this one: nothing else is written through.
bool OwnPlainFile(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// Opens the run file, creating it when missing; createdFile tells which.
// What stands under the name and is no file of the program's own (a link,
// a file with other names too, a named pipe) is removed, not followed, and
// the file made anew. -1 with errno set when neither works.
int OpenOrCreate(const std::string& path, bool& createdFile) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    int fd = OpenNoFollow(path, O_RDWR | O_CREAT | O_EXCL);
    createdFile = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = OpenNoFollow(path, O_RDWR);
    if (fd < 0 && errno == ENOENT) continue;  // deleted between the two opens
    if (fd >= 0 && OwnPlainFile(fd)) return fd;
    if (fd < 0 && errno != ELOOP) return -1;
    if (fd >= 0) close(fd);
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
  }
  errno = EAGAIN;
  return -1;
}

// True when fd is still the file that path names (a link followed): a
// program that removed or replaced the file while holding the lock (an older
// one removed the run file at every clean close; a re-index renames a new
// table into place) leaves a lock on the old file worthless, and the file
// must be opened anew.
bool StillNamed(int fd, const std::string& path) {
  struct stat byFd {}, byName {};
  if (fstat(fd, &byFd) != 0 || stat(path.c_str(), &byName) != 0) return false;
  return byFd.st_dev == byName.st_dev && byFd.st_ino == byName.st_ino;
}

// Locks fd for the run file's program; on kInUse the run file learns
// the holder, and fd is closed unless the lock was taken.
RunLockResult Lock(RunFile& runFile, int fd, int& errorNumber) {
  switch (LockOpenFile(fd, runFile.program)) {
    case FileLockResult::kLocked:
      return RunLockResult::kTaken;
    case FileLockResult::kInUse:
      runFile.holder = LockHolderOf(fd);
      close(fd);
      return RunLockResult::kInUse;
    case FileLockResult::kFailed:
      break;
  }
  errorNumber = errno;
  close(fd);
  return RunLockResult::kFailed;
}

// The whole content of fd; one too large to be ours reads as the marker.
std::string ReadAll(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size > kMaxRunFileBytes) return std::string(1, kMarker);
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pread(fd, &bytes[done], bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::string(1, kMarker);  // unreadable: assume the worst
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

// Replaces the content of fd with bytes: written over the old content, then
// cut after it.
bool Replace(int fd, const std::string& bytes) {
  ssize_t n;
  do {
    n = pwrite(fd, bytes.data(), bytes.size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(bytes.size())) {
    if (n >= 0) errno = EIO;
    return false;
  }
  return ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

enum class Opened { File, Nothing, Failed };

// Opens path with openFile and locks it, then makes sure that the locked
// file is still the one path names, opening it anew when it was replaced
// meanwhile. lockedFd gets the locked descriptor, -1 when openFile found
// nothing to lock (the result is then kTaken all the same).
RunLockResult LockNamedFile(RunFile& runFile, const std::string& path,
                            const std::function<Opened(int&)>& openFile, int& lockedFd,
                            int& errorNumber) {
  lockedFd = -1;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    int fd = -1;
    switch (openFile(fd)) {
      case Opened::Nothing:
        return RunLockResult::kTaken;
      case Opened::Failed:
        errorNumber = errno;
        return RunLockResult::kFailed;
      case Opened::File:
        break;
    }
    const RunLockResult locked = Lock(runFile, fd, errorNumber);
    if (locked != RunLockResult::kTaken) return locked;
    if (StillNamed(fd, path)) {
      lockedFd = fd;
      return RunLockResult::kTaken;
    }
    close(fd);
  }
  errorNumber = EAGAIN;
  return RunLockResult::kFailed;
}

bool After(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

}  // namespace

RunFile::~RunFile() { EndRun(*this); }

bool RunLockHeld(const RunFile& runFile) { return runFile.fd >= 0; }

RunLockResult TakeRunLock(RunFile& runFile, const std::string& path, int& errorNumber) {
  errorNumber = 0;
  if (RunLockHeld(runFile)) return RunLockResult::kTaken;
  bool created = false;
  int fd = -1;
  const RunLockResult result = LockNamedFile(
      runFile, path,
      [&](int& opened) {
        opened = OpenOrCreate(path, created);
        return opened >= 0 ? Opened::File : Opened::Failed;
      },
      fd, errorNumber);
  if (fd < 0) return result;
  runFile.path = path;
  runFile.fd = fd;
  runFile.createdFile = created;
  runFile.written = false;
  runFile.found = ReadAll(fd);
  runFile.armed = runFile.found == std::string(1, kMarker);
  return result;
}

RunLockResult LockTableFile(RunFile& runFile, const std::string& tableName, int& errorNumber) {
  errorNumber = 0;
  if (runFile.tableFd >= 0) return RunLockResult::kTaken;
  return LockNamedFile(
      runFile, tableName,
      [&](int& opened) {
        do opened = open(tableName.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        while (opened < 0 && errno == EINTR);
        if (opened < 0) {
          const bool nothing = errno == ENOENT || errno == EACCES || errno == EPERM ||
                               errno == EROFS || errno == EISDIR || errno == ENXIO ||
                               errno == ELOOP;
          return nothing ? Opened::Nothing : Opened::Failed;  // nothing this program could open
        }
        struct stat st {};
        if (fstat(opened, &st) == 0 && S_ISREG(st.st_mode)) return Opened::File;
        close(opened);
        return Opened::Nothing;
      },
      runFile.tableFd, errorNumber);
}

int LockNewTable(RunFile& runFile, const std::string& newName) {
  const int fd = OpenNoFollow(newName, O_RDWR);
  if (fd < 0) return -1;
  int error = 0;
  switch (Lock(runFile, fd, error)) {
    case RunLockResult::kTaken:
      return fd;
    case RunLockResult::kInUse:
      errno = EAGAIN;  // someone else's: not the file this run made
      return -1;
    case RunLockResult::kFailed:
      errno = error;
      return -1;
  }
  return -1;
}

void TakeOverTableLock(RunFile& runFile, int lockedFd) {
  if (runFile.tableFd >= 0) close(runFile.tableFd);
  runFile.tableFd = lockedFd;
}

bool ArmRunMarker(RunFile& runFile) {
  if (!RunLockHeld(runFile) || runFile.armed) return true;
  // The marker must be on the disk before any change: a machine that stops
  // half way through one must come back armed, not with the record of the
  // last clean close.
  runFile.written = true;
  if (!Replace(runFile.fd, std::string(1, kMarker)) || fdatasync(runFile.fd) != 0) return false;
  runFile.armed = true;
  return true;
}

bool WriteCleanCloseNote(RunFile& runFile, const std::string& note) {
  if (!RunLockHeld(runFile)) return false;
  runFile.written = true;
  if (!Replace(runFile.fd, note)) return false;
  runFile.armed = false;
  return true;
}

bool WaitPastFileTime(RunFile& runFile, const timespec& latest) {
  if (!RunLockHeld(runFile)) return false;
  long pauseNs = 1000000;  // 1 ms, growing to 100 ms
  long waitedNs = 0;
  for (;;) {
    struct stat info {};
    if (futimens(runFile.fd, nullptr) != 0 || fstat(runFile.fd, &info) != 0) return false;
    if (After(info.st_mtim, latest)) return true;
    if (waitedNs > 3000000000L) return false;
    const timespec pause{0, pauseNs};
    nanosleep(&pause, nullptr);
    waitedNs += pauseNs;
    if (pauseNs < 100000000L) pauseNs *= 2;
  }
}

void EndRun(RunFile& runFile) {
  if (RunLockHeld(runFile)) {
    if (runFile.createdFile && !runFile.written) unlink(runFile.path.c_str());
    close(runFile.fd);
    runFile.fd = -1;
    runFile.armed = false;
    runFile.createdFile = false;
    runFile.written = false;
  }
  if (runFile.tableFd >= 0) close(runFile.tableFd);  // the last lock to go
  runFile.tableFd = -1;
}

}  // namespace taplog
