#include "catalogue_check.h"

#include "catalogue/close_record.h"
#include "catalogue/import_guard.h"
#include "check_support.h"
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
  if (FileExists(fs, tableName + ".JNL") == -1)
    r.Note(tableName + ".JNL", "a change in place was under way when a run ended; opening the catalogue finishes it");
  return result;
}

int RunCheck(const std::string& baseName, std::FILE* out, std::FILE* err) {
  if (!CatalogueTableExists(baseName)) {
    std::fprintf(err, "taplog-tool: no catalogue %s in this folder (%s.DBF not found)\n",
                 baseName.c_str(), baseName.c_str());
    return 2;
  }
  ToolCatalogue catalogue(err);
  NameCatalogueFiles(catalogue.files, baseName);
  ClaimCatalogue(catalogue.con, catalogue.files);
  CheckReport report = CheckCatalogueFiles(baseName);
  if (ImportUnfinished(catalogue.files)) {
    report.lines.push_back("note  " + ImportGuardName(catalogue.files) +
                           ": an import was cut short; the next start of taplog or taplog-tool "
                           "takes its rows out again");
    ++report.notes;
  }
  if (catalogue.files.lastRunUnclean) {
    report.lines.push_back("note  " + catalogue.files.runName +
                           ": the last run ended with the catalogue open; the next start of "
                           "taplog rebuilds the indexes");
    ++report.notes;
  } else {
    const std::string changed = FileChangedSinceClose(catalogue.files, catalogue.files.run.found);
    if (!changed.empty()) {
      report.lines.push_back("note  " + changed +
                             ": not as TAPLOG's last clean close left it (or no close is "
                             "recorded); the next start of taplog rebuilds the indexes");
      ++report.notes;
    }
  }
  for (const std::string& line : report.lines) std::fprintf(out, "%s\n", line.c_str());
  if (report.faults == 0) {
    std::fprintf(out, "catalogue %s: sound\n", baseName.c_str());
  } else {
    std::fprintf(out, "catalogue %s: %d %s found\n", baseName.c_str(), report.faults,
                 report.faults == 1 ? "fault" : "faults");
  }
  if (std::fflush(out) != 0) return 2;
  if (report.unreadable) return 2;
  return report.faults == 0 ? 0 : 1;
}

}  // namespace taplog::tool
