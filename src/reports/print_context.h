// What the printing commands and the document viewer need of the run-long
// state: the console, the open catalogue, CurrentRecord, the settings, the
// code tables and the colour table. The shell builds one for each command.
#pragma once

#include "catalogue/catalogue_files.h"
#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "config/configuration.h"
#include "console/screen/colour_scheme.h"
#include "console/screen/console.h"
#include "records/code_tables.h"

namespace taplog {

struct PrintContext {
  Console& con;
  TableEngine& engine;
  CatalogueFiles& files;
  TapeRecord& current;
  const Settings& settings;
  const CodeTables& codes;
  const ColourTable& colours;
};

}  // namespace taplog
