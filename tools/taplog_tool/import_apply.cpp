/*
 * Adds imported records to the open catalogue so that either all of them stay or none does. The
 * calls run Begin, Append for each record, then Finish, which commits or undoes. The shared state
 * is outcome_: while it reads Added the import is still good, and the first problem to change it
 * decides both what is reported and that the records come out again.
 */
#include "import_apply.h"

#include <cerrno>
#include <cstring>

#include "catalogue/import_guard.h"
#include "catalogue/index_rebuild.h"
#include "catalogue/record_storage.h"
#include "tool_catalogue.h"

namespace taplog::tool {

namespace {

// Closes whatever a failure left open, statuses ignored: the table is
// opened again to be cut back.
void CloseQuietly(TableEngine& engine, CatalogueFiles& files) {
  int ignored = 0;
  // A handle of 0 means not open. Each one is zeroed after its close so that it cannot be closed
  // twice.
  for (int& handle : files.indexHandles) {
    if (handle != 0) CloseIndex(engine, handle, ignored);
    handle = 0;
  }
  if (files.tableHandle != 0) CloseTable(engine, files.tableHandle, ignored, kCloseCarryOn);
  files.tableHandle = 0;
}

}  // namespace

std::string WriteFailureText(const ImportOutcome& outcome) {
  if (outcome.error == ENOSPC || outcome.error == EDQUOT) return "the disk is full";
  if (outcome.error == EFBIG) return outcome.written + " cannot grow past the file size limit";
  std::string text = "cannot write " + outcome.written;
  if (outcome.error != 0) text += ": " + std::string(std::strerror(outcome.error));
  return text;
}

ImportWriter::ImportWriter(ToolCatalogue& catalogue, const StopSignals& stop)
    : catalogue_(catalogue), stop_(stop) {}

bool ImportWriter::Begin() {
  ToolCatalogue& c = catalogue_;
  // The count before the first new record is what TakeBack later returns to: with 120 records at
  // the start and 30 appended, an undo goes back to 120.
  startCount_ = RecordCount(c.engine, c.files.tableHandle);
  MarkCatalogueChanging(c.files);
  if (!BeginImport(c.files, startCount_)) {
    GiveUp(ImportEnd::Failed, errno, ImportGuardName(c.files));
    return false;
  }
  // Set only once the import's record exists. If Begin failed, Finish just returns the outcome and
  // undoes nothing, as no record was added.
  begun_ = true;
  return true;
}

bool ImportWriter::Append(TapeRecord& record) {
  if (outcome_.end != ImportEnd::Added) return false;
  if (stop_.Requested()) {
    outcome_.end = ImportEnd::Stopped;
    return false;
  }
  ToolCatalogue& c = catalogue_;
  // Changes the caller's record in place before its image is written.
  NormaliseRecord(record);
  int status = 0;
  uint32_t recordNumber = 0;
  WriteRecord(c.engine, c.files.tableHandle, status, recordNumber, record.Image());
  if (status != kStatusOk) {
    GiveUp(ImportEnd::Failed, errno, c.files.tableName);
    return false;
  }
  ++added_;
  return true;
}

void ImportWriter::GiveUp(ImportEnd end, int error, const std::string& written) {
  // Only the first reason is kept. An import stopped in Append stays Stopped, although Finish then
  // also finds the count short.
  if (outcome_.end == ImportEnd::Added) outcome_ = {end, error, written};
}

ImportOutcome ImportWriter::Finish(uint64_t expected) {
  if (!begun_) return outcome_;
  if (added_ != expected) GiveUp(ImportEnd::ReadOtherwise);
  if (stop_.Requested()) GiveUp(ImportEnd::Stopped);
  if (outcome_.end != ImportEnd::Added) {
    TakeBack(false);
    return outcome_;
  }
  ToolCatalogue& c = catalogue_;
  // Names what is being worked on, for the message if a step below throws; it changes once the
  // table is closed.
  std::string writing = c.files.tableName;
  // A failure inside the catalogue layer here is told in the import's own
  // words, not by the layer's fatal lines.
  try {
    SetSyncWrites(c.engine, true);  // the table's close forces it to the disk
    CloseIndexFiles(c.engine, c.files);
    CloseTableFile(c.engine, c.files);
    writing = "the new indexes";
    c.files.indexesNeedRebuild = true;
    OpenDatabaseFiles(c.user, c.engine, c.files);
    // The last chance to stop: after EndImport succeeds the import stands.
    if (stop_.Requested()) {
      GiveUp(ImportEnd::Stopped);
    } else if (!EndImport(c.files)) {
      GiveUp(ImportEnd::Failed, errno, ImportGuardName(c.files));
    } else {
      return outcome_;
    }
  } catch (const CatalogueFailure&) {
    GiveUp(ImportEnd::Failed, errno, writing);
  }
  // A fatal end let the lock go; it is taken again to undo.
  ClaimCatalogue(c.files);
  TakeBack(true);
  return outcome_;
}

// The files are closed before the table is cut back and opened again after it. Append touches no
// index, so the old ones still fit unless Finish had begun rebuilding; only then are temporary
// files removed and the indexes built once more.
void ImportWriter::TakeBack(bool indexesRebuilt) {
  ToolCatalogue& c = catalogue_;
  CloseQuietly(c.engine, c.files);
  TakeImportBack(c.engine, c.files, startCount_);
  if (indexesRebuilt) {
    RemoveTemporaryFiles(c.files);
    c.files.indexesNeedRebuild = true;
  }
  OpenDatabaseFiles(c.user, c.engine, c.files);
}

}  // namespace taplog::tool
