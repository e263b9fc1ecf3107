#include "shell/program.h"

#include <memory>

#include "console/program_end.h"
#include "shell/app.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

namespace taplog {

int RunTaplog(Console& con) {
  // The run-long state is large (the browser page, the engine); it lives on
  // the heap for the run.
  auto app = std::make_unique<App>(con);
  try {
    StartUp(*app);
    RunMainLoop(*app);
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
}

}  // namespace taplog
