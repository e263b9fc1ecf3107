// Ctrl+C (SIGINT), SIGTERM and SIGHUP while a command changes the catalogue:
// instead of ending the program at once, the signal is noted, so that the
// command can undo what it did and end with the signal's status (128 and
// its number: 130, 143, 129). Blocking reads are not restarted after the
// signal, so a command waiting for its input sees it at once.
//
// The handling holds while a StopSignals lives; the earlier one comes back
// after. One at a time (the note is the process's).
#pragma once

#include <signal.h>

namespace taplog::tool {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first stop signal that came, 0 for none.
  int Signal() const;
  bool Requested() const { return Signal() != 0; }
  int ExitStatus() const { return 128 + Signal(); }

 private:
  struct sigaction previous_[3];
};

}  // namespace taplog::tool
