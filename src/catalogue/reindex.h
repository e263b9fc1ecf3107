// Compress and re-index: drops the erased records from the table, closes the
// gaps they leave, and builds the three indexes anew from the records that
// remain, in table order (record numbers then run 1 to k without gaps). It
// also repairs indexes that no longer agree with the table.
//
// The work never rewrites a catalogue file in place:
//   1. the four files are closed (the run marker stays armed);
//   2. the table is read as bytes, every whole 553-byte record after the
//      header (the file size counts, not the header); the live ones go in
//      their order to "<base>.TMP" behind a copy of the header counting
//      them, then the end-of-file byte; their keys are gathered under the
//      new record numbers, and the progress count shows the records to come;
//   3. the indexes are bulk-built into "<base>1.TMP" .. "<base>3.TMP";
//   4. the new table, locked first, is renamed over "<base>.DBF" (the
//      commit), so the catalogue's lock goes with it; then the new indexes
//      are renamed over the old ones (for names that are links, over the
//      files they lead to, beside which the new files were made);
//   5. the four files are opened again.
// A run that dies before step 4 leaves the old table whole, one that dies
// after it the compacted one; either way no record is lost or doubled, and
// the next start removes the leftovers and rebuilds the indexes (run marker).
// Needs free disk space for one more copy of the table while it runs.
#pragma once

#include <cstdint>

#include "catalogue/catalogue_files.h"
#include "catalogue/tape_record.h"

namespace taplog {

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
// answers) runs RebuildDatabase, any other key changes nothing. The screen
// is restored either way; the caller reloads the browser.
void CompressAndReindex(Console& con, TableEngine& engine, CatalogueFiles& files,
                        TapeRecord& current, const ReindexColours& colours = {});

// The work, with "Working" at (top + 7, left + 18) and the count of records
// still to come at (top + 8, left + 12). The four files are open before and
// after; current holds the last kept record. Gives the number kept.
uint32_t RebuildDatabase(Console& con, TableEngine& engine, CatalogueFiles& files,
                         TapeRecord& current, int top, int left,
                         const ReindexColours& colours = {});

// Number of whole records after the header in a table file of fileSize bytes.
uint64_t WholeRecords(int64_t fileSize);

}  // namespace taplog
