/*
 * Writes buffered output, turns the outcome into an exit status and removes an output file left
 * empty. Flush keeps the first failure and discards later text, so a command can go on writing and
 * leave the check to FinishOutput. RemoveEmptyOutputFile goes from the descriptor to a path
 * through /proc and unlinks it only after the checks on the file, its name and its other holders
 * have passed.
 */
#include "output_stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "exit_status.h"

namespace taplog::tool {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when a descriptor of process pid other than skip refers to file, or
// when its descriptors cannot be read (then nobody can say it does not).
bool HeldElsewhere(pid_t pid, int skip, const struct stat& file) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return true;
  bool held = false;
  while (const dirent* entry = readdir(entries)) {
    if (entry->d_name[0] == '.') continue;
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || fd == skip) continue;
    struct stat target {};
    if (stat((folder + "/" + entry->d_name).c_str(), &target) == 0 && SameFile(target, file)) {
      held = true;
      break;
    }
  }
  closedir(entries);
  return held;
}

}  // namespace

bool OutputStream::Flush() {
  if (!failed_ && !text_.empty()) {
    // Cleared so that a short write that sets no errno is not reported with the reason of an
    // earlier call.
    errno = 0;
    if (std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size()) {
      failed_ = true;
      error_ = errno;
    }
  }
  // Emptied after a failure too, or the buffer would keep growing while the command writes on.
  text_.clear();
  if (!failed_ && std::fflush(file_) != 0) {
    failed_ = true;
    error_ = errno;
  }
  return !failed_;
}

int FinishOutput(OutputStream& output, const std::string& what, std::FILE* err) {
  if (output.Flush() || output.Error() == EPIPE) return kExitSuccess;
  std::fprintf(err, "taplog-tool: cannot write the %s: %s\n", what.c_str(),
               std::strerror(output.Error()));
  return kExitFailed;
}

void RemoveEmptyOutputFile(std::FILE* out) {
  const int fd = fileno(out);
  struct stat file {};
  if (fd < 0 || fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_size != 0 ||
      file.st_nlink != 1)
    return;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_APPEND) != 0) return;
  char path[4096];
  const ssize_t length =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  if (length <= 0 || path[0] != '/') return;
  path[length] = '\0';
  struct stat named {};
  // The path from /proc may be out of date if the file was renamed or deleted, so it must still
  // name the same device and inode. lstat keeps a symbolic link from being followed.
  if (lstat(path, &named) != 0 || !S_ISREG(named.st_mode) || !SameFile(named, file)) return;
  // This process's own fd is left out of the search; -1 matches no descriptor, so any the parent
  // holds on the file counts.
  if (HeldElsewhere(getpid(), fd, file) || HeldElsewhere(getppid(), -1, file)) return;
  unlink(path);
}

}  // namespace taplog::tool
