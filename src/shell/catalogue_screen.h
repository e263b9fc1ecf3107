// The catalogue layer on the program's screen. At the start its first-run
// question, its notices and the count of a rebuild of the indexes are
// teletype lines under the start-up title; a failure, wherever it comes,
// ends the program on its own screen.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/catalogue_user.h"
#include "console/widgets/progress.h"

namespace taplog {

struct Console;

class ScreenCatalogueUser : public CatalogueUser {
 public:
  explicit ScreenCatalogueUser(Console& con) : con_(con) {}

  // The first-run dialog at the cursor: "y" or "Y" answers yes ("Yes ..."),
  // any other key no ("No!").
  bool ConfirmCreate() override;
  // The line at the cursor.
  void Notice(const std::string& line) override;
  // "12,345 of 1,000,000 records" on the row where the walk began (under
  // the line that says why it is done): there before the first record is
  // read, then about four times a second, and whole at the end; it stays
  // until the main screen replaces it.
  void Progress(uint64_t done, uint64_t total) override;

 private:
  Console& con_;
  int row_ = 1;
  ProgressClock clock_;
};

// Shows a failure of the catalogue layer as the program ends on it: a table
// engine's or a file operation's on the fatal screen (" Fatal DBF error ",
// " Fatal DOS error ") and a read-only folder on a clear screen, each from
// the top; a refusal at the cursor, under what the start has shown. Gives
// the exit status, 1.
int ShowCatalogueFailure(Console& con, const CatalogueFailure& failure);

}  // namespace taplog
