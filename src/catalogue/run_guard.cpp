#include "catalogue/run_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace taplog {

namespace {

// Opens the file, creating it when missing; createdFile tells which.
int OpenOrCreate(const std::string& path, bool& createdFile) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  createdFile = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  return fd;
}

// True when fd is still the file that path names: a program ending cleanly
// deletes the file while holding the lock, so a lock taken on the old file
// after that is worthless and the file must be opened anew.
bool StillNamed(int fd, const std::string& path) {
  struct stat byFd {}, byName {};
  if (fstat(fd, &byFd) != 0 || stat(path.c_str(), &byName) != 0) return false;
  return byFd.st_dev == byName.st_dev && byFd.st_ino == byName.st_ino;
}

// fsync of the folder holding path, so that a new file's name lasts too.
// Best effort: some file systems refuse to sync a folder.
void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

// A run that never armed the marker changed nothing: its file can go.
RunGuard::~RunGuard() { EndRun(*this, !armed); }

bool RunLockHeld(const RunGuard& guard) { return guard.fd >= 0; }

RunLockResult TakeRunLock(RunGuard& guard, const std::string& path, bool& uncleanLastRun,
                          int& errorNumber) {
  uncleanLastRun = false;
  errorNumber = 0;
  if (RunLockHeld(guard)) return kRunLockTaken;
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool created = false;
    int fd = OpenOrCreate(path, created);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // deleted between the two opens
      errorNumber = errno;
      return kRunLockFailed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return kRunLockInUse;
      errorNumber = error;
      return kRunLockFailed;
    }
    if (!StillNamed(fd, path)) {
      close(fd);
      continue;
    }
    struct stat info {};
    fstat(fd, &info);
    guard.path = path;
    guard.fd = fd;
    guard.createdFile = created;
    guard.armed = info.st_size > 0;
    uncleanLastRun = guard.armed;
    return kRunLockTaken;
  }
  errorNumber = EAGAIN;
  return kRunLockFailed;
}

bool ArmRunMarker(RunGuard& guard) {
  if (!RunLockHeld(guard) || guard.armed) return true;
  // The byte and the file's name must be on the disk before any change:
  // a machine that stops half way through one must come back armed.
  if (pwrite(guard.fd, "1", 1, 0) != 1 || fdatasync(guard.fd) != 0) return false;
  SyncFolderOf(guard.path);
  guard.armed = true;
  return true;
}

void EndRun(RunGuard& guard, bool removeFile) {
  if (!RunLockHeld(guard)) return;
  if (removeFile) unlink(guard.path.c_str());
  close(guard.fd);
  guard.fd = -1;
  guard.armed = false;
  guard.createdFile = false;
}

}  // namespace taplog
