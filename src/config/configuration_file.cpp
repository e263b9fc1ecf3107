// The configuration file's lines: writing them, cutting a file into them and
// taking the settings and names from them. No console here.
#include <algorithm>

#include "config/configuration.h"
#include "console/base/files.h"
#include "console/base/text.h"

namespace taplog {
namespace {

constexpr int kFirstCategoryLine = 6;
constexpr int kFirstOriginLine = 33;
constexpr const char* kPortWords[4] = {"ONE", "TWO", "THREE", "FOUR"};

// A line of the file cannot hold its own line end.
std::string WithoutLineEnds(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(),
                            [](char c) { return c == '\r' || c == '\n'; }),
             text.end());
  return text;
}

// Line number (from 1) of the file, "" when the file is shorter.
std::string LineOf(const std::vector<std::string>& lines, int number) {
  return number <= int(lines.size()) ? lines[size_t(number - 1)] : std::string();
}

// The codes after the first colon, when the colon is not the line's last
// character; otherwise the codes keep their value.
void TakeCodes(const std::string& line, std::string& codes) {
  const int colon = Find(1, line, ":");
  if (colon > 0 && colon < TextLength(line)) codes = Trim(line.substr(size_t(colon)));
}

// Name entry 1-26 must begin with its code in parentheses, entry 0 (the
// marker) may hold anything; an empty or unfit line gives the built-in name.
std::string NameFromLine(const std::string& line, int entry, const std::string& builtIn) {
  const std::string name = Trim(line);
  const bool fits = entry == 0 ? !name.empty()
                               : name.size() >= 3 && name[0] == '(' &&
                                     name[1] == char('A' + entry - 1) && name[2] == ')';
  return PadOrCut(fits ? name : builtIn, kNameWidth);
}

// The save goes to the file a link leads to only when that is a
// configuration file (it begins with the colour line): a folder unpacked
// from someone else's archive may hold, under the name, a link to any file
// of the user's. Any other link is replaced by a file of its own, the file it
// leads to left alone. False (fs set) when that cannot be done.
bool KeepLinkOnlyToConfiguration(const std::string& name, FileState& fs) {
  const std::string target = FileBehindName(name);
  if (target == name) return true;
  const std::string colourLineStart = "Color is ";
  int handle = -1;
  OpenFileForReading(fs, target, handle);
  if (FileError(fs) == 0) {
    std::string start(colourLineStart.size(), '\0');
    ReadBlock(fs, handle, start);
    CloseFile(fs, handle);
    if (start == colourLineStart) return true;
  }
  CreateFreshFile(fs, name, handle);  // the link goes, never followed
  if (FileError(fs)) return false;
  CloseFile(fs, handle);
  return FileError(fs) == 0;
}

}  // namespace

std::string ConfigurationFileName(const std::string& baseName) { return baseName + ".CFG"; }

std::string ConfigurationText(const Settings& settings, const CodeTables& tables) {
  std::string text;
  auto line = [&text](const std::string& content) {
    text += WithoutLineEnds(content);
    text += "\r\n";
  };
  const int port = settings.PrinterPort >= 1 && settings.PrinterPort <= 4 ? settings.PrinterPort : 1;
  line(settings.ColourOn ? "Color is ON" : "Color is OFF");
  line(std::string("Printer is using port ") + kPortWords[port - 1]);
  line("Printer Init characters are: " + settings.PrinterCodes);
  line("Label Init characters are: " + settings.LabelCodes);
  line(settings.LabelFormat == LabelFormatKind::Normal ? "Label printing format is NORMAL"
                                                       : "Label printing format is COMPRESSED");
  for (const std::string& name : tables.categoryNames) line(Trim(name));
  for (const std::string& name : tables.originNames) line(Trim(name));
  return text;
}

void ConfigurationLineSplitter::Feed(const char* bytes, size_t size) {
  for (size_t i = 0; i < size && !Full(); ++i) {
    const char c = bytes[i];
    if (c == '\n' && afterCr) {  // the LF of a CR LF
      afterCr = false;
      continue;
    }
    afterCr = c == '\r';
    if (c == '\r' || c == '\n') {
      EndLine();
      continue;
    }
    inLine = true;
    if (line.size() < size_t(kLineBufferLength)) line += c;  // the rest of a long line is skipped
  }
}

void ConfigurationLineSplitter::Finish() {
  if (inLine && !Full()) EndLine();
}

bool ConfigurationLineSplitter::Full() const { return int(lines.size()) >= kConfigurationLines; }

void ConfigurationLineSplitter::EndLine() {
  if (!line.empty() && line.back() == '\x1a') line.pop_back();
  lines.push_back(line);
  line.clear();
  inLine = false;
}

int ReadConfigurationLines(const std::string& name, std::vector<std::string>& lines) {
  constexpr int64_t kPieceLength = 64 * 1024;
  lines.clear();
  FileState fs;
  int handle = -1;
  OpenFileForReading(fs, name, handle);  // reading only: a write-protected file still loads
  if (FileError(fs)) return FileErrorCode(fs);
  int64_t left = FileSize(fs, handle);
  int error = left < 0 ? kErrorUndefined : 0;
  ConfigurationLineSplitter splitter;
  std::string piece;
  while (error == 0 && left > 0 && !splitter.Full()) {
    piece.assign(size_t(std::min(left, kPieceLength)), '\0');
    ReadBlock(fs, handle, piece);
    error = FileErrorCode(fs);  // a file cut short meanwhile counts as unreadable too
    if (error == 0) splitter.Feed(piece.data(), piece.size());
    left -= int64_t(piece.size());
  }
  CloseFile(fs, handle);
  splitter.Finish();
  lines = splitter.lines;
  return error;
}

std::vector<std::string> SplitConfigurationLines(const std::string& bytes) {
  ConfigurationLineSplitter splitter;
  splitter.Feed(bytes.data(), bytes.size());
  splitter.Finish();
  return splitter.lines;
}

void ApplyConfigurationLines(const std::vector<std::string>& lines, Settings& settings,
                             CodeTables& tables) {
  settings.ColourOn = Find(1, LineOf(lines, 1), "OFF") == 0;
  const std::string portLine = LineOf(lines, 2);
  settings.PrinterPort = 1;
  for (int port = 1; port <= 4; ++port)
    if (Find(1, portLine, kPortWords[port - 1]) > 0) settings.PrinterPort = port;
  TakeCodes(LineOf(lines, 3), settings.PrinterCodes);
  TakeCodes(LineOf(lines, 4), settings.LabelCodes);
  settings.LabelFormat = Find(1, LineOf(lines, 5), "NORMAL") > 0 ? LabelFormatKind::Normal
                                                                 : LabelFormatKind::Compressed;
  for (int entry = 0; entry < kNameEntries; ++entry) {
    tables.categoryNames[entry] = NameFromLine(LineOf(lines, kFirstCategoryLine + entry), entry,
                                               DefaultCategoryName(entry));
    tables.originNames[entry] = NameFromLine(LineOf(lines, kFirstOriginLine + entry), entry,
                                             DefaultOriginName(entry));
  }
}

bool WriteNewConfiguration(const std::string& baseName, Settings& settings,
                           const CodeTables& tables, FileState& fs) {
  if (settings.PrinterPort < 1 || settings.PrinterPort > 4) settings.PrinterPort = 1;
  const std::string name = ConfigurationFileName(baseName);
  if (!KeepLinkOnlyToConfiguration(name, fs)) return false;
  ReplaceFileContents(fs, name, ConfigurationText(settings, tables));
  return FileError(fs) == 0;
}

bool SaveConfiguration(const std::string& baseName, Settings& settings, const CodeTables& tables,
                       FileState& fs) {
  // The file must exist and be writable, as when it is rewritten in place: a
  // write-protected file is left alone.
  int handle = -1;
  OpenFile(fs, ConfigurationFileName(baseName), handle);
  if (FileError(fs)) return false;
  CloseFile(fs, handle);
  return WriteNewConfiguration(baseName, settings, tables, fs);
}

bool SaveConfiguration(const std::string& baseName, Settings& settings,
                       const CodeTables& tables) {
  FileState fs;
  return SaveConfiguration(baseName, settings, tables, fs);
}

}  // namespace taplog
