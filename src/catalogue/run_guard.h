// The run guard of one catalogue: the file "<base>.RUN" is both the lock
// that keeps a second program off a catalogue in use and the marker that
// tells the next start whether the last run ended without closing cleanly.
//
//   - TakeRunLock opens (creating when missing) the file and takes an
//     exclusive, non-blocking flock on it, held until EndRun or the guard's
//     end. A second program finds the lock taken and gets kRunLockInUse
//     without having changed anything.
//   - ArmRunMarker writes one byte into the file before the catalogue is
//     first changed, and syncs it and its folder entry, so that a machine
//     stopping in the middle of a change comes back armed. A clean close (EndRun with removeFile) deletes the file
//     while still holding the lock. So a file that is found non-empty by the
//     holder of the lock was left by a run that died with the catalogue
//     open: its indexes may not agree with the table.
//   - An empty file means a run died before changing anything, or is the
//     file just created by this start.
#pragma once

#include <string>

namespace taplog {

enum RunLockResult { kRunLockTaken, kRunLockInUse, kRunLockFailed };

struct RunGuard {
  RunGuard() = default;
  ~RunGuard();  // releases the lock; the file stays when armed, as after a dead run
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

  std::string path;
  int fd = -1;               // open and locked while >= 0
  bool createdFile = false;  // this start created the file
  bool armed = false;        // the byte is written
};

bool RunLockHeld(const RunGuard& guard);

// Takes the lock on path. On kRunLockTaken, uncleanLastRun tells whether the
// file was found armed. On kRunLockFailed, errorNumber is the errno.
RunLockResult TakeRunLock(RunGuard& guard, const std::string& path, bool& uncleanLastRun,
                          int& errorNumber);

// Marks the run as one that may change the catalogue. Does nothing when the
// guard is already armed or holds no lock. False (errno set) when the byte
// could not be written.
bool ArmRunMarker(RunGuard& guard);

// Ends the run: with removeFile the file is deleted first (a clean close, or
// a start that ended before touching anything), then the lock is released.
void EndRun(RunGuard& guard, bool removeFile);

}  // namespace taplog
