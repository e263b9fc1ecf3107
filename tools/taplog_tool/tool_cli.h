// taplog-tool's command line: taplog-tool [--base NAME] COMMAND [options],
// with --help for the program and for each command. Results go to out,
// messages to err. Exit status (exit_status.h) 0 on success, 1 when check
// finds faults (or tapes finds no such tape), 2 on bad usage or a file that
// cannot be read or written (a catalogue in use by another program included).
#pragma once

#include <cstdio>

#include "calendar.h"

namespace taplog::tool {

struct ToolEnvironment {
  std::FILE* in = stdin;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  CalendarDate today;  // for the days a loan is out
};

int RunTaplogTool(int argc, const char* const* argv, const ToolEnvironment& environment);

}  // namespace taplog::tool
