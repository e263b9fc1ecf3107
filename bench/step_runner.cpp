/*
 * Runs a benchmark step as a child process and collects its figures and peak memory. RunStep
 * starts the child with its standard output on a pipe, reads until the pipe closes, then waits for
 * it and parses the text; in the child, StepArguments recovers the arguments and Emit prints the
 * lines.
 */
#include "step_runner.h"

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace taplog::bench {

namespace {

[[noreturn]] void StepFailed(const char* program, const std::vector<std::string>& args,
                             const char* what) {
  std::string step;
  for (const std::string& arg : args) step += " " + arg;
  std::fprintf(stderr, "%s: step%s %s\n", program, step.c_str(), what);
  std::exit(2);
}

// The "name value" lines of a step's output.
Results ParseResults(const std::string& text) {
  Results results;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) {
      // A repeated name overwrites the earlier value, so the last line counts. Lines without a
      // blank are ignored.
      results[line.substr(0, blank)] = std::atof(line.c_str() + blank + 1);
    }
    at = end + 1;
  }
  return results;
}

}  // namespace

void Emit(const char* name, double value) { std::printf("%s %.9g\n", name, value); }

StepRun RunStep(const char* program, const std::string& folder,
                const std::vector<std::string>& args) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::vector<const char*> argv{program, "--step"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) StepFailed(program, args, "has no pipe");
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (chdir(folder.c_str()) != 0) _exit(3);
    // /proc/self/exe still finds the program after the chdir, where a relative path in program
    // might not.
    execv("/proc/self/exe", const_cast<char* const*>(argv.data()));
    _exit(3);
  }
  // While the driver held this end open, the read loop would never see the end of the output.
  close(out[1]);
  if (pid < 0) StepFailed(program, args, "could not start");
  std::string text;
  char chunk[4096];
  ssize_t got;
  while ((got = read(out[0], chunk, sizeof chunk)) > 0) text.append(chunk, size_t(got));
  close(out[0]);
  int waitStatus = 0;
  struct rusage usage {};
  wait4(pid, &waitStatus, 0, &usage);
  if (!WIFEXITED(waitStatus) || WEXITSTATUS(waitStatus) != 0) StepFailed(program, args, "failed");
  StepRun run;
  run.results = ParseResults(text);
  // Linux gives ru_maxrss in kilobytes, so 204,800 becomes 200.
  run.peakMegabytes = usage.ru_maxrss / 1024.0;
  return run;
}

std::vector<std::string> StepArguments(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--step") != 0) return {};
  return std::vector<std::string>(argv + 2, argv + argc);
}

}  // namespace taplog::bench
