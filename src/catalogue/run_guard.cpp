#include "catalogue/run_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace taplog {

namespace {

constexpr char kMarker = '1';
constexpr long kMaxRunFileBytes = 64 * 1024;  // more is no file of ours: read as armed

// Opens the file, creating it when missing; createdFile tells which.
int OpenOrCreate(const std::string& path, bool& createdFile) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  createdFile = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  return fd;
}

// True when fd is still the file that path names: a program that removed the
// file while holding the lock (an older one removed it at every clean close)
// leaves a lock on the old file worthless, and the file must be opened anew.
bool StillNamed(int fd, const std::string& path) {
  struct stat byFd {}, byName {};
  if (fstat(fd, &byFd) != 0 || stat(path.c_str(), &byName) != 0) return false;
  return byFd.st_dev == byName.st_dev && byFd.st_ino == byName.st_ino;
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

bool After(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

}  // namespace

RunGuard::~RunGuard() { EndRun(*this); }

bool RunLockHeld(const RunGuard& guard) { return guard.fd >= 0; }

RunLockResult TakeRunLock(RunGuard& guard, const std::string& path, int& errorNumber) {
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
    guard.path = path;
    guard.fd = fd;
    guard.createdFile = created;
    guard.written = false;
    guard.found = ReadAll(fd);
    guard.armed = guard.found == std::string(1, kMarker);
    return kRunLockTaken;
  }
  errorNumber = EAGAIN;
  return kRunLockFailed;
}

bool ArmRunMarker(RunGuard& guard) {
  if (!RunLockHeld(guard) || guard.armed) return true;
  // The marker must be on the disk before any change: a machine that stops
  // half way through one must come back armed, not with the record of the
  // last clean close.
  guard.written = true;
  if (!Replace(guard.fd, std::string(1, kMarker)) || fdatasync(guard.fd) != 0) return false;
  guard.armed = true;
  return true;
}

bool WriteCloseRecord(RunGuard& guard, const std::string& record) {
  if (!RunLockHeld(guard)) return false;
  guard.written = true;
  if (!Replace(guard.fd, record)) return false;
  guard.armed = false;
  return true;
}

bool WaitPastFileTime(RunGuard& guard, const timespec& latest) {
  if (!RunLockHeld(guard)) return false;
  long pauseNs = 1000000;  // 1 ms, growing to 100 ms
  long waitedNs = 0;
  for (;;) {
    struct stat info {};
    if (futimens(guard.fd, nullptr) != 0 || fstat(guard.fd, &info) != 0) return false;
    if (After(info.st_mtim, latest)) return true;
    if (waitedNs > 3000000000L) return false;
    const timespec pause{0, pauseNs};
    nanosleep(&pause, nullptr);
    waitedNs += pauseNs;
    if (pauseNs < 100000000L) pauseNs *= 2;
  }
}

void EndRun(RunGuard& guard) {
  if (!RunLockHeld(guard)) return;
  if (guard.createdFile && !guard.written) unlink(guard.path.c_str());
  close(guard.fd);
  guard.fd = -1;
  guard.armed = false;
  guard.createdFile = false;
  guard.written = false;
}

}  // namespace taplog
