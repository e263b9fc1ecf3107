// The four catalogue files: the table "<base>.DBF" and the indexes
// "<base>1.NDX" (number order), "<base>2.NDX" (title order) and
// "<base>3.NDX" (storage-place order), in the current directory.
//
// Start-up calls CheckDatabaseFiles, then OpenDatabaseFiles; Quit calls
// CloseDatabaseFiles. What the start must ask or say goes to the
// CatalogueUser handed in; every failure and every refusal throws a
// CatalogueFailure after the fatal-close steps (FatalDatabaseError,
// FatalDosError; catalogue_user.h), which the program shows on its fatal
// screens and the tool on its standard error.
//
// Beyond opening and closing, the files are guarded for the whole run:
//   - the table file is locked from the claim to the program's end (and
//     "<base>.RUN" with it, which covers a catalogue not made yet; see
//     run_file.h), so a second program on the same catalogue says which
//     program has it open ("TAPLOG is open in taplog") and is refused
//     without touching any file. Deleting the run file releases nothing, and the
//     lock goes with every new table renamed into place;
//   - the same file is armed before the catalogue is first changed (not at
//     opening: a run that only browses writes and syncs nothing); a start
//     that finds it left armed by a dead run rebuilds the three indexes from
//     the table;
//   - a clean close of a run that changed anything notes in it what the
//     four files look like (clean_close_note.h); a start that finds them
//     otherwise, or finds no note (a catalogue made by another program or
//     by an older TAPLOG), takes them as changed by another program and
//     rebuilds the three indexes, exactly as after a dead run. A table whose
//     layout is no longer the catalogue's is still a fatal failure,
//     with nothing rebuilt over it;
//   - an import cut short by the end of its program is undone right after
//     the claim, before any other repair (import_guard.h);
//   - leftover temporary files of a dead re-index ("<base>.TMP",
//     "<base>1.TMP" .. "<base>3.TMP") are never committed work (the rename
//     over the real name is the commit) and are removed at the next start;
//   - a catalogue file that is a symbolic link stays one: what is made anew
//     for it is made beside the file it leads to ("<that file>.TMP") and
//     renamed over that file, when that file is a catalogue file of the same
//     kind; a link to any other file is replaced itself, never followed;
//   - a folder that takes no new files (even when the files in it can be
//     written) is said so before the first change, which would need the
//     journal, and before a repair or a re-index, which need temporary
//     files: "cannot create TAPLOG.DBF.JNL: the folder is read-only; the
//     catalogue is left as it is". The refusal comes having changed nothing
//     (the run marker is not armed), so a later start opens the catalogue
//     as before;
//   - a table without some of its indexes keeps its records: after the
//     first-run question the three indexes are rebuilt from it.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/catalogue_layout.h"
#include "catalogue/catalogue_user.h"
#include "catalogue/run_file.h"
#include "catalogue/engine/table_engine.h"
#include "console/base/files.h"

namespace taplog {

// The open-file state, owned by the start-up for the whole run.
struct CatalogueFiles {
  std::string baseName;                  // "TAPLOG" or "SAMPLE"
  std::string tableName;                 // base + ".DBF"
  std::string indexNames[kIndexCount];   // base + "1.NDX" .. "3.NDX"
  std::string runName;                   // base + ".RUN": lock and marker
  std::string tableTempName;             // base + ".TMP": new table while compacting
  std::string indexTempNames[kIndexCount];  // base + "1.TMP" .. "3.TMP"
  // The files a new table or index is renamed over: the names themselves,
  // or for a name that is a symbolic link the file it leads to (whose
  // temporary file is then that file's name + ".TMP"). PlaceTemporaryFiles.
  std::string tableTarget;
  std::string indexTargets[kIndexCount];

  int tableHandle = 0;                   // 0 while closed
  int indexHandles[kIndexCount] = {0, 0, 0};
  int keyLengths[kIndexCount] = {0, 0, 0};  // as the open indexes give them
  std::string keyExpressions[kIndexCount];

  // Mode settings handed to the engine.
  int fileType = 3;                       // dBASE III
  int tableOpenMode = kOpenExisting;
  int tableCreateMode = kCreateTable;
  int indexOpenMode = kOpenIndexExisting;
  int indexCreateMode = kCreateIndex;
  int closeMode = kCloseCarryOn;          // everyday closing
  int fatalCloseMode = kCloseStopOnError; // closing after a fatal failure

  std::string programName = "taplog";  // the program that holds the lock, for a refused one to name
  std::string refusalPrefix;           // put before the lines that refuse the catalogue
  bool creatingTable = false;     // the fatal close then closes without header rewrite
  bool lastRunUnclean = false;    // the run marker was found armed
  bool indexesNeedRebuild = false;  // set by the claim and the check, done by the opening
  // The run file's note of the last clean close still tells how the four
  // files look: set by the check when they match it, cleared when the run
  // first changes the catalogue. A clean close writes a new note unless set.
  bool cleanCloseNoteHolds = false;
  RunFile run;
  FileState fileState;  // error number of the last raw file operation
};

// Forms the file names from the base name.
void NameCatalogueFiles(CatalogueFiles& files, const std::string& baseName);

// Takes the catalogue's lock unless this run holds it: another program
// holding the catalogue refuses it (kRefused, one line naming that program:
// "<base> is open in taplog-tool", after refusalPrefix) before any file is
// touched. Notes a run that died with the catalogue open. The start-up may
// call it as soon as the base name is known, so that nothing at all (the
// configuration file included) is written beside a running program; the
// check and the opening call it anyway.
void ClaimCatalogue(CatalogueFiles& files);

// Claims the catalogue, then tests the four files. A name held by something
// that is no file (a folder, a named pipe) is refused in two lines ("<name>
// is a folder, not a catalogue file.") without touching anything. Any one
// file missing runs CreateDatabaseFiles (the first-run question); a dead
// last run, or files that do not look as the last clean close left them,
// give one notice and leave indexesNeedRebuild set. Then removes leftover
// temporary files. False when the user declined to create missing files:
// then no file was touched and the run file this start made is gone.
[[nodiscard]] bool CheckDatabaseFiles(CatalogueUser& user, TableEngine& engine,
                                      CatalogueFiles& files);

// The first run: asks user.ConfirmCreate; false, touching no file, when the
// answer is no. Otherwise the four files are created, left closed; but an
// existing table is never replaced: a notice says its indexes are rebuilt,
// and indexesNeedRebuild is set for the opening.
[[nodiscard]] bool CreateDatabaseFiles(CatalogueUser& user, TableEngine& engine,
                                       CatalogueFiles& files);

// Creates the three indexes empty (each closed again at once).
void CreateIndexFiles(TableEngine& engine, CatalogueFiles& files);

// Opens the indexes, then the table, checking that each is the catalogue's
// (catalogue_layout.h); rebuilds the indexes first when the check asked for
// it, telling user.Progress how far it has read the table.
void OpenDatabaseFiles(CatalogueUser& user, TableEngine& engine, CatalogueFiles& files);
void OpenIndexFiles(TableEngine& engine, CatalogueFiles& files);
void OpenTableFile(TableEngine& engine, CatalogueFiles& files);

// Closes the indexes, then the table; then, unless the run left the files as
// the last record says, records how they look now (replacing the marker),
// and releases the lock.
void CloseDatabaseFiles(TableEngine& engine, CatalogueFiles& files);
void CloseIndexFiles(TableEngine& engine, CatalogueFiles& files);
void CloseTableFile(TableEngine& engine, CatalogueFiles& files);

// Arms the run marker before the catalogue is first changed (see
// run_file.h): every operation that writes a catalogue file calls it first.
// A folder that takes no new files (a change needs the journal) is refused
// first, with nothing written (RequireFolderFor). A marker that cannot be
// written is a fatal file failure.
void MarkCatalogueChanging(CatalogueFiles& files);

// Refuses the catalogue (kReadOnlyFolder: "cannot create <newFile>: the
// folder is read-only; the catalogue is left as it is", after refusalPrefix)
// when the folder that is to hold newFile takes no new files; does nothing
// otherwise.
void RequireFolderFor(CatalogueFiles& files, const std::string& newFile);

// A table-engine failure (kTableEngine): the message, the status and the
// engine's text for it. Closes what is open first, the lock let go. The run
// marker stays, so the next start rebuilds the indexes.
[[noreturn]] void FatalDatabaseError(TableEngine& engine, CatalogueFiles& files,
                                     const std::string& message, int status);

// A failed file operation (kFileOperation): the message and the text of the
// last file error (files.fileState). Closes nothing but lets the lock go.
[[noreturn]] void FatalDosError(CatalogueFiles& files, const std::string& message);

}  // namespace taplog
