/*
 * Takes and queries one-byte fcntl locks on a catalogue file. LockOpenFile locks the program's
 * holder byte, then tries the exclusive byte without waiting. LockHolderOf probes the holder bytes
 * in table order and names the first one locked through another open.
 */
#include "catalogue/file_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace taplog {

namespace {

constexpr off_t kExclusiveByte = off_t(1) << 32;
constexpr int kHolderCount = sizeof kHolderNames / sizeof kHolderNames[0];

// Holder 1, for example, gets byte 2^32 + 2.
off_t HolderByte(int holder) { return kExclusiveByte + 1 + holder; }

int HolderIndex(const std::string& program) {
  for (int i = 0; i < kHolderCount; ++i)
    if (program == kHolderNames[i]) return i;
  return -1;
}

int SetLock(int fd, short type, off_t at) {
  // The braces also zero l_pid, which must be 0 for open-file-description locks or fcntl refuses
  // the call.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = at;
  lock.l_len = 1;
  int result;
  do result = fcntl(fd, F_OFD_SETLK, &lock); while (result != 0 && errno == EINTR);
  return result;
}

// True when another open holds a lock on exactly the byte at: a lock over
// more (another program's lock of the whole file) names no holder.
bool HolderLockAt(int fd, off_t at) {
  struct flock probe {};
  // Probes as a writer, because a read probe would not conflict with the shared locks holders
  // keep.
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = at;
  probe.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK &&
         probe.l_start == at && probe.l_len == 1;
}

}  // namespace

FileLockResult LockOpenFile(int fd, const std::string& program) {
  const int holder = HolderIndex(program);
  if (holder >= 0 && SetLock(fd, F_RDLCK, HolderByte(holder)) != 0) return FileLockResult::kFailed;
  if (SetLock(fd, F_WRLCK, kExclusiveByte) == 0) return FileLockResult::kLocked;
  // Saved because the unlock below can overwrite errno, which both the result and the caller
  // depend on.
  const int error = errno;
  if (holder >= 0) SetLock(fd, F_UNLCK, HolderByte(holder));
  errno = error;
  return error == EAGAIN || error == EACCES ? FileLockResult::kInUse : FileLockResult::kFailed;
}

std::string LockHolderOf(int fd) {
  for (int i = 0; i < kHolderCount; ++i)
    if (HolderLockAt(fd, HolderByte(i))) return kHolderNames[i];
  return "";
}

}  // namespace taplog
