// Loading the configuration at start-up, and the first-run dialog that
// creates the file when it is missing.
#include "config/configuration.h"

#include "console/base/files.h"
#include "console/base/program_end.h"
#include "console/screen/console.h"

namespace taplog {
namespace {

constexpr int kCannotReadExitCode = 1;

enum class FileRead { Read, Missing, Unreadable };

// The file's lines, or why they cannot be had: Missing when nothing is
// there, Unreadable (with the reason) when something is but cannot be read.
// Only plain files are opened, so a named pipe cannot hang the start.
FileRead ReadConfigurationFile(const std::string& name, std::vector<std::string>& lines,
                               std::string& reason) {
  const std::string other = NonFileAt(name);
  if (!other.empty()) {
    reason = "it is " + other;
    return FileRead::Unreadable;
  }
  const int error = ReadConfigurationLines(name, lines);
  if (error == kErrorFileNotFound) return FileRead::Missing;
  if (error != 0) {
    reason = FileErrorText(error);
    return FileRead::Unreadable;
  }
  return FileRead::Read;
}

// The file is there but cannot be read: it is left alone (it may hold the
// user's names) and the program ends, saying why.
[[noreturn]] void RefuseUnreadableFile(Console& con, const std::string& name,
                                       const std::string& reason) {
  PrintLine(con, "Cannot read configuration file: " + name + " (" + reason + ")");
  PrintLine(con, "It is left as it is: make it a readable file, or move it away for a new one.");
  Flush(con);
  EndProgram(kCannotReadExitCode);
}

bool IsYes(int key) { return key == 'y' || key == 'Y'; }
bool IsNo(int key) { return key == 'n' || key == 'N'; }

}  // namespace

void LoadConfiguration(Console& con, const std::string& baseName, Settings& settings,
                       CodeTables& tables) {
  const std::string name = ConfigurationFileName(baseName);
  RemoveReplacementLeftovers(name);  // what a save killed before its rename left
  std::vector<std::string> lines;
  std::string reason;
  switch (ReadConfigurationFile(name, lines, reason)) {
    case FileRead::Missing:
      // The dialog saves exactly the settings it leaves in memory, so they
      // are kept as they are rather than read back (which, if the save
      // failed, would lose the colour choice).
      CreateConfiguration(con, baseName, settings, tables);
      return;
    case FileRead::Unreadable:
      RefuseUnreadableFile(con, name, reason);
    case FileRead::Read:
      ApplyConfigurationLines(lines, settings, tables);
      return;
  }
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
  // Written whole under a temporary name and renamed into place: nothing
  // that stands under the name is cut short first.
  FileState fs;
  if (WriteNewConfiguration(baseName, settings, tables, fs)) return;
  PrintLine(con, "Cannot write configuration file: " + name + " (" +
                     FileErrorText(FileErrorCode(fs)) + ")");
  PrintText(con, "The settings hold for this run only. Press any key to go on : ");
  WaitKey(con);
  PrintLine(con);
}

}  // namespace taplog
