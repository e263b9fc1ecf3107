// Runs a shell command for a test and gives its exit status (-1 when it did
// not end by itself) with its standard output and error together in output.
#pragma once

#include <string>
#include <utility>

namespace taplog::testing {

int RunCommand(const std::string& command, std::string& output);
// The same, the status and the output together.
std::pair<int, std::string> RunCommand(const std::string& command);

// True when the program is on the PATH.
bool CommandExists(const std::string& program);

}  // namespace taplog::testing
