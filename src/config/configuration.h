// The settings and the configuration file <base>.CFG in the current folder:
// 59 text lines, each ending in CR LF:
//   1     "Color is ON" / "Color is OFF"
//   2     "Printer is using port " ONE / TWO / THREE / FOUR
//   3     "Printer Init characters are: " PrinterCodes
//   4     "Label Init characters are: " LabelCodes
//   5     "Label printing format is " NORMAL / COMPRESSED
//   6-32  category names 0-26, blanks at both ends removed
//   33-59 origin names 0-26, likewise
//
// The file is read once at start-up (LoadConfiguration, which first runs
// the creation dialog when the file cannot be opened) and written whole by
// SaveConfiguration after every change: the new file is written beside the
// old one and renamed over it, so a crash while saving leaves one of the two
// whole. Saving reports nothing to the user: when it fails the settings stay
// in memory and the file keeps its old content.
//
// A short or garbled file never stops the program. Lines are read as far as
// they go (a line ends at CR LF, or at a lone LF; lines over 500 characters
// are cut). A missing setting line gives colour on, port 1, the codes
// unchanged, format COMPRESSED. A missing name line, or one that does not
// begin with its own code in parentheses such as "(C)", gives the built-in
// name, so every name keeps the code at its second character. The next save
// writes all 59 lines again.
#pragma once

#include <string>
#include <vector>

#include "records/code_tables.h"

namespace taplog {

struct Console;

enum class LabelFormatKind { Normal = -1, Compressed = 0 };

struct Settings {
  bool ColourOn = false;
  int PrinterPort = 1;       // 1-4
  std::string PrinterCodes;  // character codes as typed, e.g. "27,14,36"
  std::string LabelCodes;
  LabelFormatKind LabelFormat = LabelFormatKind::Compressed;
};

constexpr int kConfigurationLines = 59;

// base + ".CFG", e.g. "TAPLOG.CFG".
std::string ConfigurationFileName(const std::string& baseName);

// Fills settings and the category and origin names of tables from the file.
// When it cannot be opened, runs CreateConfiguration first (which may end the
// program through EndProgram). REQUIRES: the built-in tables are loaded.
void LoadConfiguration(Console& con, const std::string& baseName, Settings& settings,
                       CodeTables& tables);

// The first-run dialog, printed at the cursor on the plain start-up screen:
// asks whether to create the file (any key but y/Y prints "No!" and ends the
// program) and whether to use colour, then creates and saves the file with
// port 1, no codes, format COMPRESSED and the names as they stand.
void CreateConfiguration(Console& con, const std::string& baseName, Settings& settings,
                         CodeTables& tables);

// Writes all settings and names (a port of 0 first becomes 1). The file must
// already exist and be writable, otherwise nothing is written. True when the
// new file is in place; the program's callers ignore the result.
bool SaveConfiguration(const std::string& baseName, Settings& settings,
                       const CodeTables& tables);

// The file's 59 lines as bytes, each line with its CR LF.
std::string ConfigurationText(const Settings& settings, const CodeTables& tables);

// Cuts a configuration file's bytes into its lines (at most 59; see above).
std::vector<std::string> SplitConfigurationLines(const std::string& bytes);

// Takes the settings and names from the lines of a file; lines beyond the
// vector's end count as missing.
void ApplyConfigurationLines(const std::vector<std::string>& lines, Settings& settings,
                             CodeTables& tables);

}  // namespace taplog
