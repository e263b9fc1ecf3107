// The catalogue as taplog-tool opens it: through the catalogue layer's own
// start-up path (the catalogue's lock, which names taplog-tool to a program
// it keeps off and is refused as "taplog-tool: <base> is open in taplog";
// the repair after a run that died
// with the catalogue open or with indexes missing, the checks of the four
// files), with the layer's notices on the tool's standard error instead of
// a screen. A failure inside the layer ends the command by its
// CatalogueFailure, which RunTaplogTool reports on standard error and turns
// into exit status 2.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "catalogue/catalogue_files.h"
#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "config/configuration.h"
#include "records/code_tables.h"

namespace taplog::tool {

// The catalogue layer as the tool hears it: each notice a line on the
// messages stream. The first-run question is never asked (a missing
// catalogue is made as if the answer were yes) and progress goes unseen.
class ToolCatalogueUser : public CatalogueUser {
 public:
  explicit ToolCatalogueUser(std::FILE* messages) : messages_(messages) {}
  void Notice(const std::string& line) override;

 private:
  std::FILE* messages_;
};

// The failure's lines on err, one to a line, as the layer words them.
void ReportCatalogueFailure(const CatalogueFailure& failure, std::FILE* err);

struct ToolCatalogue {
  explicit ToolCatalogue(std::FILE* messages);
  ToolCatalogue(const ToolCatalogue&) = delete;
  ToolCatalogue& operator=(const ToolCatalogue&) = delete;

  ToolCatalogueUser user;
  TableEngine engine;
  CatalogueFiles files;
  CodeTables codes;  // built-in tables with the names of "<base>.CFG"
  std::FILE* messages;
};

// True when "<base>.DBF" exists in the current folder.
bool CatalogueTableExists(const std::string& baseName);

// Tells on err that the catalogue is not in this folder; when the
// demonstration catalogue is, how to reach it ("no catalogue TAPLOG here;
// the demonstration catalogue is --base SAMPLE").
void SayNoCatalogue(const std::string& baseName, std::FILE* err);

// Opens the catalogue for a command. Without createWhenMissing a missing
// table is refused (message, false); with it a missing catalogue is created
// empty, without the program's first-run question. A table without some of
// its indexes gets them rebuilt, as the program does after its question.
bool OpenToolCatalogue(ToolCatalogue& catalogue, const std::string& baseName,
                       bool createWhenMissing);

// OpenToolCatalogue without creating, for a command whose results go to
// out: when the catalogue cannot be opened (false, or the catalogue layer's
// CatalogueFailure, passed on), the empty file the shell made for out is removed
// (RemoveEmptyOutputFile), so a failed export leaves no empty file behind.
bool OpenToolCatalogueForOutput(ToolCatalogue& catalogue, const std::string& baseName,
                                std::FILE* out);

// Closes the four files as Quit does, every change forced to the disk first
// (the close is recorded in the run file, the lock is let go).
void CloseToolCatalogue(ToolCatalogue& catalogue);

// The built-in code tables with the category and origin names of
// "<base>.CFG" when it can be read (the built-in names otherwise). Never
// creates the file.
void LoadCatalogueNames(const std::string& baseName, CodeTables& codes);
// The same with the settings of the file (the initial ones without it).
void LoadCatalogueConfiguration(const std::string& baseName, Settings& settings,
                                CodeTables& codes);

// Visits every live record in the order of index `order` (1 tape number,
// 2 title, 3 cabinet) with its record number, until visit gives false. A
// failing index or table is a fatal failure (CatalogueFailure).
using RecordVisit = std::function<bool(const TapeRecord&, uint32_t)>;
void ForEachInOrder(ToolCatalogue& catalogue, int order, const RecordVisit& visit);
// The same in tape-number order (index 1).
void ForEachInTapeOrder(ToolCatalogue& catalogue, const RecordVisit& visit);

}  // namespace taplog::tool
