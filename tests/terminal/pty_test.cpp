// The console on a terminal the test plays itself (a pseudo-terminal): a
// terminal that never answers the start-up probe, a signal during the probe,
// a terminal hung up without a SIGHUP, one that stops reading in the middle
// of a frame, a stop while the window is too small, and the Linux console.
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cstring>

#include <gtest/gtest.h>

#include "pty_program.h"

namespace taplog {
namespace {

constexpr const char* kDemoTitle = "TAPLOG terminal demo";
constexpr const char* kProbe = "\x1b[?u\x1b[?1036$p\x1b[c";
constexpr const char* kEnterScreen = "\x1b[?1049h";
constexpr const char* kLeaveScreen = "\x1b[?1049l";
constexpr const char* kTooSmall = "at least 80 x 25";

std::string Shown(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      text += "\\e";
    } else if (c < 32) {
      text += "^" + std::string(1, static_cast<char>(c + 64));
    } else {
      text += static_cast<char>(c);
    }
  }
  return text.size() > 600 ? text.substr(0, 300) + " ... " + text.substr(text.size() - 300) : text;
}

TEST(PtyTerminal, AProbeThatIsNeverAnsweredOnlyDelaysTheStart) {
  PtyProgram demo(TERMINAL_DEMO);
  ASSERT_TRUE(demo.started());
  ASSERT_TRUE(demo.WaitForOutput(kProbe)) << Shown(demo.output());
  // No reply at all: the program gives up waiting and draws its screen.
  EXPECT_TRUE(demo.WaitForOutput(kDemoTitle, 10000)) << Shown(demo.output());
  demo.Send("q");
  int status = demo.WaitExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(demo.output().find(kLeaveScreen), std::string::npos);
}

TEST(PtyTerminal, ASignalDuringTheProbeEndsTheProgramBeforeItTakesTheScreen) {
  PtyProgram demo(TERMINAL_DEMO);
  ASSERT_TRUE(demo.started());
  ASSERT_TRUE(demo.WaitForOutput(kProbe));
  ASSERT_EQ(kill(demo.pid(), SIGTERM), 0);
  int status = demo.WaitExit();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(demo.output().find(kEnterScreen), std::string::npos) << Shown(demo.output());
}

TEST(PtyTerminal, AHungUpTerminalEndsTheProgramWithoutASighup) {
  // With SIGHUP blocked only the terminal itself can tell the program that
  // it is gone: reads give nothing and poll reports the hang-up.
  PtyOptions options;
  options.blockHangupSignal = true;
  PtyProgram demo(TERMINAL_DEMO, options);
  ASSERT_TRUE(demo.started());
  ASSERT_TRUE(demo.WaitForOutput(kProbe));
  demo.Send("\x1b[?62;c");  // DA1: the probe ends at once
  ASSERT_TRUE(demo.WaitForOutput(kDemoTitle)) << Shown(demo.output());
  demo.CloseTerminal();
  int status = demo.WaitExit();
  ASSERT_NE(status, -1) << "still running after the terminal was hung up";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGHUP) << status;
}

TEST(PtyTerminal, ASignalInTheMiddleOfAFrameLeavesNothingOnTheRestoredScreen) {
  PtyProgram demo(TERMINAL_DEMO);
  ASSERT_TRUE(demo.started());
  ASSERT_TRUE(demo.WaitForOutput(kProbe));
  demo.Send("\x1b[?62;c");
  ASSERT_TRUE(demo.WaitForOutput(kDemoTitle)) << Shown(demo.output());
  // Large frames while the terminal reads nothing: the program ends up
  // waiting in write() with a frame half sent.
  demo.Send("ffffffffffff");
  ASSERT_TRUE(demo.WaitInSystemCall(SYS_write)) << "the frames never filled the terminal";
  ASSERT_EQ(kill(demo.pid(), SIGTERM), 0);
  int status = demo.WaitExit();
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  size_t leave = demo.output().rfind(kLeaveScreen);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_EQ(Shown(demo.output().substr(leave + std::strlen(kLeaveScreen))), "")
      << "the rest of the frame went to the restored screen";
}

TEST(PtyTerminal, AStopWhileTheWindowIsTooSmallShowsTheRequestAgain) {
  PtyOptions options;
  options.columns = 60;
  options.rows = 20;
  PtyProgram demo(TERMINAL_DEMO, options);
  ASSERT_TRUE(demo.started());
  ASSERT_TRUE(demo.WaitForOutput(kProbe));
  demo.Send("\x1b[?62;c");
  ASSERT_TRUE(demo.WaitForOutput(kTooSmall)) << Shown(demo.output());
  // The program's session has no job control shell, so the stop gives the
  // terminal back and goes on at once, as after a resume.
  size_t before = demo.output().size();
  ASSERT_EQ(kill(demo.pid(), SIGTSTP), 0);
  ASSERT_TRUE(demo.WaitForOutput(kLeaveScreen, 10000, before)) << Shown(demo.output());
  ASSERT_TRUE(demo.WaitForOutput(kEnterScreen, 10000, before)) << Shown(demo.output());
  size_t back = demo.output().rfind(kEnterScreen);
  EXPECT_TRUE(demo.WaitForOutput(kTooSmall, 3000, back))
      << "after the resume: " << Shown(demo.output().substr(back));
  demo.Resize(80, 25);
  EXPECT_TRUE(demo.WaitForOutput(kDemoTitle, 10000, back)) << Shown(demo.output());
}

TEST(PtyTerminal, TheLinuxConsoleLeavesTheScreenItEntered) {
  PtyOptions options;
  options.term = "linux";  // no probe there
  PtyProgram demo(TERMINAL_DEMO, options);
  ASSERT_TRUE(demo.started());
  ASSERT_TRUE(demo.WaitForOutput(kDemoTitle)) << Shown(demo.output());
  size_t entered = demo.output().find(kEnterScreen);
  ASSERT_NE(entered, std::string::npos) << Shown(demo.output());
  demo.Send("q");
  int status = demo.WaitExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(demo.output().find(kLeaveScreen, entered), std::string::npos)
      << Shown(demo.output().substr(demo.output().rfind(kDemoTitle)));
}

}  // namespace
}  // namespace taplog
