// The run-long state of the program, owned by the start-up and passed by
// reference to the operations that need it. Nothing of it is global, so two
// programs can run side by side in one test.
#pragma once

#include <string>

#include "catalogue/catalogue_files.h"
#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "config/configuration.h"
#include "config/configuration_screen.h"
#include "console/screen/console.h"
#include "console/widgets/menu_bar.h"
#include "console/widgets/text_window.h"
#include "records/code_tables.h"
#include "records/viewer.h"
#include "shell/browser.h"
#include "console/screen/colour_scheme.h"

namespace taplog {

// The menu numbers of the last menu interaction and what the bar reported.
struct MenuState {
  int menu = 0;
  int item = 1;
  bool selectionMode = false;  // the bar's help line holds row 24
};

struct App {
  explicit App(Console& console) : con(console) {}
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Console& con;
  std::string baseName;  // "TAPLOG" or "SAMPLE"
  Settings settings;
  ColourTable colours;
  CodeTables codes;
  TableEngine engine;
  CatalogueFiles files;
  BrowserState browser;
  TapeRecord currentRecord;   // the record every command loads and fills
  TapeRecord previousRecord;  // a record's values before a change
  TextWindow descriptionWindow;  // the record form's two text windows, kept
  TextWindow awardsWindow;       // for the run (cursor, view, insert mode)
  MenuBar menuBar;
  MenuState menu;
  ViewStep viewStep = ViewStep::None;
  bool statusRepaint = true;  // row 24 must be painted on the next pass
  std::string searchText;     // the last search's text, shown by the next
  ConfigurationScreenState configurationScreen;  // where it was left
};

}  // namespace taplog
