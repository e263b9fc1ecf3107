/*
 * Puts the catalogue layer's question, notices, rebuild count and failures on the console. The
 * count needs its call with done at 0 first, since that call fixes the row and starts the clock
 * the later ones use.
 */
#include "shell/catalogue_screen.h"

#include "console/screen/console.h"

namespace taplog {

namespace {

constexpr int kFailureExitCode = 1;
constexpr int kTeletypeAttribute = 7;  // as PrintLine writes

}  // namespace

bool ScreenCatalogueUser::ConfirmCreate() {
  PrintLine(con_);
  PrintLine(con_);
  PrintLine(con_, "One or more database files are missing.");
  PrintLine(con_, "FIRST TIME INSTALLATION ASSUMED. ");
  PrintText(con_, "Create Database Files? (Y/N) : ");
  const int key = WaitKey(con_);
  if (key != 'y' && key != 'Y') {
    PrintLine(con_, "No!");
    return false;
  }
  PrintLine(con_, "Yes ...");
  return true;
}

void ScreenCatalogueUser::Notice(const std::string& line) { PrintLine(con_, line); }

void ScreenCatalogueUser::Progress(uint64_t done, uint64_t total) {
  if (done == 0) {
    row_ = con_.cursorRow;
    clock_ = StartProgress(con_, 0);
  } else if (done != total && !ProgressDue(con_, clock_)) {
    // Drops a count that is not due yet; the last call, with done equal to total, never gets here
    // and so prints.
    return;
  }
  PrintAt(con_, CountOfTotal(done, total) + " records", row_, 1, kTeletypeAttribute);
  Flush(con_);
}

int ShowCatalogueFailure(Console& con, const CatalogueFailure& failure) {
  if (failure.kind != CatalogueFailure::Kind::kRefused) ClearScreen(con);
  for (const std::string& line : failure.lines) PrintLine(con, line);
  // The returned status goes on to end the program, so the lines are flushed first.
  Flush(con);
  return kFailureExitCode;
}

}  // namespace taplog
