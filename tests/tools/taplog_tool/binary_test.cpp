// What taplog-tool's binary is made of: it has no screen of its own, so no
// function of the terminal, the widgets (menu bar, text window, editors,
// pickers, notices) or the shell (browser, main loop) is linked into it.
// Read with nm from the binary and from those libraries.
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/run_command.h"

namespace taplog::tool {
namespace {

using taplog::testing::CommandExists;
using taplog::testing::RunCommand;

// The program's own functions (taplog::...) that file defines as global
// code, demangled.
std::set<std::string> DefinedFunctions(const std::string& file) {
  std::string output;
  EXPECT_EQ(RunCommand("nm -C --defined-only '" + file + "'", output), 0) << output;
  std::set<std::string> names;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // "0000000000001234 T taplog::DrawMenuBar(taplog::Console&, taplog::MenuBar&)"
    const size_t type = line.find(' ');
    if (type == std::string::npos || line.compare(type, 3, " T ") != 0) continue;
    const std::string name = line.substr(type + 3);
    if (name.rfind("taplog::", 0) == 0) names.insert(name);
  }
  return names;
}

TEST(ToolBinary, HoldsNoTerminalWidgetOrShellCode) {
  if (!CommandExists("nm")) GTEST_SKIP() << "nm is not installed (binutils)";
  const std::set<std::string> tool = DefinedFunctions(TAPLOG_TOOL_PROGRAM);
  ASSERT_FALSE(tool.empty()) << "no functions read from " << TAPLOG_TOOL_PROGRAM;
  for (const char* library : {TAPLOG_TERMINAL_LIBRARY, TAPLOG_WIDGETS_LIBRARY, TAPLOG_SHELL_LIBRARY}) {
    const std::set<std::string> screen = DefinedFunctions(library);
    ASSERT_FALSE(screen.empty()) << "no functions read from " << library;
    std::string inTool;
    for (const std::string& name : screen) {
      if (tool.count(name) != 0) inTool += "\n  " + name;
    }
    EXPECT_EQ(inTool, "") << "taplog-tool holds functions of " << library << ":";
  }
}

}  // namespace
}  // namespace taplog::tool
