// The run file of one catalogue: the lock that keeps a second program off a
// catalogue in use, and the file "<base>.RUN", which tells the next start how
// the last run ended.
//
//   - The lock (file_lock.h) is held on the table file itself, so
//     deleting the run file, taken for a stale lock, lets no second program
//     in. LockTableFile takes it; a table that is not there yet is locked
//     when it is made: the new table is locked before it is renamed into
//     place (LockNewTable, then TakeOverTableLock once the rename is done),
//     as is the new table a re-index renames over the old one, so the lock
//     never lapses. The run file is locked the same way, which keeps two
//     programs apart before there is a table at all.
//   - TakeRunLock opens (creating when missing) the run file and locks it.
//     The file is the program's own: a symbolic link under its name, or a
//     file with other names as well (a hard link), is removed and a file of
//     its own made in its place, never written through. A second program
//     finds a lock taken and gets kInUse, with the holder's name,
//     without having changed anything. The holder reads what the file holds:
//       empty            nothing is known of the last close (a new file, or
//                        a run that died before it changed anything)
//       the marker "1"   a run died with the catalogue changing: its
//                        indexes may not agree with the table
//       anything else    what the last clean close wrote (WriteCleanCloseNote);
//                        the catalogue layer reads it
//   - ArmRunMarker replaces the content with the marker before the
//     catalogue is first changed, and syncs it, so that a machine stopping
//     in the middle of a change comes back armed. The folder entry needs no
//     sync: a run file that is lost altogether tells of no clean close, and
//     the next start rebuilds just the same.
//   - WriteCleanCloseNote replaces the content at a clean close. It is not
//     synced: what a machine that stops leaves instead (the marker, nothing,
//     or a note cut short) is no valid note, and asks for a rebuild.
//   - The file stays between runs. Only one this start created and left
//     empty is removed at the end.
#pragma once

#include <ctime>
#include <string>

namespace taplog {

enum class RunLockResult { kTaken, kInUse, kFailed };

struct RunFile {
  RunFile() = default;
  ~RunFile();  // EndRun: the lock goes, the file stays (unless new and empty)
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;

  std::string path;
  std::string program = "taplog";  // the name the lock gives a refused program
  int fd = -1;               // the run file, open and locked while >= 0
  int tableFd = -1;          // the table file, open and locked while >= 0
  bool createdFile = false;  // this start created the file
  bool armed = false;        // the file holds the marker
  bool written = false;      // this run wrote the file
  std::string found;         // what the file held when the lock was taken
  std::string holder;        // after kInUse: who holds it ("" when unknown)
};

// True while the run file is locked.
bool RunLockHeld(const RunFile& runFile);

// Takes the lock on the run file at path and reads the file into
// runFile.found. On kFailed, errorNumber is the errno.
RunLockResult TakeRunLock(RunFile& runFile, const std::string& path, int& errorNumber);

// Takes the lock on the table file tableName (a link to it is followed: the
// lock is on the file). Nothing to lock is no failure: no file under the name
// (it is locked when it is made), something that is no plain file, or a
// file this program may not write (opening the catalogue then fails and says
// so). On kFailed, errorNumber is the errno.
RunLockResult LockTableFile(RunFile& runFile, const std::string& tableName, int& errorNumber);

// Locks the new table at newName, made by this run and about to be renamed
// over the table: gives the descriptor that holds the lock, or -1 (errno
// set). After the rename, TakeOverTableLock makes it the run file's and lets
// the lock on the old table go; when the rename fails, close it.
int LockNewTable(RunFile& runFile, const std::string& newName);
void TakeOverTableLock(RunFile& runFile, int lockedFd);

// Marks the run as one that changes the catalogue. Does nothing when the
// run file is already armed or holds no lock. False (errno set) when the
// marker could not be written or synced.
bool ArmRunMarker(RunFile& runFile);

// Replaces the content with note (the note of a clean close). False (errno
// set) when it could not be written.
bool WriteCleanCloseNote(RunFile& runFile, const std::string& note);

// Waits until the file system's clock, read as the time stamp it gives the
// run file when touched, is past latest, so that any later write to a file
// of the same folder gets a time stamp after latest. Gives false when that
// has not happened within a few seconds (file systems keep times to 2 s at
// worst) or the file cannot be touched.
bool WaitPastFileTime(RunFile& runFile, const timespec& latest);

// Ends the run: the locks are released; a run file this start created and
// never wrote is removed first (it holds nothing worth keeping).
void EndRun(RunFile& runFile);

}  // namespace taplog
