// Shared pieces of the whole-program scenarios: a program started on a
// catalogue and a configuration built in a fresh folder, and readers for
// what the browser shows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "records/code_tables.h"
#include "shell/program.h"
#include "support/catalogue_fixture.h"
#include "support/program_driver.h"
#include "support/screen_asserts.h"
#include "support/temp_dir.h"

namespace taplog::testing {

// <base>.CFG with the colour setting and the built-in names, or the names
// of tables, saved as the configuration screen saves it.
inline void WriteConfigurationFile(const std::string& base, bool colourOn,
                                   const CodeTables& tables) {
  Settings settings;
  settings.ColourOn = colourOn;
  WriteWholeFile(ConfigurationFileName(base), "");
  SaveConfiguration(base, settings, tables);
}
inline void WriteConfigurationFile(const std::string& base, bool colourOn) {
  CodeTables tables;
  LoadBuiltInCodeTables(tables);
  WriteConfigurationFile(base, colourOn, tables);
}

class ProgramTest : public ::testing::Test {
 protected:
  // Builds SAMPLE's configuration and catalogue, starts the program and
  // chooses the demonstration catalogue.
  void StartSample(const std::vector<TapeRecord>& records, bool colourOn = true) {
    WriteConfigurationFile("SAMPLE", colourOn);
    CreateCatalogue("SAMPLE", records);
    driver = std::make_unique<ProgramDriver>(RunTaplog);
    driver->Type("d");
    ASSERT_TRUE(driver->WaitIdle());
  }
  ProgramDriver& d() { return *driver; }
  const Console& screen() { return driver->screen(); }

  // The title shown on page row 1-20 at column stop 0 (trailing blanks off).
  std::string TitleOnRow(int pageRow) {
    std::string text = RowText(screen(), pageRow + 2).substr(44, 35);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Page row (1-20) under the highlight bar, 0 when none is shown.
  int BarRow() {
    for (int row = 1; row <= 20; ++row) {
      const Console& con = screen();
      bool lit = true;
      for (int column = 2; column <= 79 && lit; ++column) {
        lit = con.cells[(row + 1) * kScreenColumns + column - 1].attr == 112;
      }
      if (lit) return row;
    }
    return 0;
  }
  std::string TitleUnderBar() { return TitleOnRow(BarRow()); }
  bool RowBlank(int pageRow) {
    std::string text = RowText(screen(), pageRow + 2).substr(1, 78);
    return text == std::string(78, ' ');
  }

  TempDir dir;
  std::unique_ptr<ProgramDriver> driver;
};

}  // namespace taplog::testing
