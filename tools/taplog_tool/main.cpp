// taplog-tool: the companion command of TAPLOG (see tool_cli.h). Today's
// date and the standard streams are taken here, and only here.
#include <csignal>
#include <ctime>

#include "tool_cli.h"

int main(int argc, char** argv) {
  // A closed pipe is a write error the commands report, not a signal that
  // ends the program with the catalogue open.
  std::signal(SIGPIPE, SIG_IGN);
  // So is a file grown past the size limit (ulimit -f).
  std::signal(SIGXFSZ, SIG_IGN);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  taplog::tool::ToolEnvironment environment;
  environment.today = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  return taplog::tool::RunTaplogTool(argc, argv, environment);
}
