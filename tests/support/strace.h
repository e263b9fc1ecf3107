// Running a program under strace from a test.
// A build with AddressSanitizer cannot check for leaks in a traced process
// (the check stops with an error at its end), so the traced program runs
// with that one check off and every other check on; a build without the
// sanitizers ignores the variable.
#pragma once

#include <cstdlib>

namespace taplog::testing {

// The start of a shell command that runs a program under strace.
inline constexpr const char* kStraceCommand = "env LSAN_OPTIONS=detect_leaks=0 strace";

inline bool StraceAvailable() { return std::system("strace -V >/dev/null 2>&1") == 0; }

}  // namespace taplog::testing
