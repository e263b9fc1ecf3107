#include "catalogue/catalogue_files.h"

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "catalogue/clean_close_note.h"
#include "catalogue/import_guard.h"
#include "catalogue/index_rebuild.h"
#include "catalogue/tape_record.h"

namespace taplog {

namespace {

bool Exists(CatalogueFiles& files, const std::string& name) {
  return FileExists(files.fileState, name) == -1;
}

void CreateTableFile(TableEngine& engine, CatalogueFiles& files) {
  // Built under the temporary name and renamed when whole, so a run that
  // dies half way never leaves a table that is no table.
  int status = 0;
  files.creatingTable = true;
  OpenTable(engine, files.tableHandle, status, files.tableTempName, files.fileType,
            files.tableCreateMode);
  if (status != kStatusOk)
    FatalDatabaseError(engine, files, "Can't create new database file: " + files.tableName, status);
  for (const FieldLayout& field : kFields) {
    int fieldNumber = 0;
    DefineField(engine, files.tableHandle, status, fieldNumber, field.name, "C", field.width, 0);
  }
  EndDefinition(engine, files.tableHandle, status);
  if (status != kStatusOk)
    FatalDatabaseError(engine, files, "Failed to access: " + files.tableName, status);
  files.creatingTable = false;
  CloseTableFile(engine, files);
  if (!SyncFile(files.tableTempName)) {
    files.fileState.errorNumber = FileErrorNumberFor(errno);
    FatalDosError(files, "Can't write " + files.tableTempName);
  }
  CommitTable(files);
}

// Lets the catalogue go and gives up with lines: a run file this start
// created goes too, so no file is left behind.
[[noreturn]] void GiveUp(CatalogueFiles& files, CatalogueFailure::Kind kind,
                         std::vector<std::string> lines, int status = 0) {
  EndRun(files.run);
  throw CatalogueFailure{kind, std::move(lines), status};
}

// A catalogue name held by something that is no file (a folder, say) is not
// a missing file: creating the catalogue over it would fail half way, after
// replacing the indexes. The start says what is there and gives up,
// touching nothing.
void RefuseWhatIsNoFile(CatalogueFiles& files) {
  std::string names[1 + kIndexCount] = {files.tableName};
  for (int index = 0; index < kIndexCount; ++index) names[1 + index] = files.indexNames[index];
  for (const std::string& name : names) {
    const std::string other = NonFileAt(name);
    if (other.empty()) continue;
    GiveUp(files, CatalogueFailure::Kind::kRefused,
           {name + " is " + other + ", not a catalogue file.",
            "It is left as it is: move it away and start again."});
  }
}

std::string StatusText(int status) {
  std::string text;
  ErrorText(status, text);
  return text;
}

[[noreturn]] void RefuseHeldCatalogue(CatalogueFiles& files) {
  const std::string& holder = files.run.holder;
  GiveUp(files, CatalogueFailure::Kind::kRefused,
         {files.refusalPrefix + files.baseName + " is open in " +
          (holder.empty() ? "another program" : holder)});
}

[[noreturn]] void RefuseReadOnlyFolder(CatalogueFiles& files, const std::string& newFile) {
  GiveUp(files, CatalogueFailure::Kind::kReadOnlyFolder,
         {files.refusalPrefix + "cannot create " + newFile +
          ": the folder is read-only; the catalogue is left as it is"});
}

// Locks the table when it is there and not locked by this run yet.
void HoldTable(CatalogueFiles& files) {
  files.run.program = files.programName;
  int error = 0;
  switch (LockTableFile(files.run, files.tableName, error)) {
    case RunLockResult::kTaken:
      return;
    case RunLockResult::kInUse:
      RefuseHeldCatalogue(files);
    case RunLockResult::kFailed:
      files.fileState.errorNumber = FileErrorNumberFor(error);
      FatalDosError(files, "Can't lock the catalogue: " + files.tableName);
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

void ClaimCatalogue(CatalogueFiles& files) {
  if (RunLockHeld(files.run)) return;
  HoldTable(files);  // first: a refused program touches nothing, the run file included
  int error = 0;
  switch (TakeRunLock(files.run, files.runName, error)) {
    case RunLockResult::kTaken:
      files.lastRunUnclean = files.run.armed;
      files.indexesNeedRebuild |= files.run.armed;
      return;
    case RunLockResult::kInUse:
      RefuseHeldCatalogue(files);
    case RunLockResult::kFailed:
      if (IsRefusedCreation(error) && !Exists(files, files.runName))
        RefuseReadOnlyFolder(files, files.runName);
      files.fileState.errorNumber = FileErrorNumberFor(error);
      FatalDosError(files, "Can't lock the catalogue: " + files.runName);
  }
}

bool CheckDatabaseFiles(CatalogueUser& user, TableEngine& engine, CatalogueFiles& files) {
  ClaimCatalogue(files);
  RefuseWhatIsNoFile(files);
  // An import cut short is undone before anything else (import_guard.h).
  const bool importUndone = UndoUnfinishedImport(user, engine, files);
  bool missing = !Exists(files, files.tableName);
  for (const std::string& name : files.indexNames) missing |= !Exists(files, name);
  if (missing) {
    if (!CreateDatabaseFiles(user, engine, files)) return false;
  } else if (importUndone) {
    // Its line is said; the indexes are rebuilt from the table cut back.
  } else if (files.lastRunUnclean) {
    user.Notice(files.tableName + " was not closed properly: rebuilding its three indexes ...");
  } else {
    const std::string changed = FileChangedSinceClose(files, files.run.found);
    files.cleanCloseNoteHolds = changed.empty();
    if (!changed.empty())
      user.Notice(ChangeSinceCloseText(changed, files.run.found) + ": rebuilding " +
                  (changed == files.tableName ? "its" : "the") + " three indexes ...");
    files.indexesNeedRebuild |= !changed.empty();
  }
  // A table that came after the claim (made by this check, or by another
  // program meanwhile, which then has it) is held from here on.
  HoldTable(files);
  PlaceTemporaryFiles(files);
  RemoveTemporaryFiles(files);
  return true;
}

bool CreateDatabaseFiles(CatalogueUser& user, TableEngine& engine, CatalogueFiles& files) {
  if (!user.ConfirmCreate()) {
    EndRun(files.run);  // a run file this start created goes too: no file is left behind
    return false;
  }
  if (Exists(files, files.tableName)) {
    // The records are kept: the opening builds all three indexes from them.
    user.Notice("Index files missing: rebuilding the three indexes from " + files.tableName +
                " ...");
    files.indexesNeedRebuild = true;
    return true;
  }
  CreateIndexFiles(engine, files);
  CreateTableFile(engine, files);
  files.indexesNeedRebuild = false;  // all four are new
  return true;
}

void CreateIndexFiles(TableEngine& engine, CatalogueFiles& files) {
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
      FatalDatabaseError(engine, files,
                         "Can't create new index for database file: " + files.indexNames[index],
                         status);
    CloseIndex(engine, handle, status);
    if (!SyncFile(tempName)) {
      files.fileState.errorNumber = FileErrorNumberFor(errno);
      FatalDosError(files, "Can't write " + tempName);
    }
  }
  CommitIndexTemps(files);
}

void OpenDatabaseFiles(CatalogueUser& user, TableEngine& engine, CatalogueFiles& files) {
  ClaimCatalogue(files);
  if (files.indexesNeedRebuild) {
    RebuildIndexesFromTable(user, engine, files);
    files.indexesNeedRebuild = false;
  }
  OpenIndexFiles(engine, files);
  OpenTableFile(engine, files);
}

void OpenIndexFiles(TableEngine& engine, CatalogueFiles& files) {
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
      MarkCatalogueChanging(files);
    FatalDatabaseError(engine, files, message, status);
  }
}

void OpenTableFile(TableEngine& engine, CatalogueFiles& files) {
  const std::string message = "Can't open database file: " + files.tableName;
  int status = 0;
  OpenTable(engine, files.tableHandle, status, files.tableName, files.fileType,
            files.tableOpenMode);
  if (status != kStatusOk) FatalDatabaseError(engine, files, message, status);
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
    FatalDatabaseError(engine, files, message, status);
  }
}

void CloseDatabaseFiles(TableEngine& engine, CatalogueFiles& files) {
  CloseIndexFiles(engine, files);
  CloseTableFile(engine, files);
  // Closed cleanly: the note replaces the marker, so the next start needs
  // no repair. When it cannot be made the next start rebuilds, which is safe.
  if (!files.cleanCloseNoteHolds) files.cleanCloseNoteHolds = RecordCleanClose(files);
  EndRun(files.run);
}

void CloseIndexFiles(TableEngine& engine, CatalogueFiles& files) {
  for (int index = 0; index < kIndexCount; ++index) {
    int status = 0;
    CloseIndex(engine, files.indexHandles[index], status);
    files.indexHandles[index] = 0;
    if (status != kStatusOk)
      FatalDatabaseError(engine, files, "Error closing index file: " + files.indexNames[index],
                         status);
  }
}

void CloseTableFile(TableEngine& engine, CatalogueFiles& files) {
  int status = 0;
  CloseTable(engine, files.tableHandle, status, files.closeMode);
  files.tableHandle = 0;
  if (status != kStatusOk)
    FatalDatabaseError(engine, files, "Error closing database file: " + files.tableName, status);
}

void MarkCatalogueChanging(CatalogueFiles& files) {
  // A change in place needs the journal beside the table: a folder that
  // cannot take it is found out before anything is written.
  if (!files.run.armed) RequireFolderFor(files, JournalNameFor(files.tableName));
  files.cleanCloseNoteHolds = false;
  if (ArmRunMarker(files.run)) return;
  files.fileState.errorNumber = FileErrorNumberFor(errno);
  FatalDosError(files, "Can't write " + files.runName);
}

void RequireFolderFor(CatalogueFiles& files, const std::string& newFile) {
  if (!FolderTakesNewFiles(newFile)) RefuseReadOnlyFolder(files, newFile);
}

void FatalDatabaseError(TableEngine& engine, CatalogueFiles& files, const std::string& message,
                        int status) {
  int ignored = 0;
  for (int& handle : files.indexHandles) {
    CloseIndex(engine, handle, ignored);
    handle = 0;
  }
  CloseTable(engine, files.tableHandle, ignored,
             files.creatingTable ? kCloseNoRewrite : files.fatalCloseMode);
  files.tableHandle = 0;
  // An armed marker stays, so the next start rebuilds.
  GiveUp(files, CatalogueFailure::Kind::kTableEngine,
         {" Fatal DBF error ", message, "Table engine error " + std::to_string(status),
          StatusText(status)},
         status);
}

void FatalDosError(CatalogueFiles& files, const std::string& message) {
  GiveUp(files, CatalogueFailure::Kind::kFileOperation,
         {" Fatal DOS error ", message, FileErrorText(FileErrorCode(files.fileState))});
}

}  // namespace taplog
