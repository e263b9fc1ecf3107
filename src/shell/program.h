// The program entry: runs the start-up and the main loop on the given console
// until Quit, a declined first-run dialog or a failure of the catalogue
// (shown on its fatal screen) ends it, and gives back the exit code. The
// console's input may end too (the terminal gone, a terminating signal, the
// request for a larger window answered): the program ends at the key read
// that finds it, with the exit code the end asks for, and an open catalogue
// is then closed as Quit closes it. The catalogue lives in the current
// directory.
#pragma once

namespace taplog {

struct Console;

int RunTaplog(Console& con);

}  // namespace taplog
