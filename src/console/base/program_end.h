// Ending the program from deep inside an operation (Quit, a declined
// first-run dialog, the end of the console's input as the program entry
// hears of it): EndProgram throws ProgramEnd, which the program entry
// catches, so the catalogue files and the terminal are put back in order by
// the normal unwinding and a test driver regains control.
#pragma once

namespace taplog {

struct ProgramEnd {
  int exitCode = 0;
};

[[noreturn]] inline void EndProgram(int exitCode = 0) { throw ProgramEnd{exitCode}; }

}  // namespace taplog
