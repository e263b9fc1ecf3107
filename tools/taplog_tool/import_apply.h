// Adding an import's records to the open catalogue, all or nothing.
//
// Begin writes the record of the import under way (import_guard.h). Append
// adds each record at the end of the table, no index touched and nothing
// synced. Finish then forces the table to the disk, builds the three
// indexes anew from it and commits (EndImport). Whatever stops it before
// the commit (a stop signal, a failed write, a file that read otherwise
// the second time, a failure inside the index build) takes every new
// record out again here and now; a program killed outright leaves that to
// the next opening. In every case the catalogue is left open for the close.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/tape_record.h"
#include "stop_signals.h"

namespace taplog::tool {

struct ToolCatalogue;

enum class ImportEnd { Added, Stopped, Failed, ReadOtherwise };

struct ImportOutcome {
  ImportEnd end = ImportEnd::Added;
  int error = 0;         // errno of a failed write
  std::string written;   // what could not be written
};

// "the disk is full", "TAPLOG.DBF cannot grow past the file size limit",
// "cannot write TAPLOG.DBF: Input/output error".
std::string WriteFailureText(const ImportOutcome& outcome);

class ImportWriter {
 public:
  ImportWriter(ToolCatalogue& catalogue, const StopSignals& stop);

  // False when the record of the import could not be made (Failed).
  bool Begin();
  // False once the import has stopped or failed: nothing more goes in.
  bool Append(TapeRecord& record);
  // The import read otherwise than the first time (or its copy failed).
  void GiveUp(ImportEnd end, int error = 0, const std::string& written = "");
  // Commits when every one of the expected records went in, or takes them
  // all out again.
  ImportOutcome Finish(uint64_t expected);

 private:
  void TakeBack(bool indexesRebuilt);

  ToolCatalogue& catalogue_;
  const StopSignals& stop_;
  ImportOutcome outcome_;
  bool begun_ = false;
  uint32_t startCount_ = 0;
  uint64_t added_ = 0;
};

}  // namespace taplog::tool
