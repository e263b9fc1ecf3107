/*
 * Turns POSIX file calls into engine statuses, with StatusFromErrno translating the failures. The
 * two open functions share OpenWithFlags and hand out a descriptor only after fstat shows a
 * regular file; on failure fd stays -1. Reads and writes carry their own offset, so no file
 * position is shared between calls. A new file lasts through a crash only when both its data and
 * its folder have been synced.
 */
#include "catalogue/engine/engine_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "catalogue/engine/table_engine.h"

namespace taplog {

int StatusFromErrno(int error, bool writing) {
  switch (error) {
    case 0: return kStatusOk;
    case ENOENT: return kStatusFileNotFound;
    case ENOTDIR: return kStatusPathNotFound;
    case EMFILE:
    case ENFILE: return kStatusTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return kStatusAccessDenied;
    case EROFS: return kStatusWriteProtected;
    case EEXIST: return kStatusFileExists;
    case ENAMETOOLONG:
    case EINVAL: return kStatusBadFileName;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kStatusDiskFull;
    // Any other error, such as EIO, depends on the direction: 29 when writing, 30 when reading.
    default: return writing ? kStatusWriteFault : kStatusReadFault;
  }
}

namespace {

int OpenWithFlags(const std::string& name, int flags, int& fd) {
  int result;
  do {
    result = ::open(name.c_str(), flags | O_CLOEXEC, 0644);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return StatusFromErrno(errno, (flags & O_CREAT) != 0);
  fd = result;
  return kStatusOk;
}

}  // namespace

int OpenFileForEngine(const std::string& name, bool create, int& fd) {
  fd = -1;
  if (name.empty() || name.find('\0') != std::string::npos) return kStatusBadFileName;
  int flags = O_RDWR;
  if (create) {
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) return StatusFromErrno(errno, true);
    // O_EXCL makes the open fail with EEXIST if the name is taken again after the unlink, so an
    // existing file is never opened here.
    flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  int opened = -1;
  int status = OpenWithFlags(name, flags, opened);
  if (status != kStatusOk) return status;
  struct stat st;
  // Asks about the descriptor, not the name, so the answer holds for the file really opened.
  if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(opened);
    return kStatusAccessDenied;
  }
  fd = opened;
  return kStatusOk;
}

int OpenOwnFileForEngine(const std::string& name, int& fd) {
  fd = -1;
  if (name.empty() || name.find('\0') != std::string::npos) return kStatusBadFileName;
  int opened = -1;
  // O_NOFOLLOW makes a symbolic link fail with ELOOP, which is told apart below by errno; nothing
  // may change errno in between.
  int status = OpenWithFlags(name, O_RDWR | O_NOFOLLOW | O_NONBLOCK, opened);
  if (status == kStatusOk) {
    struct stat st;
    if (::fstat(opened, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
      fd = opened;
      return kStatusOk;
    }
    ::close(opened);
  } else if (errno != ELOOP) {
    return status;
  }
  status = RemoveFileForEngine(name);
  return status == kStatusOk ? kStatusFileNotFound : status;
}

void CloseFileForEngine(int fd) {
  // Accepts the -1 that a failed open leaves in fd.
  if (fd >= 0) ::close(fd);
}

int FileSizeOf(int fd, uint64_t& size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return StatusFromErrno(errno, false);
  size = uint64_t(st.st_size);
  return kStatusOk;
}

int ReadAt(int fd, uint64_t offset, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    // pread may give less than asked: if 500 of 1024 bytes arrive at offset 512, the next turn
    // asks for 524 at 1012.
    ssize_t n = ::pread(fd, p, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return StatusFromErrno(errno, false);
    // Zero means the file ended before size bytes were read; without this the loop would never
    // finish.
    if (n == 0) return kStatusReadFault;
    p += n;
    offset += uint64_t(n);
    size -= size_t(n);
  }
  return kStatusOk;
}

int WriteAt(int fd, uint64_t offset, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(fd, p, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return StatusFromErrno(errno, true);
    if (n == 0) return kStatusWriteFault;
    p += n;
    offset += uint64_t(n);
    size -= size_t(n);
  }
  return kStatusOk;
}

int TruncateAt(int fd, uint64_t size) {
  int result;
  do {
    result = ::ftruncate(fd, off_t(size));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? kStatusOk : StatusFromErrno(errno, true);
}

int SyncData(int fd) {
  int result;
  do {
    result = ::fdatasync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? kStatusOk : StatusFromErrno(errno, true);
}

int RemoveFileForEngine(const std::string& name) {
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) return kStatusOk;
  return StatusFromErrno(errno, true);
}

int SyncFolderOf(const std::string& fileName) {
  size_t slash = fileName.rfind('/');
  // Keeps the slash, so "data/a.ndx" gives "data/" and "/a.ndx" gives "/" rather than an empty
  // name.
  std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return StatusFromErrno(errno, false);
  int result = ::fsync(fd);
  // Saved first, because close may overwrite errno.
  int error = errno;
  ::close(fd);
  return result == 0 ? kStatusOk : StatusFromErrno(error, true);
}

}  // namespace taplog
