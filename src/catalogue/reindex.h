// Compress and re-index: drops the erased records from the table, closes the
// gaps they leave, and builds the three indexes anew from the records that
// remain, in table order (record numbers then run 1 to k without gaps). It
// also repairs indexes that no longer agree with the table. This is the
// work; the dialog that asks first and shows it is the command's
// (shell/reindex_dialog.h).
//
// The work never rewrites a catalogue file in place:
//   1. the four files are closed (the run marker stays armed);
//   2. the table is read as bytes, every whole 553-byte record after the
//      header (the file size counts, not the header); the live ones go in
//      their order to "<base>.TMP" behind a copy of the header counting
//      them, then the end-of-file byte; their keys are gathered under the
//      new record numbers, and how many records it has read is told as it
//      goes (after every batch of records);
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

// The work, telling user.Progress how many records of the old table it has
// read: 0 of the whole records first (once the table is closed and read as
// bytes), then after every batch. The four files are open before and
// after; current holds the last kept record. Gives the number kept.
uint32_t RebuildDatabase(CatalogueUser& user, TableEngine& engine, CatalogueFiles& files,
                         TapeRecord& current);

// Number of whole records after the header in a table file of fileSize bytes.
uint64_t WholeRecords(int64_t fileSize);

}  // namespace taplog
