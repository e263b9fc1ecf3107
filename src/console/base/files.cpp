/*
 * Wraps Linux file calls so that callers see DOS-style error numbers instead of errno. An
 * operation given a FileState clears its errorNumber first and sets it on failure, so the result
 * must be read before the next operation on the same FileState. Names pass a common check, and
 * opened files are given handles of 5 or more, which CloseFile relies on. Whole files are replaced
 * through a temporary beside the target that is renamed over it, and leftovers of interrupted
 * replacements can be swept away by name.
 */
#include "console/base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

namespace taplog {
namespace {

constexpr size_t kLongestName = 64;
constexpr int kFirstOwnHandle = 5;  // 0-4 are the standard handles

// Starts an operation: clears the error number and checks the name.
bool StartWithName(FileState& fs, const std::string& name) {
  // Cleared before the name check, so an earlier failure can't be taken for this operation's
  // result.
  fs.errorNumber = 0;
  // A name of 64 bytes passes and one of 65 does not. A zero byte is refused because the system
  // calls would stop reading the name there.
  if (name.empty() || name.size() > kLongestName || name.find('\0') != std::string::npos) {
    fs.errorNumber = kErrorBadFilename;
    return false;
  }
  return true;
}

void Fail(FileState& fs, int errnoValue) { fs.errorNumber = FileErrorNumberFor(errnoValue); }

// Moves a fresh descriptor above the standard handles.
int AboveStandardHandles(int fd) {
  // A failed open passes straight through with its errno intact, so callers need only one test
  // after this call.
  if (fd < 0 || fd >= kFirstOwnHandle) return fd;
  // Takes the lowest free descriptor from 5 up: a file opened as 3 may come back as 5. The close
  // below could change errno, so the value from fcntl is kept for the caller.
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstOwnHandle);
  const int saved = errno;
  close(fd);
  errno = saved;
  return moved;
}

// The handle is -1 unless the open succeeds in full.
void OpenExisting(FileState& fs, const std::string& name, int flags, int& handle) {
  handle = -1;
  if (!StartWithName(fs, name)) return;
  int fd;
  do fd = open(name.c_str(), flags | O_CLOEXEC); while (fd < 0 && errno == EINTR);
  fd = AboveStandardHandles(fd);
  if (fd < 0) return Fail(fs, errno);
  struct stat st;
  // Linux lets a folder be opened for reading, so it is turned away here, with the same error 75
  // that opening it for writing gives.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return Fail(fs, EISDIR);
  }
  handle = fd;
}

// Reads up to size bytes, continuing after short reads; -1 on an error.
ssize_t ReadUpTo(int fd, char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return ssize_t(done);
}

// Writes all of data; gives the bytes written (fewer on an error, with errno).
size_t WriteAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const long n = WriteWithoutSignal(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno, so one is supplied; stopping here also keeps the
      // loop from running forever.
      if (n == 0) errno = ENOSPC;
      break;
    }
    done += size_t(n);
  }
  return done;
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

bool IsFileNotDirectory(int dirFd, const char* name) {
  struct stat st;
  // Links are followed: a link to a file counts, while one to a folder or to nothing does not. The
  // name is looked up relative to the open folder, not the current one.
  return fstatat(dirFd, name, &st, 0) == 0 && !S_ISDIR(st.st_mode);
}

int MatchInFolder(FileState& fs, const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  const std::string pattern = slash == std::string::npos ? name : name.substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    // A missing folder simply means that nothing matches, so it is not reported as an error.
    if (errno != ENOENT) Fail(fs, errno);
    return 0;
  }
  int found = 0;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // With no flags set, case matters and "*" also matches names that begin with a dot.
    if (fnmatch(pattern.c_str(), entry->d_name, 0) == 0 &&
        IsFileNotDirectory(dirfd(dir), entry->d_name)) {
      found = -1;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

// The numbers are the ones FileErrorText puts into words: ENOSPC becomes 61, "Disk is full". An
// errno without a case here becomes kErrorUndefined, which WriteText relies on.
int FileErrorNumberFor(int errnoValue) {
  switch (errnoValue) {
    case 0: return 0;
    case ENOENT: return 53;
    case ENOTDIR: return 76;
    case EMFILE: case ENFILE: return 78;
    case EACCES: case EPERM: case EISDIR: return 75;
    case EBADF: return 52;
    case EXDEV: return 74;
    case EEXIST: return 58;
    case ENOSPC: case EDQUOT: case EFBIG: return 61;
    case EROFS: return 70;
    case EIO: return 57;
    case ENXIO: case ENODEV: return 68;
    case ENOMEM: return 7;
    case ENAMETOOLONG: return kErrorBadFilename;
    default: return kErrorUndefined;
  }
}

long WriteWithoutSignal(int fd, const char* data, size_t size) {
  // Block SIGPIPE for the call and swallow one raised by it, so a pipe
  // without a reader reports EPIPE instead of ending the program.
  sigset_t pipeOnly, previous, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  sigpending(&pending);
  // A SIGPIPE that was waiting before the write belongs to someone else, so it is noted here and
  // left in place below.
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t n = write(fd, data, size);
  const int saved = errno;
  if (n < 0 && saved == EPIPE && !alreadyPending) {
    const timespec noWait{0, 0};
    // The zero timeout takes the signal if it is there and never waits for one.
    sigtimedwait(&pipeOnly, nullptr, &noWait);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // The signal calls above may change errno, and WriteAll reads it to tell an interrupted write
  // from a failed one.
  errno = saved;
  return long(n);
}

// Gives -1 for yes and 0 for no. A 0 with an error number set means the name could not be checked;
// a missing file or a folder gives 0 with no error.
int FileExists(FileState& fs, const std::string& name) {
  if (!StartWithName(fs, name)) return 0;
  if (HasWildcard(name)) return MatchInFolder(fs, name);
  struct stat st;
  if (stat(name.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : -1;
  if (errno != ENOENT) Fail(fs, errno);
  return 0;
}

// Gives "" for a plain file and also for a name that is empty, missing or can't be looked up, so
// "" does not prove that a file is there. Links are followed.
std::string NonFileAt(const std::string& name) {
  struct stat st;
  if (name.empty() || stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a plain file";
}

// An existing file is emptied in place and keeps its permissions; a new one gets 0666 less the
// umask.
void CreateEmptyFile(FileState& fs, const std::string& name) {
  if (!StartWithName(fs, name)) return;
  int fd;
  do fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return Fail(fs, errno);
  if (close(fd) != 0 && errno != EINTR) Fail(fs, errno);
}

// Removes the old name and makes a new file, rather than emptying the old one, so a program that
// still has the old file open keeps its contents.
void CreateFreshFile(FileState& fs, const std::string& name, int& handle) {
  handle = -1;
  if (!StartWithName(fs, name)) return;
  if (unlink(name.c_str()) != 0 && errno != ENOENT) return Fail(fs, errno);
  int fd;
  // O_EXCL makes the open fail with error 58 if something takes the name again after the unlink.
  do fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  fd = AboveStandardHandles(fd);
  if (fd < 0) return Fail(fs, errno);
  handle = fd;
}

std::string FileBehindName(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(name, error))) return name;
  // A link that leads nowhere or in a circle has no canonical path, and the name is then returned
  // as given.
  const fs::path target = fs::canonical(name, error);
  if (error) return name;
  // From the current folder when that is shorter, as names go to the file
  // helpers too.
  const fs::path relative = fs::relative(target, error);
  // The shorter form matters because StartWithName limits names to 64 bytes. From /home/u, the
  // target /home/u/data/x becomes data/x.
  if (!error && !relative.empty() && relative.native().size() < target.native().size())
    return relative.string();
  return target.string();
}

bool FolderTakesNewFiles(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
  // Making a file needs both write and search permission on the folder, tested for the effective
  // user.
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return true;
  // Only a refusal counts as no. A folder that is missing, for example, still gives true, leaving
  // the later create call to report the error.
  return errno != EACCES && errno != EPERM && errno != EROFS;
}

void OpenFile(FileState& fs, const std::string& name, int& handle) {
  OpenExisting(fs, name, O_RDWR, handle);
}

void OpenFileForReading(FileState& fs, const std::string& name, int& handle) {
  OpenExisting(fs, name, O_RDONLY, handle);
}

void CloseFile(FileState& fs, int handle) {
  fs.errorNumber = 0;
  // Also catches the -1 left by a failed open, and keeps the standard handles from being closed.
  if (handle < kFirstOwnHandle) {
    fs.errorNumber = kErrorBadFileNumber;
    return;
  }
  // On Linux the descriptor is released even when close reports EINTR.
  if (close(handle) != 0 && errno != EINTR) Fail(fs, errno);
}

// The buffer's length on entry is the number of bytes wanted, and it does not change. With 10
// wanted and 4 left in the file, the first 4 are replaced, the other 6 keep their old content and
// kErrorInputPastEnd is set. On a read error the buffer is untouched.
void ReadBlock(FileState& fs, int handle, std::string& buffer) {
  fs.errorNumber = 0;
  if (buffer.empty()) {
    fs.errorNumber = kErrorBufferTooSmall;
    return;
  }
  std::vector<char> bytes(buffer.size());
  const ssize_t n = ReadUpTo(handle, bytes.data(), bytes.size());
  if (n < 0) return Fail(fs, errno);
  buffer.replace(0, size_t(n), bytes.data(), size_t(n));
  if (size_t(n) < buffer.size()) fs.errorNumber = kErrorInputPastEnd;
}

// Reads up to bufferLength bytes, cuts them at the first CR and moves the file position back to
// the start of the next line. An LF alone does not end a line. An empty line gives "" with no
// error, while the end of the file gives "" with kErrorInputPastEnd.
std::string ReadLine(FileState& fs, int handle, size_t bufferLength) {
  fs.errorNumber = 0;
  if (bufferLength == 0) {
    fs.errorNumber = kErrorBufferTooSmall;
    return "";
  }
  const off_t start = lseek(handle, 0, SEEK_CUR);
  std::string bytes(bufferLength, '\0');
  const ssize_t n = ReadUpTo(handle, bytes.data(), bufferLength);
  if (n < 0) {
    Fail(fs, errno);
    return "";
  }
  if (n == 0) {
    fs.errorNumber = kErrorInputPastEnd;
    return "";
  }
  bytes.resize(size_t(n));
  std::string line;
  const size_t cr = bytes.find('\r');
  if (cr != std::string::npos) {
    line = bytes.substr(0, cr);
    // The byte after the CR is taken as its LF whatever it is.
    if (start < 0 || lseek(handle, start + off_t(cr) + 2, SEEK_SET) < 0) Fail(fs, errno);
  } else {
    line = bytes;
    // A full buffer without a CR means the line may go on: the piece is returned and the next call
    // continues after it. Fewer bytes mean the last line of the file, which needs no CR.
    if (size_t(n) == bufferLength) fs.errorNumber = kErrorBufferTooSmall;
  }
  // Drops one Ctrl-Z, the DOS end-of-file mark, from the end of the line.
  if (!line.empty() && line.back() == '\x1a') line.pop_back();
  return line;
}

void WriteText(FileState& fs, int handle, const std::string& text) {
  fs.errorNumber = 0;
  if (text.empty()) {
    fs.errorNumber = kErrorBufferTooSmall;
    return;
  }
  if (WriteAll(handle, text.data(), text.size()) < text.size()) {
    const int number = FileErrorNumberFor(errno);
    // A failure that has no number of its own is reported as a full disk.
    fs.errorNumber = number == kErrorUndefined ? kErrorDiskFull : number;
  }
}

void SeekFile(FileState& fs, int handle, int64_t position) {
  fs.errorNumber = 0;
  if (handle == 0) {
    fs.errorNumber = kErrorBadFileNumber;
    return;
  }
  if (lseek(handle, off_t(position), SEEK_SET) < 0) Fail(fs, errno);
}

// Gives -1 on failure, and leaves the file position where it was.
int64_t FileSize(FileState& fs, int handle) {
  fs.errorNumber = 0;
  struct stat st;
  if (fstat(handle, &st) != 0) {
    Fail(fs, errno);
    return -1;
  }
  return int64_t(st.st_size);
}

namespace {

std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  // The slash is kept, so the folder of "/x" is "/" and not an empty name.
  return slash == std::string::npos ? "." : name.substr(0, slash + 1);
}

std::string LastPart(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// True for the six characters mkstemp puts in place of "XXXXXX".
bool IsTemporaryTail(const std::string& tail) {
  if (tail.size() != 6) return false;
  for (char c : tail)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

void RemoveLeftoversBeside(const std::string& name) {
  const std::string folder = FolderOf(name);
  const std::string prefix = LastPart(name) + kReplacementSuffix;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> leftovers;
  while (const dirent* entry = readdir(dir)) {
    const std::string entryName = entry->d_name;
    // An entry shorter than the prefix compares unequal, so the substr after it is never reached
    // with a position past the end.
    if (entryName.compare(0, prefix.size(), prefix) != 0 ||
        !IsTemporaryTail(entryName.substr(prefix.size())))
      continue;
    struct stat st;
    // Links are not followed, so a link is judged, and later removed, as itself and not as the
    // file it leads to.
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
      leftovers.push_back(entryName);
  }
  // Names are collected first because removing entries while readdir is still going may affect
  // what it returns. A failed removal is ignored.
  for (const std::string& leftover : leftovers) unlinkat(dirfd(dir), leftover.c_str(), 0);
  closedir(dir);
}

}  // namespace

// Gives 0 or an errno value, not a DOS-style number; ReplaceFileContents does that conversion.
// Until the rename, the old content stays whole under its name, and a failure before that point
// removes the temporary.
int ReplaceWholeFile(const std::string& name, const std::string& bytes) {
  // A link stays a link: the file it leads to gets the new content.
  const std::string target = FileBehindName(name);
  mode_t mode;
  struct stat old;
  if (stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once. With a mask of 022 a
    // new file gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // The temporary sits in the target's own folder because rename can't move a file to another file
  // system.
  std::string temporary = target + kReplacementSuffix + "XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // O_EXCL: a link is never followed
  if (fd < 0) return errno;
  // mkostemp creates the file as 0600, so the mode is set explicitly. The fsync has to come before
  // the rename, or a crash could leave the name leading to incomplete data.
  bool written = fchmod(fd, mode) == 0 &&
                 WriteAll(fd, bytes.data(), bytes.size()) == bytes.size() && fsync(fd) == 0;
  int failure = errno;
  // Some write errors only show up on close. An earlier failure keeps its own errno, saved above.
  if (close(fd) != 0 && written) {
    written = false;
    failure = errno;
  }
  if (written && rename(temporary.c_str(), target.c_str()) != 0) {
    written = false;
    failure = errno;
  }
  if (!written) {
    unlink(temporary.c_str());
    // A failure must not come back as 0, which means success to the caller.
    return failure == 0 ? EIO : failure;
  }
  // Syncing the folder makes the rename itself last through a crash. The new content is already in
  // place, so a failure here does not change the result.
  const int dirFd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);  // best effort: some file systems refuse it on folders
    close(dirFd);
  }
  return 0;
}

void ReplaceFileContents(FileState& fs, const std::string& name, const std::string& bytes) {
  if (!StartWithName(fs, name)) return;
  if (const int failure = ReplaceWholeFile(name, bytes)) Fail(fs, failure);
}

// ReplaceWholeFile puts its temporary beside the file a link leads to, so that folder is swept as
// well. Don't call this while a replacement of the same file is under way, as its temporary has
// the same form of name and would be removed.
void RemoveReplacementLeftovers(const std::string& name) {
  RemoveLeftoversBeside(name);
  const std::string target = FileBehindName(name);
  if (target != name) RemoveLeftoversBeside(target);
}

// Gives -1 for an error and 0 for none, the same yes and no values as FileExists.
int FileError(const FileState& fs) { return fs.errorNumber != 0 ? -1 : 0; }

int FileErrorCode(const FileState& fs) { return fs.errorNumber; }

std::string FileErrorText(int number) {
  switch (number) {
    case 7: return "Out of memory";
    case 14: return "Out of string space";
    case 25: return "Device fault";
    case 27: return "Out of paper";
    case 52: return "Bad file number";
    case 53: return "File not found";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 61: return "Disk is full";
    case 62: return "Input past end";
    case 64: return "Bad filename";
    case 67: return "Directory is full";
    case 68: return "Device unavailable";
    case 70: return "Write protect violation";
    case 71: return "Drive not ready";
    case 72: return "Disk media error";
    case 73: return "Network not installed";
    case 74: return "Rename across disks";
    case 75: return "Access denied";
    case 76: return "Path not found";
    case 77: return "Invalid drive spec";
    case 78: return "Too many handles";
    case 79: return "Bad FAT image";
    case 80: return "Invalid time data";
    case 81: return "Invalid date data";
    case 82: return "Invalid parameter";
    case 83: return "Buffer too small";
    case 84: return "Current directory renamed";
    case 85: return "Locking conflict";
    case 86: return "Sharing conflict";
    case 87: return "Read-only conflict";
    case 100: return "Insufficient number of elements";
    default: return "Undefined error";
  }
}

}  // namespace taplog
