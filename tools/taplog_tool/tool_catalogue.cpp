#include "tool_catalogue.h"

#include <string>
#include <vector>

#include "config/configuration.h"
#include "console/base/files.h"
#include "output_stream.h"

namespace taplog::tool {

void ToolCatalogueUser::Notice(const std::string& line) {
  std::fprintf(messages_, "%s\n", line.c_str());
}

void ReportCatalogueFailure(const CatalogueFailure& failure, std::FILE* err) {
  for (const std::string& line : failure.lines) std::fprintf(err, "%s\n", line.c_str());
}

ToolCatalogue::ToolCatalogue(std::FILE* messageStream) : user(messageStream), messages(messageStream) {
  // The lock names the tool to a program it keeps off, and the tool's own
  // refusal carries its name as its other messages do.
  files.programName = "taplog-tool";
  files.refusalPrefix = "taplog-tool: ";
  LoadBuiltInCodeTables(codes);
}

bool CatalogueTableExists(const std::string& baseName) {
  FileState fs;
  return FileExists(fs, baseName + ".DBF") == -1;
}

void SayNoCatalogue(const std::string& baseName, std::FILE* err) {
  const std::string demonstration = "SAMPLE";
  if (baseName != demonstration && CatalogueTableExists(demonstration)) {
    std::fprintf(err, "taplog-tool: no catalogue %s here; the demonstration catalogue is --base %s\n",
                 baseName.c_str(), demonstration.c_str());
  } else {
    std::fprintf(err, "taplog-tool: no catalogue %s in this folder (%s.DBF not found)\n",
                 baseName.c_str(), baseName.c_str());
  }
}

bool OpenToolCatalogue(ToolCatalogue& catalogue, const std::string& baseName,
                       bool createWhenMissing) {
  NameCatalogueFiles(catalogue.files, baseName);
  if (!createWhenMissing && !CatalogueTableExists(baseName)) {
    SayNoCatalogue(baseName, catalogue.messages);
    return false;
  }
  LoadCatalogueNames(baseName, catalogue.codes);
  // The tool's writes reach the disk when it closes the files (or builds
  // indexes anew); the run marker covers a run that dies before that, as in
  // the program.
  SetSyncWrites(catalogue.engine, false);
  // The tool's user answers the first-run question yes without asking.
  if (!CheckDatabaseFiles(catalogue.user, catalogue.engine, catalogue.files)) return false;
  OpenDatabaseFiles(catalogue.user, catalogue.engine, catalogue.files);
  return true;
}

bool OpenToolCatalogueForOutput(ToolCatalogue& catalogue, const std::string& baseName,
                                std::FILE* out) {
  try {
    if (OpenToolCatalogue(catalogue, baseName, false)) return true;
  } catch (const CatalogueFailure&) {  // refused by the catalogue layer: the caller says why
    RemoveEmptyOutputFile(out);
    throw;
  }
  RemoveEmptyOutputFile(out);
  return false;
}

void CloseToolCatalogue(ToolCatalogue& catalogue) {
  // The tool's writes go unsynced; closing with syncs on forces every changed
  // file to the disk before the close is recorded.
  SetSyncWrites(catalogue.engine, true);
  CloseDatabaseFiles(catalogue.engine, catalogue.files);
}

void LoadCatalogueNames(const std::string& baseName, CodeTables& codes) {
  Settings settings;
  LoadCatalogueConfiguration(baseName, settings, codes);
}

void LoadCatalogueConfiguration(const std::string& baseName, Settings& settings,
                                CodeTables& codes) {
  LoadBuiltInCodeTables(codes);
  settings = Settings{};
  const std::string name = ConfigurationFileName(baseName);
  if (!NonFileAt(name).empty()) return;
  std::vector<std::string> lines;
  if (ReadConfigurationLines(name, lines) != 0) return;
  ApplyConfigurationLines(lines, settings, codes);
}

void ForEachInOrder(ToolCatalogue& catalogue, int order, const RecordVisit& visit) {
  TableEngine& engine = catalogue.engine;
  CatalogueFiles& files = catalogue.files;
  const int index = order - 1;
  std::string key, buffer;
  uint32_t recordNumber = 0;
  int status = 0;
  TapeRecord record;
  PositionIndex(engine, files.indexHandles[index], status, key, recordNumber, PositionMode::FIRST);
  while (status == kStatusOk) {
    ReadRecord(engine, files.tableHandle, status, recordNumber, buffer);
    if (status != kStatusOk)
      FatalDatabaseError(engine, files, " /Can't read record from [" + files.tableName + "] ",
                         status);
    record.SetImage(buffer);
    // An index entry of an erased record (other dBASE programs leave them)
    // is passed over.
    if (!record.Deleted() && !visit(record, recordNumber)) return;
    PositionIndex(engine, files.indexHandles[index], status, key, recordNumber, PositionMode::NEXT);
  }
  // A damaged index ends as in the program: the run marker stays armed, so
  // the next start rebuilds the indexes.
  if (status != kStatusEndOfIndex)
    FatalDatabaseError(engine, files, "Can't read database INDEX file: " + files.indexNames[index],
                       status);
}

void ForEachInTapeOrder(ToolCatalogue& catalogue, const RecordVisit& visit) {
  ForEachInOrder(catalogue, 1, visit);
}

}  // namespace taplog::tool
