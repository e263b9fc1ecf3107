/*
 * Checks a catalogue's table and indexes and prints the findings with an exit status. The table is
 * read first, because the facts gathered from it are what each index is compared with; lines and
 * counts collect in one CheckReport. The command claims the catalogue before that check, then adds
 * notes on an import cut short or on a last run that did not end as recorded. Notes leave the exit
 * status alone; faults and unreadable files change it.
 */
#include "catalogue_check.h"

#include "catalogue/clean_close_note.h"
#include "catalogue/import_guard.h"
#include "check_support.h"
#include "console/base/text.h"
#include "exit_status.h"
#include "output_stream.h"
#include "tool_catalogue.h"

namespace taplog::tool {

using check::CheckIndex;
using check::CheckTable;
using check::Report;
using check::TableFacts;

CheckReport CheckCatalogueFiles(const std::string& baseName) {
  CheckReport result;
  Report r(result);
  const std::string tableName = baseName + ".DBF";
  const TableFacts facts = CheckTable(r, tableName);
  for (int index = 0; index < kIndexCount; ++index)
    CheckIndex(r, baseName + std::to_string(index + 1) + ".NDX", index, facts);
  FileState fs;
  // FileExists answers -1 for a file that is there.
  if (FileExists(fs, tableName + ".JNL") == -1)
    r.Note(tableName + ".JNL", "a change in place was under way when a run ended; opening the catalogue finishes it");
  return result;
}

int RunCheck(const std::string& baseName, std::FILE* out, std::FILE* err) {
  if (!CatalogueTableExists(baseName)) {
    SayNoCatalogue(baseName, err);
    return kExitFailed;
  }
  ToolCatalogue catalogue(err);
  NameCatalogueFiles(catalogue.files, baseName);
  ClaimCatalogue(catalogue.files);
  CheckReport report = CheckCatalogueFiles(baseName);
  if (ImportUnfinished(catalogue.files)) {
    report.lines.push_back("note  " + ImportGuardName(catalogue.files) +
                           ": an import was cut short; the next start of taplog or taplog-tool "
                           "takes its rows out again");
    ++report.notes;
  }
  // The files are compared with the note of the last close only when that run closed cleanly, so
  // at most one of these two notes appears.
  if (catalogue.files.lastRunUnclean) {
    report.lines.push_back("note  " + catalogue.files.runName +
                           ": the last run ended with the catalogue open; the next start of "
                           "taplog rebuilds the indexes");
    ++report.notes;
  } else {
    const std::string& noteText = catalogue.files.run.found;
    const std::string changed = FileChangedSinceClose(catalogue.files, noteText);
    if (!changed.empty()) {
      report.lines.push_back("note  " + catalogue.files.runName + ": " +
                             ChangeSinceCloseText(changed, noteText) +
                             "; the next start of taplog rebuilds the indexes");
      ++report.notes;
    }
  }
  OutputStream output(out);
  for (const std::string& line : report.lines) output.WriteLine(line);
  output.WriteLine("catalogue " + baseName + ": " +
                   (report.faults == 0 ? "sound" : Counted(report.faults, "fault") + " found"));
  const int written = FinishOutput(output, "check", err);
  // Failed output or an unreadable file outranks faults: the faults status is returned only when
  // the report was written and every file could be read.
  if (written != kExitSuccess || report.unreadable) return kExitFailed;
  return report.faults == 0 ? kExitSuccess : kExitFaultsFound;
}

}  // namespace taplog::tool
