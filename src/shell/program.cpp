#include "shell/program.h"

#include <memory>

#include "console/base/program_end.h"
#include "shell/app.h"
#include "shell/catalogue_screen.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

namespace taplog {

namespace {

// All four files open, as they are between the program's changes.
bool CatalogueOpen(const CatalogueFiles& files) {
  for (int handle : files.indexHandles)
    if (handle == 0) return false;
  return files.tableHandle != 0;
}

// Every end of the program's own (Quit, a fatal screen, a declined question)
// has closed the catalogue already. One from outside (q, Esc or Ctrl+C at
// the request for a larger window, a signal) comes at a look at the
// keyboard, between the program's changes, and finds it open: it is closed
// as Quit closes it, so the next start finds it closed cleanly. A catalogue
// only partly open was left so by an end inside an operation (a fatal screen
// over a repair that had only the table open): its files go with the
// process, the armed run marker has the next start repair them, and closing
// the rest would put a false fatal screen over the one that says why.
int CloseAfterEnd(App& app, int exitCode) {
  if (!CatalogueOpen(app.files)) return exitCode;
  try {
    CloseDatabaseFiles(app.engine, app.files);
  } catch (const CatalogueFailure& failure) {
    return ShowCatalogueFailure(app.con, failure);  // the close failed
  }
  return exitCode;
}

}  // namespace

int RunTaplog(Console& con) {
  // The end of the input is the program's end, from whichever screen reads
  // the keyboard then.
  con.onInputEnd = [](int exitCode) { EndProgram(exitCode); };
  // The run-long state is large (the browser page, the engine); it lives on
  // the heap for the run.
  auto app = std::make_unique<App>(con);
  try {
    StartUp(*app);
    RunMainLoop(*app);
  } catch (const ProgramEnd& end) {
    return CloseAfterEnd(*app, end.exitCode);
  } catch (const CatalogueFailure& failure) {
    return CloseAfterEnd(*app, ShowCatalogueFailure(con, failure));
  }
}

}  // namespace taplog
