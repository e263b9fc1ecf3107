// The program waiting for a key makes no system calls: taplog runs on a
// pseudo-terminal under strace, is brought to the main screen of the
// demonstration catalogue, and is left alone for a while; the trace must
// show no call begun in that time. Skipped where strace is missing.
#include <sys/wait.h>
#include <sys/time.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pty_program.h"
#include "support/strace.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

constexpr int kQuietMs = 500;  // how long the program is watched while it waits

double Now() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + now.tv_usec / 1e6;
}

// The pid of the one child of pid (0 when there is none yet).
int ChildOf(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                     "/children");
  int child = 0;
  return file >> child ? child : 0;
}

// The calls of a `strace -ttt` trace that began between from and to.
std::vector<std::string> CallsBetween(const std::string& trace, double from, double to) {
  std::istringstream in(trace);
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    double at = 0;
    if (std::istringstream(line) >> at && at > from && at < to) calls.push_back(line);
  }
  return calls;
}

TEST(Idle, WaitingForAKeyMakesNoSystemCalls) {
  if (!taplog::testing::StraceAvailable()) GTEST_SKIP() << "strace is not installed";
  taplog::testing::TempDir folder;
  for (const char* name :
       {"SAMPLE.DBF", "SAMPLE1.NDX", "SAMPLE2.NDX", "SAMPLE3.NDX", "SAMPLE.CFG"}) {
    std::filesystem::copy_file(std::string(TAPLOG_BINARY_DIR) + "/run-files/" + name,
                               folder.File(name));
  }
  const std::string script = folder.File("traced.sh");
  taplog::testing::WriteWholeFile(
      script, std::string("#!/bin/sh\nexec ") + taplog::testing::kStraceCommand +
                  " -qq -ttt -o trace " + TAPLOG_PROGRAM + "\n");
  chmod(script.c_str(), 0755);

  PtyProgram taplog(script);
  ASSERT_TRUE(taplog.started());
  ASSERT_TRUE(taplog.WaitForOutput("\x1b[c")) << "no start-up probe";
  taplog.Send("\x1b[?62;c");  // DA1 ends the probe
  ASSERT_TRUE(taplog.WaitForOutput("<D>emo"));
  const int pid = ChildOf(taplog.pid());
  ASSERT_GT(pid, 0) << "strace started no program";
  // The first question throws away keys typed before it waits.
  ASSERT_TRUE(WaitForInput(pid)) << "the first question never waited for a key";
  taplog.Send("d");
  ASSERT_TRUE(taplog.WaitForOutput("to move"));
  ASSERT_TRUE(WaitForInput(pid)) << "the main screen never settled into waiting";

  const double from = Now();
  std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
  const double to = Now();
  taplog.Send("q");
  int status = taplog.WaitExit();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const std::string trace = taplog::testing::ReadWholeFile(folder.File("trace"));
  ASSERT_NE(trace, "") << "strace wrote no trace";
  const std::vector<std::string> calls = CallsBetween(trace, from, to);
  EXPECT_TRUE(calls.empty()) << calls.size() << " system calls in " << kQuietMs
                             << " ms while the program waited for a key, the first: "
                             << calls.front();
}

}  // namespace
}  // namespace taplog
