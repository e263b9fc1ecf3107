// The compress and re-index command on the screen: the dialog that warns
// and asks, and the work (catalogue/reindex.h) shown in it as it goes.
#pragma once

#include <cstdint>

#include "catalogue/catalogue_files.h"
#include "catalogue/tape_record.h"

namespace taplog {

struct Console;

// The attributes of the dialog, from the colour table; the defaults are the
// colour-mode entries.
struct ReindexColours {
  int box = 19;       // (3, 1): interior and frame
  int heading = 30;   // (14, 1): title, prompt, "Working"
  int text = 31;      // (15, 1): warning lines and the progress count
  int shadow = 8;     // (8, 0)
  int input = 112;    // (0, 7): the answer cell
};

constexpr int kReindexTop = 5;
constexpr int kReindexLeft = 20;

// The dialog on rows 5-19, columns 20-61; "y" or "Y" (a key already typed
// answers) runs the work, any other key changes nothing. The screen is
// restored either way; the caller reloads the browser.
void CompressAndReindex(Console& con, TableEngine& engine, CatalogueFiles& files,
                        TapeRecord& current, const ReindexColours& colours = {});

// The work as the dialog shows it: "Working" at (top + 7, left + 18) once
// the old table is being read, and the count of records still to come at
// (top + 8, left + 12), on the screen after every batch of records.
class ReindexProgress : public CatalogueUser {
 public:
  ReindexProgress(Console& con, int top, int left, const ReindexColours& colours = {});
  void Progress(uint64_t done, uint64_t total) override;

 private:
  Console& con_;
  int top_;
  int left_;
  ReindexColours colours_;
};

// RebuildDatabase shown by a ReindexProgress at top, left. Gives the number
// of records kept.
uint32_t RebuildDatabaseInDialog(Console& con, TableEngine& engine, CatalogueFiles& files,
                                 TapeRecord& current, int top, int left,
                                 const ReindexColours& colours = {});

}  // namespace taplog
