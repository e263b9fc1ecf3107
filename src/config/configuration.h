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
// The file is read once at start-up (LoadConfiguration) and written whole by
// SaveConfiguration after every change: the new file is written beside the
// old one and renamed over it, so a crash or a failed write leaves the old
// file as it was; no file is ever cut short before its successor is whole.
// What a save killed before its rename left is removed at the next load. A
// file that is a symbolic link stays one: the file it leads to is replaced,
// when that is a configuration file (a link to any other file, as a folder
// from someone else's archive may hold, is itself replaced).
// A save that fails keeps the settings in memory and gives the file error
// for the caller to show.
//
// At start-up a missing file runs the creation dialog. A file that is there
// but cannot be read (no read permission, a folder or other non-file under
// the name, a failing read) is told apart: the start-up says so with the
// reason and ends, leaving it as it is, since replacing it would lose the
// user's names.
//
// A short or garbled file never stops the program. Lines are read as far as
// they go (a line ends at CR LF, or at a lone CR or LF; lines over 500
// characters are cut, and however long a line is, the lines after it are
// read). A missing setting line gives colour on, port 1, the codes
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
struct FileState;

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
// When it is missing, runs CreateConfiguration instead (which may end the
// program through EndProgram). When it is there but cannot be read, prints
// "Cannot read configuration file: <name> (<reason>)" and a line on what to
// do, and ends the program (exit code 1) without touching it.
// REQUIRES: the built-in tables are loaded.
void LoadConfiguration(Console& con, const std::string& baseName, Settings& settings,
                       CodeTables& tables);

// The first-run dialog, printed at the cursor on the plain start-up screen:
// asks whether to create the file (any key but y/Y prints "No!" and ends the
// program) and whether to use colour, then writes the new file with port 1,
// no codes, format COMPRESSED and the names as they stand. When it cannot be
// written, says so with the file's error and waits for a key; the run goes
// on with the settings in memory.
void CreateConfiguration(Console& con, const std::string& baseName, Settings& settings,
                         CodeTables& tables);

// Writes all settings and names (a port of 0 first becomes 1). The file must
// already exist and be writable, otherwise nothing is written. True when the
// new file is in place; otherwise fs holds the file error, for the caller to
// show (the form without fs drops it).
bool SaveConfiguration(const std::string& baseName, Settings& settings, const CodeTables& tables,
                       FileState& fs);
bool SaveConfiguration(const std::string& baseName, Settings& settings,
                       const CodeTables& tables);

// Writes a new file of all settings and names, whether or not one is there,
// by the same whole-file replacement; for the first-run dialog and the
// demonstration catalogue's builder. True when it is in place, else fs holds
// the file error.
bool WriteNewConfiguration(const std::string& baseName, Settings& settings,
                           const CodeTables& tables, FileState& fs);

// The file's 59 lines as bytes, each line with its CR LF.
std::string ConfigurationText(const Settings& settings, const CodeTables& tables);

// Reads the lines of the file name (at most 59; see above), no further into
// the file than they go. Gives the file error number: 0, kErrorFileNotFound
// when nothing is there, another when the file cannot be read (lines then
// holds what was read before).
int ReadConfigurationLines(const std::string& name, std::vector<std::string>& lines);

// Cuts a configuration file's bytes into its lines (at most 59; see above).
std::vector<std::string> SplitConfigurationLines(const std::string& bytes);

// The same, fed piece by piece as a file is read: only the first 500
// characters of a line are kept, so a line of any length costs no memory and
// no other line. Done when Full (59 lines); Finish ends a last line that has
// no line end.
struct ConfigurationLineSplitter {
  void Feed(const char* bytes, size_t size);
  void Finish();
  bool Full() const;

  std::vector<std::string> lines;

 private:
  void EndLine();
  std::string line;
  bool inLine = false;   // bytes of a line not yet ended
  bool afterCr = false;  // the last byte was a CR
};

// Takes the settings and names from the lines of a file; lines beyond the
// vector's end count as missing.
void ApplyConfigurationLines(const std::vector<std::string>& lines, Settings& settings,
                             CodeTables& tables);

}  // namespace taplog
