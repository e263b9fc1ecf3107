// Loading the configuration at start-up, and the first-run dialog that
// creates the file when it is missing.
#include "config/configuration.h"

#include <algorithm>

#include "console/console.h"
#include "console/files.h"
#include "console/program_end.h"

namespace taplog {
namespace {

// Only the first 59 lines of at most 500 characters matter; a longer file is
// read this far and the lines beyond count as missing.
constexpr int64_t kLongestFileRead = 1 << 20;

// The file's bytes; false when it cannot be opened. A read that fails part
// way counts as an empty file.
bool ReadConfigurationFile(const std::string& name, std::string& bytes) {
  FileState fs;
  int handle = -1;
  // Opened for reading only, so a write-protected file still loads.
  OpenFileForReading(fs, name, handle);
  if (FileError(fs)) return false;
  const int64_t size = std::min(FileSize(fs, handle), kLongestFileRead);
  bytes.clear();
  if (size > 0) {
    bytes.assign(size_t(size), ' ');
    ReadBlock(fs, handle, bytes);
    if (FileError(fs)) bytes.clear();
  }
  CloseFile(fs, handle);
  return true;
}

bool IsYes(int key) { return key == 'y' || key == 'Y'; }
bool IsNo(int key) { return key == 'n' || key == 'N'; }

}  // namespace

void LoadConfiguration(Console& con, const std::string& baseName, Settings& settings,
                       CodeTables& tables) {
  std::string bytes;
  if (!ReadConfigurationFile(ConfigurationFileName(baseName), bytes)) {
    // The dialog saves exactly the settings it leaves in memory, so they are
    // kept as they are rather than read back (which, if the save failed,
    // would lose the colour choice).
    CreateConfiguration(con, baseName, settings, tables);
    return;
  }
  ApplyConfigurationLines(SplitConfigurationLines(bytes), settings, tables);
}

void CreateConfiguration(Console& con, const std::string& baseName, Settings& settings,
                         CodeTables& tables) {
  const std::string name = ConfigurationFileName(baseName);
  PrintLine(con, "Cannot locate configuration file: " + name);
  PrintText(con, "Create a new one? (Y/N) : ");
  if (!IsYes(WaitKey(con))) {
    PrintLine(con);
    PrintLine(con, "No!");
    EndProgram(0);
  }
  PrintLine(con, "Yes ... ");
  PrintLine(con);
  PrintLine(con, "Color setting may be changed later using DYNAMICS/CONFIGURATION menu option");
  PrintText(con, "Initial Setting ... Color On? (Y/N) : ");
  int key = WaitKey(con);
  while (!IsYes(key) && !IsNo(key)) key = WaitKey(con);
  if (IsYes(key)) {
    PrintLine(con, "Yes, Color ... ");
    settings.ColourOn = true;
  } else {
    PrintLine(con, "No, Black & White mode installed");
    settings.ColourOn = false;
  }
  settings.PrinterPort = 1;
  settings.PrinterCodes.clear();
  settings.LabelCodes.clear();
  settings.LabelFormat = LabelFormatKind::Compressed;
  FileState fs;
  CreateEmptyFile(fs, name);
  SaveConfiguration(baseName, settings, tables);
}

}  // namespace taplog
