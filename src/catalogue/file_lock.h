// The locks that keep a second program off a catalogue file, and tell a
// refused program which one holds it.
//
// They are open-file-description locks (F_OFD_SETLK): owned by one open of
// the file, not by its name or by the process. Deleting or renaming the name
// releases nothing (the lock goes with the file, so a file locked before it
// is renamed into place is locked under its new name); closing some other
// descriptor of the same file releases nothing either; and two opens in one
// process keep each other off as two programs do. They go when the open that
// took them is closed, or the process ends however it ends.
//
// They lie on bytes past anything a table can hold (from 2^32 on), so the
// record locks other dBASE programs take in the first 2^31 bytes never meet
// them, while a program that locks the whole file counts as a holder:
//   2^32          exclusive: the lock that keeps every other program off
//   2^32 + 1 + i  shared, held beside it by a holder that is program i of
//                 kHolderNames, so that a refused program can name it. Taken
//                 first and dropped again when the exclusive one is refused.
// Nothing about the holder is written anywhere, so nothing can be deleted.
#pragma once

#include <string>

namespace taplog {

// The programs a refusal can name.
constexpr const char* kHolderNames[] = {"taplog", "taplog-tool"};

enum class FileLockResult { kLocked, kInUse, kFailed };

// Takes the lock on fd (open for reading and writing) for program (one of
// kHolderNames, or any other name, which no refusal can then give).
// kFailed leaves errno set.
FileLockResult LockOpenFile(int fd, const std::string& program);

// The program that holds the lock on fd's file, "" when it cannot be told.
std::string LockHolderOf(int fd);

}  // namespace taplog
