// The exit statuses of taplog-tool, as its help and the README give them.
// Two answers share a number where a script needs only the one question
// answered: did the command get done.
#pragma once

namespace taplog::tool {

constexpr int kExitSuccess = 0;
// The command was done and its answer is no: check found faults in the
// catalogue files, tapes found no recording on the tape asked for.
constexpr int kExitFaultsFound = 1;
constexpr int kExitNoSuchTape = 1;
// The command line asks for what the tool does not do: an unknown command
// or option, a value it cannot take.
constexpr int kExitUsage = 2;
// The command could not be done: a file that cannot be read or written (a
// catalogue in use by another program, a full disk, an output closed early
// other than by its reader), or an input it refuses. Said on standard error.
constexpr int kExitFailed = 2;

}  // namespace taplog::tool
