// Building the three indexes anew from a table's live records: the keys are
// gathered record by record, sorted, and bulk-built into temporary index
// files ("<base>1.TMP" .. "<base>3.TMP"), which are then renamed over the
// real ones (over the files they lead to, for names that are links). A
// rename is the commit: a run that dies before it leaves the old index
// whole, and the temporary file is removed at the next start. The folder
// that is to hold them must take new files (RequireFolderFor).
//
// Used by the compress and re-index and by the start-up repair (missing
// indexes, a run that died with the catalogue open, or files changed by
// another program since the last clean close). Failures are fatal
// (CatalogueFailure).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue_files.h"
#include "catalogue/tape_record.h"

namespace taplog {

// Entries of the three indexes: keys side by side, with their record numbers.
struct IndexEntries {
  std::string keys[kIndexCount];
  std::vector<uint32_t> recordNumbers[kIndexCount];
};

// Makes room for count records' entries.
void ReserveEntries(IndexEntries& entries, uint32_t count);

// Adds the three keys of record with recordNumber.
void GatherKeys(IndexEntries& entries, const TapeRecord& record, uint32_t recordNumber);

// Creates each temporary index, fills it from entries (consumed) and closes
// it. The catalogue files are closed meanwhile.
void WriteIndexTemps(TableEngine& engine, CatalogueFiles& files, IndexEntries& entries);

// Renames a finished temporary file over the real one (the commit).
void CommitFile(CatalogueFiles& files, const std::string& tempName, const std::string& realName);

// Renames the three temporary indexes over their targets.
void CommitIndexTemps(CatalogueFiles& files);

// Renames the finished new table (files.tableTempName, made by this run)
// over the table's target, taking the catalogue's lock over to it first, so
// that the table under the name is locked at every moment.
void CommitTable(CatalogueFiles& files);

// Flushes a finished file to the disk before it is committed, and the folder
// holding it after the renames. SyncFile gives false (errno set) when the
// file may not be on the disk; a file whose sync failed must not be renamed
// over the one it replaces, or a machine that stops could come back with
// neither.
bool SyncFile(const std::string& name);
void SyncFolderHolding(const std::string& name);

// Sets the targets and temporary names of the table and the indexes for the
// names as they stand now: a name that is a symbolic link to a file of its
// kind (a table of the catalogue's layout, an index with its key expression)
// has that file as its target, and that file's name + ".TMP" as its
// temporary file; any other name itself and "<base>.TMP", "<base>1.TMP" ...
void PlaceTemporaryFiles(CatalogueFiles& files);

// The same, then refuses the catalogue when a folder that is to hold the new
// indexes (and with newTable the new table) takes no new files
// (RequireFolderFor): before anything is written.
void PlaceTemporaryFilesInFolders(CatalogueFiles& files, bool newTable);

// Removes the temporary files a dead re-index or repair may have left: under
// the usual names, and beside the targets of names that are links.
void RemoveTemporaryFiles(const CatalogueFiles& files);

// The start-up repair: reads every record of the table through the engine
// and rebuilds the three indexes from its live records, telling
// user.Progress after every record how many it has read. The four files are
// closed before and after; the run marker is armed first.
void RebuildIndexesFromTable(CatalogueUser& user, TableEngine& engine, CatalogueFiles& files);

}  // namespace taplog
