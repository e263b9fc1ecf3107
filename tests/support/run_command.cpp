/*
 * Runs shell commands through popen, reading the pipe to its end before pclose collects the exit
 * status.
 */
#include "support/run_command.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace taplog::testing {

int RunCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  int rc = pclose(pipe);
  // A command the shell cannot find still counts as a normal exit, with status 127; a shell killed
  // by a signal gives -1.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string output;
  const int status = RunCommand(command, output);
  return {status, output};
}

bool CommandExists(const std::string& program) {
  std::string output;
  return RunCommand("command -v " + program, output) == 0;
}

}  // namespace taplog::testing
