// The run guard of one catalogue: the file "<base>.RUN" is the lock that
// keeps a second program off a catalogue in use, and it tells the next start
// how the last run ended.
//
//   - TakeRunLock opens (creating when missing) the file and takes an
//     exclusive, non-blocking flock on it, held until EndRun or the guard's
//     end. A second program finds the lock taken and gets kRunLockInUse
//     without having changed anything. The holder reads what the file holds:
//       empty            nothing is known of the last close (a new file, or
//                        a run that died before it changed anything)
//       the marker "1"   a run died with the catalogue changing: its
//                        indexes may not agree with the table
//       anything else    what the last clean close wrote (WriteCloseRecord);
//                        the catalogue layer reads it
//   - ArmRunMarker replaces the content with the marker before the
//     catalogue is first changed, and syncs it, so that a machine stopping
//     in the middle of a change comes back armed. The folder entry needs no
//     sync: a run file that is lost altogether tells of no clean close, and
//     the next start rebuilds just the same.
//   - WriteCloseRecord replaces the content at a clean close. It is not
//     synced: what a machine that stops leaves instead (the marker, nothing,
//     or a record cut short) is no valid record, and asks for a rebuild.
//   - The file stays between runs. Only one this start created and left
//     empty is removed at the end.
#pragma once

#include <ctime>
#include <string>

namespace taplog {

enum RunLockResult { kRunLockTaken, kRunLockInUse, kRunLockFailed };

struct RunGuard {
  RunGuard() = default;
  ~RunGuard();  // EndRun: the lock goes, the file stays (unless new and empty)
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

  std::string path;
  int fd = -1;               // open and locked while >= 0
  bool createdFile = false;  // this start created the file
  bool armed = false;        // the file holds the marker
  bool written = false;      // this run wrote the file
  std::string found;         // what the file held when the lock was taken
};

bool RunLockHeld(const RunGuard& guard);

// Takes the lock on path and reads the file into guard.found. On
// kRunLockFailed, errorNumber is the errno.
RunLockResult TakeRunLock(RunGuard& guard, const std::string& path, int& errorNumber);

// Marks the run as one that changes the catalogue. Does nothing when the
// guard is already armed or holds no lock. False (errno set) when the marker
// could not be written or synced.
bool ArmRunMarker(RunGuard& guard);

// Replaces the content with record (a clean close). False (errno set) when
// it could not be written.
bool WriteCloseRecord(RunGuard& guard, const std::string& record);

// Waits until the file system's clock, read as the time stamp it gives the
// run file when touched, is past latest, so that any later write to a file
// of the same folder gets a time stamp after latest. Gives false when that
// has not happened within a few seconds (file systems keep times to 2 s at
// worst) or the file cannot be touched.
bool WaitPastFileTime(RunGuard& guard, const timespec& latest);

// Ends the run: the lock is released; a file this start created and never
// wrote is removed first (it holds nothing worth keeping).
void EndRun(RunGuard& guard);

}  // namespace taplog
