// The record of an import under way, "<base>.IMP": what makes a batch of
// new records all or nothing whatever stops the program that adds them.
//
// Before the first new record is written, BeginImport writes the table's
// record count into the file and forces file and folder to the disk. The
// new records are then appended to the table (and the indexes built) with
// no syncs of their own. When every one is in and the table is on the disk,
// EndImport removes the file: that removal is the commit.
//
// A program that stops before the commit leaves the file behind. The next
// opening of the catalogue, by any program, finds it right after taking the
// lock and undoes the import before anything else: the table is cut back to
// the recorded count, the indexes are rebuilt from what is left, and one
// line says so ("an import into SAMPLE was cut short: its N rows were taken
// out again"). A record that is not whole was never synced, so no new record
// was written after it: it is removed and nothing is cut. A table a machine
// that stopped left shorter than its header counts (the header on the disk,
// some of the new records not) has its count set back to the whole records
// it holds first, so that it can be opened to be cut back.
//
// The file is created new (O_EXCL) and never followed as a link.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/catalogue_files.h"

namespace taplog {

// "<base>.IMP".
std::string ImportGuardName(const CatalogueFiles& files);

// Writes the record of an import into a table of startCount records, synced
// with its folder. False (errno set) when it could not be made; then
// nothing may be added.
bool BeginImport(const CatalogueFiles& files, uint32_t startCount);

// The commit, once every new record is on the disk: removes the record and
// syncs the folder. False (errno set) when the removal failed; the import
// then still counts as unfinished.
bool EndImport(const CatalogueFiles& files);

// Takes an import back: the table, closed, is opened, cut back to
// startCount records, closed and forced to the disk, then the record is
// removed. The indexes are the caller's business. Gives the number of
// records cut off. The catalogue must be claimed; failures are fatal
// (CatalogueFailure).
uint32_t TakeImportBack(TableEngine& engine, CatalogueFiles& files, uint32_t startCount);

// True when a whole record of an unfinished import is there (for a checker
// that only looks).
bool ImportUnfinished(const CatalogueFiles& files);

// At opening, with the lock held and the four files closed: undoes an
// import left unfinished (see above), tells its line as a notice and leaves
// indexesNeedRebuild set. True when an import was undone.
bool UndoUnfinishedImport(CatalogueUser& user, TableEngine& engine, CatalogueFiles& files);

}  // namespace taplog
