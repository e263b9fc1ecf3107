#include "tool_catalogue.h"

#include <fstream>
#include <sstream>

#include "config/configuration.h"
#include "console/files.h"

namespace taplog::tool {

ToolCatalogue::ToolCatalogue(std::FILE* messageStream) : messages(messageStream) {
  con.lineOutput = messageStream;
  LoadBuiltInCodeTables(codes);
}

bool CatalogueTableExists(const std::string& baseName) {
  FileState fs;
  return FileExists(fs, baseName + ".DBF") == -1;
}

bool OpenToolCatalogue(ToolCatalogue& catalogue, const std::string& baseName,
                       bool createWhenMissing) {
  NameCatalogueFiles(catalogue.files, baseName);
  if (!createWhenMissing && !CatalogueTableExists(baseName)) {
    std::fprintf(catalogue.messages, "taplog-tool: no catalogue %s in this folder (%s not found)\n",
                 baseName.c_str(), catalogue.files.tableName.c_str());
    return false;
  }
  LoadCatalogueNames(baseName, catalogue.codes);
  // The tool's writes reach the disk when it closes the files (or builds
  // indexes anew); the run marker covers a run that dies before that, as in
  // the program.
  SetSyncWrites(catalogue.engine, false);
  catalogue.files.createWithoutAsking = true;
  CheckDatabaseFiles(catalogue.con, catalogue.engine, catalogue.files);
  OpenDatabaseFiles(catalogue.con, catalogue.engine, catalogue.files);
  return true;
}

void CloseToolCatalogue(ToolCatalogue& catalogue) {
  // The tool's writes go unsynced; closing with syncs on forces every changed
  // file to the disk before the close is recorded.
  SetSyncWrites(catalogue.engine, true);
  CloseDatabaseFiles(catalogue.con, catalogue.engine, catalogue.files);
}

void LoadCatalogueNames(const std::string& baseName, CodeTables& codes) {
  LoadBuiltInCodeTables(codes);
  std::ifstream in(ConfigurationFileName(baseName), std::ios::binary);
  if (!in) return;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Settings settings;
  ApplyConfigurationLines(SplitConfigurationLines(bytes.str()), settings, codes);
}

void ForEachInOrder(ToolCatalogue& catalogue, int order, const RecordVisit& visit) {
  TableEngine& engine = catalogue.engine;
  CatalogueFiles& files = catalogue.files;
  const int index = order - 1;
  std::string key, buffer;
  uint32_t recordNumber = 0;
  int status = 0;
  TapeRecord record;
  PositionIndex(engine, files.indexHandles[index], status, key, recordNumber, FIRST);
  while (status == kStatusOk) {
    ReadRecord(engine, files.tableHandle, status, recordNumber, buffer);
    if (status != kStatusOk)
      FatalDatabaseError(catalogue.con, engine, files,
                         " /Can't read record from [" + files.tableName + "] ", status);
    record.SetImage(buffer);
    // An index entry of an erased record (other dBASE programs leave them)
    // is passed over.
    if (!record.Deleted() && !visit(record, recordNumber)) return;
    PositionIndex(engine, files.indexHandles[index], status, key, recordNumber, NEXT);
  }
  // A damaged index ends as in the program: the run marker stays armed, so
  // the next start rebuilds the indexes.
  if (status != kStatusEndOfIndex)
    FatalDatabaseError(catalogue.con, engine, files,
                       "Can't read database INDEX file: " + files.indexNames[index], status);
}

void ForEachInTapeOrder(ToolCatalogue& catalogue, const RecordVisit& visit) {
  ForEachInOrder(catalogue, 1, visit);
}

}  // namespace taplog::tool
