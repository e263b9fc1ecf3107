// The program entry: runs the start-up and the main loop on the given console
// until Quit, a declined first-run dialog or a fatal screen ends it, and gives
// back the exit code. The console may end it too (ProgramEnd from a look at
// the keyboard: the request for a larger window left, a signal); an open
// catalogue is then closed as Quit closes it. The catalogue lives in the
// current directory.
#pragma once

namespace taplog {

struct Console;

int RunTaplog(Console& con);

}  // namespace taplog
