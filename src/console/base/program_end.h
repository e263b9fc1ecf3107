// Ending the program from deep inside an operation (Quit, a declined
// first-run dialog, the fatal screens): EndProgram throws ProgramEnd, which
// the program entry catches, so the catalogue files and the terminal are put
// back in order by the normal unwinding and a test driver regains control.
#pragma once

namespace taplog {

struct ProgramEnd {
  int exitCode = 0;
};

[[noreturn]] inline void EndProgram(int exitCode = 0) { throw ProgramEnd{exitCode}; }

}  // namespace taplog
