// The end of `make test`: one line per reason tests were skipped for, with
// the count and the suites, read from ctest's log of the run.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "support/outside_files.h"
#include "support/temp_dir.h"

namespace taplog::testing {
namespace {

std::string SkippedLines(const std::string& log) {
  const std::string command =
      "sh '" + std::string(TAPLOG_SOURCE_DIR) + "/tools/skipped-tests.sh' '" + log + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "(cannot run " + command + ")";
  std::string out;
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return status == 0 ? out : out + "(exit status " + std::to_string(status) + ")";
}

TEST(SkippedTests, OneLinePerReasonWithItsSuites) {
  EXPECT_EQ(SkippedLines(FixturePath("ctest/LastTest.log")),
            "skipped: 2 tests (PeerTest): needs ../shared/tools/check-catalogue (a plain clone "
            "has no ../shared)\n"
            "skipped: 1 test (PeerTest): needs perl XBase (libdbd-xbase-perl), not installed\n"
            "skipped: 1 test (Durability): no reason given\n"
            "skipped: 4 tests (SearchStatsTerminal, TerminalTest): tmux is not installed\n");
}

TEST(SkippedTests, NothingWhenNothingWasSkippedOrNoTestRan) {
  TempDir dir;
  WriteWholeFile("LastTest.log", "1/1 Test: Renderer.SendsOnlyWhatChanged\n[       OK ] "
                                 "Renderer.SendsOnlyWhatChanged (3 ms)\n");
  EXPECT_EQ(SkippedLines(dir.File("LastTest.log")), "");
  EXPECT_EQ(SkippedLines(dir.File("no-such.log")), "");
}

}  // namespace
}  // namespace taplog::testing
