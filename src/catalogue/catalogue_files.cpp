#include "catalogue/catalogue_files.h"

#include <cerrno>
#include <cstdio>

#include "catalogue/close_record.h"
#include "catalogue/import_guard.h"
#include "catalogue/index_rebuild.h"
#include "catalogue/tape_record.h"
#include "console/base/program_end.h"
#include "console/screen/console.h"

namespace taplog {

namespace {

constexpr int kFatalExitCode = 1;

bool Exists(CatalogueFiles& files, const std::string& name) {
  return FileExists(files.fileState, name) == -1;
}

void CreateTableFile(Console& con, TableEngine& engine, CatalogueFiles& files) {
  // Built under the temporary name and renamed when whole, so a run that
  // dies half way never leaves a table that is no table.
  int status = 0;
  files.creatingTable = true;
  OpenTable(engine, files.tableHandle, status, files.tableTempName, files.fileType,
            files.tableCreateMode);
  if (status != kStatusOk)
    FatalDatabaseError(con, engine, files, "Can't create new database file: " + files.tableName,
                       status);
  for (const FieldLayout& field : kFields) {
    int fieldNumber = 0;
    DefineField(engine, files.tableHandle, status, fieldNumber, field.name, "C", field.width, 0);
  }
  EndDefinition(engine, files.tableHandle, status);
  if (status != kStatusOk)
    FatalDatabaseError(con, engine, files, "Failed to access: " + files.tableName, status);
  files.creatingTable = false;
  CloseTableFile(con, engine, files);
  if (!SyncFile(files.tableTempName)) {
    files.fileState.errorNumber = FileErrorNumberFor(errno);
    FatalDosError(con, files, "Can't write " + files.tableTempName);
  }
  CommitTable(con, files);
}

// A catalogue name held by something that is no file (a folder, say) is not
// a missing file: creating the catalogue over it would fail half way, after
// replacing the indexes. The start says what is there and ends, touching
// nothing.
void RefuseWhatIsNoFile(Console& con, CatalogueFiles& files) {
  std::string names[1 + kIndexCount] = {files.tableName};
  for (int index = 0; index < kIndexCount; ++index) names[1 + index] = files.indexNames[index];
  for (const std::string& name : names) {
    const std::string other = NonFileAt(name);
    if (other.empty()) continue;
    PrintLine(con, name + " is " + other + ", not a catalogue file.");
    PrintLine(con, "It is left as it is: move it away and start again.");
    Flush(con);
    EndRun(files.run);  // a run file this start created goes too: no file is left behind
    EndProgram(kFatalExitCode);
  }
}

std::string StatusText(int status) {
  std::string text;
  ErrorText(status, text);
  return text;
}

// One line that refuses the catalogue to this program, and the end.
[[noreturn]] void Refuse(Console& con, CatalogueFiles& files, const std::string& line) {
  PrintLine(con, files.refusalPrefix + line);
  Flush(con);
  EndRun(files.run);  // a run file this start created goes too
  EndProgram(kFatalExitCode);
}

[[noreturn]] void RefuseHeldCatalogue(Console& con, CatalogueFiles& files) {
  const std::string& holder = files.run.holder;
  Refuse(con, files,
         files.baseName + " is open in " + (holder.empty() ? "another program" : holder));
}

[[noreturn]] void RefuseReadOnlyFolder(Console& con, CatalogueFiles& files,
                                       const std::string& newFile) {
  ClearScreen(con);
  Refuse(con, files,
         "cannot create " + newFile + ": the folder is read-only; the catalogue is left as it is");
}

// Locks the table when it is there and not locked by this run yet.
void HoldTable(Console& con, CatalogueFiles& files) {
  files.run.program = files.programName;
  int error = 0;
  switch (LockTableFile(files.run, files.tableName, error)) {
    case kRunLockTaken:
      return;
    case kRunLockInUse:
      RefuseHeldCatalogue(con, files);
    case kRunLockFailed:
      files.fileState.errorNumber = FileErrorNumberFor(error);
      FatalDosError(con, files, "Can't lock the catalogue: " + files.tableName);
  }
}

bool IsRefusedCreation(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

void NameCatalogueFiles(CatalogueFiles& files, const std::string& baseName) {
  files.baseName = baseName;
  files.tableName = baseName + ".DBF";
  files.runName = baseName + ".RUN";
  files.tableTempName = baseName + ".TMP";
  for (int index = 0; index < kIndexCount; ++index) {
    const std::string number = std::to_string(index + 1);
    files.indexNames[index] = baseName + number + ".NDX";
    files.indexTempNames[index] = baseName + number + ".TMP";
    files.indexTargets[index] = files.indexNames[index];
  }
  files.tableTarget = files.tableName;
}

void ClaimCatalogue(Console& con, CatalogueFiles& files) {
  if (RunLockHeld(files.run)) return;
  HoldTable(con, files);  // first: a refused program touches nothing, the run file included
  int error = 0;
  switch (TakeRunLock(files.run, files.runName, error)) {
    case kRunLockTaken:
      files.lastRunUnclean = files.run.armed;
      files.indexesNeedRebuild |= files.run.armed;
      return;
    case kRunLockInUse:
      RefuseHeldCatalogue(con, files);
    case kRunLockFailed:
      if (IsRefusedCreation(error) && !Exists(files, files.runName))
        RefuseReadOnlyFolder(con, files, files.runName);
      files.fileState.errorNumber = FileErrorNumberFor(error);
      FatalDosError(con, files, "Can't lock the catalogue: " + files.runName);
  }
}

void CheckDatabaseFiles(Console& con, TableEngine& engine, CatalogueFiles& files) {
  ClaimCatalogue(con, files);
  RefuseWhatIsNoFile(con, files);
  // An import cut short is undone before anything else (import_guard.h).
  const bool importUndone = UndoUnfinishedImport(con, engine, files);
  bool missing = !Exists(files, files.tableName);
  for (const std::string& name : files.indexNames) missing |= !Exists(files, name);
  if (missing) {
    CreateDatabaseFiles(con, engine, files);
  } else if (importUndone) {
    // Its line is said; the indexes are rebuilt from the table cut back.
  } else if (files.lastRunUnclean) {
    PrintLine(con, files.tableName + " was not closed properly: rebuilding its three indexes ...");
  } else {
    const std::string changed = FileChangedSinceClose(files, files.run.found);
    files.closeRecordHolds = changed.empty();
    if (!changed.empty())
      PrintLine(con, ChangeSinceCloseText(changed, files.run.found) + ": rebuilding " +
                         (changed == files.tableName ? "its" : "the") + " three indexes ...");
    files.indexesNeedRebuild |= !changed.empty();
  }
  // A table that came after the claim (made by this check, or by another
  // program meanwhile, which then has it) is held from here on.
  HoldTable(con, files);
  PlaceTemporaryFiles(files);
  RemoveTemporaryFiles(files);
}

namespace {

// The first-run question; false when the answer is no.
bool AskToCreate(Console& con) {
  PrintLine(con);
  PrintLine(con);
  PrintLine(con, "One or more database files are missing.");
  PrintLine(con, "FIRST TIME INSTALLATION ASSUMED. ");
  PrintText(con, "Create Database Files? (Y/N) : ");
  const int key = WaitKey(con);
  if (key != 'y' && key != 'Y') {
    PrintLine(con, "No!");
    return false;
  }
  PrintLine(con, "Yes ...");
  return true;
}

}  // namespace

void CreateDatabaseFiles(Console& con, TableEngine& engine, CatalogueFiles& files) {
  if (!files.createWithoutAsking && !AskToCreate(con)) {
    Flush(con);
    EndRun(files.run);  // a run file this start created goes too: no file is left behind
    EndProgram(0);
  }
  if (Exists(files, files.tableName)) {
    // The records are kept: the opening builds all three indexes from them.
    PrintLine(con, "Index files missing: rebuilding the three indexes from " + files.tableName +
                       " ...");
    files.indexesNeedRebuild = true;
    return;
  }
  CreateIndexFiles(con, engine, files);
  CreateTableFile(con, engine, files);
  files.indexesNeedRebuild = false;  // all four are new
}

void CreateIndexFiles(Console& con, TableEngine& engine, CatalogueFiles& files) {
  // Each is made under its temporary name and renamed into place, as a
  // rebuild does, so an index name that is a link stays one.
  PlaceTemporaryFiles(files);
  for (int index = 0; index < kIndexCount; ++index) {
    const std::string& tempName = files.indexTempNames[index];
    int status = 0;
    int handle = 0;
    int unique = 0;
    int keyType = 0;
    std::string expression = kIndexLayouts[index].expression;
    int keyLength = kIndexLayouts[index].keyLength;
    OpenIndex(engine, handle, status, tempName, files.fileType, unique, expression, keyLength,
              keyType, files.indexCreateMode);
    if (status != kStatusOk)
      FatalDatabaseError(con, engine, files,
                         "Can't create new index for database file: " + files.indexNames[index],
                         status);
    CloseIndex(engine, handle, status);
    if (!SyncFile(tempName)) {
      files.fileState.errorNumber = FileErrorNumberFor(errno);
      FatalDosError(con, files, "Can't write " + tempName);
    }
  }
  CommitIndexTemps(con, files);
}

void OpenDatabaseFiles(Console& con, TableEngine& engine, CatalogueFiles& files,
                       const RebuildProgress& progress) {
  ClaimCatalogue(con, files);
  if (files.indexesNeedRebuild) {
    RebuildIndexesFromTable(con, engine, files, progress);
    files.indexesNeedRebuild = false;
  }
  OpenIndexFiles(con, engine, files);
  OpenTableFile(con, engine, files);
}

void OpenIndexFiles(Console& con, TableEngine& engine, CatalogueFiles& files) {
  for (int index = 0; index < kIndexCount; ++index) {
    const std::string message = "Can't Open database INDEX file: " + files.indexNames[index];
    int status = 0;
    int unique = 0;
    int keyType = 0;
    int keyLength = 0;
    std::string expression;
    OpenIndex(engine, files.indexHandles[index], status, files.indexNames[index],
              files.fileType, unique, expression, keyLength, keyType, files.indexOpenMode);
    if (status == kStatusOk)
      status = CheckIndexLayout(index, unique, expression, keyLength, keyType);
    if (status == kStatusOk) {
      files.keyLengths[index] = keyLength;
      files.keyExpressions[index] = expression;
      continue;
    }
    // An index that is no index of ours although the record of the last
    // close vouched for it was damaged below the program (the disk): the
    // marker makes the next start rebuild it from the table.
    if (status == kStatusNotNdx || status == kStatusBadKeyLength || status == kStatusIndexCorrupt)
      MarkCatalogueChanging(con, files);
    FatalDatabaseError(con, engine, files, message, status);
  }
}

void OpenTableFile(Console& con, TableEngine& engine, CatalogueFiles& files) {
  const std::string message = "Can't open database file: " + files.tableName;
  int status = 0;
  OpenTable(engine, files.tableHandle, status, files.tableName, files.fileType,
            files.tableOpenMode);
  if (status != kStatusOk) FatalDatabaseError(con, engine, files, message, status);
  // The engine vouches for the structure; the fields are the catalogue's
  // business. The header is read as bytes beside the engine's handle.
  std::string header(kTableHeaderLength, '\0');
  int64_t size = -1;
  FileState fs;
  int handle = -1;
  OpenFileForReading(fs, files.tableName, handle);
  if (handle >= 0) {
    size = FileSize(fs, handle);
    ReadBlock(fs, handle, header);  // a short file leaves zeros: the check fails
    CloseFile(fs, handle);
  }
  status = size < 0 ? kStatusNotDbf : CheckTableLayout(header, static_cast<uint64_t>(size));
  if (status != kStatusOk) {
    int ignored = 0;
    CloseTable(engine, files.tableHandle, ignored, kCloseNoRewrite);
    FatalDatabaseError(con, engine, files, message, status);
  }
}

void CloseDatabaseFiles(Console& con, TableEngine& engine, CatalogueFiles& files) {
  CloseIndexFiles(con, engine, files);
  CloseTableFile(con, engine, files);
  // Closed cleanly: the record replaces the marker, so the next start needs
  // no repair. When it cannot be made the next start rebuilds, which is safe.
  if (!files.closeRecordHolds) files.closeRecordHolds = RecordCleanClose(files);
  EndRun(files.run);
}

void CloseIndexFiles(Console& con, TableEngine& engine, CatalogueFiles& files) {
  for (int index = 0; index < kIndexCount; ++index) {
    int status = 0;
    CloseIndex(engine, files.indexHandles[index], status);
    files.indexHandles[index] = 0;
    if (status != kStatusOk)
      FatalDatabaseError(con, engine, files, "Error closing index file: " + files.indexNames[index],
                         status);
  }
}

void CloseTableFile(Console& con, TableEngine& engine, CatalogueFiles& files) {
  int status = 0;
  CloseTable(engine, files.tableHandle, status, files.closeMode);
  files.tableHandle = 0;
  if (status != kStatusOk)
    FatalDatabaseError(con, engine, files, "Error closing database file: " + files.tableName,
                       status);
}

void MarkCatalogueChanging(Console& con, CatalogueFiles& files) {
  // A change in place needs the journal beside the table: a folder that
  // cannot take it is found out before anything is written.
  if (!files.run.armed) RequireFolderFor(con, files, JournalNameFor(files.tableName));
  files.closeRecordHolds = false;
  if (ArmRunMarker(files.run)) return;
  files.fileState.errorNumber = FileErrorNumberFor(errno);
  FatalDosError(con, files, "Can't write " + files.runName);
}

void RequireFolderFor(Console& con, CatalogueFiles& files, const std::string& newFile) {
  if (!FolderTakesNewFiles(newFile)) RefuseReadOnlyFolder(con, files, newFile);
}

void FatalDatabaseError(Console& con, TableEngine& engine, CatalogueFiles& files,
                        const std::string& message, int status) {
  ClearScreen(con);
  PrintLine(con, " Fatal DBF error ");
  PrintLine(con, message);
  PrintLine(con, "Table engine error " + std::to_string(status));
  PrintLine(con, StatusText(status));
  int ignored = 0;
  for (int& handle : files.indexHandles) {
    CloseIndex(engine, handle, ignored);
    handle = 0;
  }
  CloseTable(engine, files.tableHandle, ignored,
             files.creatingTable ? kCloseNoRewrite : files.fatalCloseMode);
  files.tableHandle = 0;
  EndRun(files.run);  // an armed marker stays, so the next start rebuilds
  Flush(con);
  EndProgram(kFatalExitCode);
}

void FatalDosError(Console& con, CatalogueFiles& files, const std::string& message) {
  ClearScreen(con);
  PrintLine(con, " Fatal DOS error ");
  PrintLine(con, message);
  PrintLine(con, FileErrorText(FileErrorCode(files.fileState)));
  EndRun(files.run);
  Flush(con);
  EndProgram(kFatalExitCode);
}

}  // namespace taplog
