/*
 * Checks how settings and code names travel between memory and the .CFG file, and what a missing,
 * damaged or unreadable file leads to. The text has 59 lines read by position: five settings, then
 * a marker and 26 names for the categories, then the same for the origins. LoadConfiguration asks
 * on the console before it creates a missing file, and ends the program by throwing ProgramEnd;
 * SaveConfiguration writes only where the file already exists. Tests that make writing fail do so
 * in a child process, so the limit on file size ends with it.
 */
#include "config/configuration.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "console/base/files.h"
#include "console/base/program_end.h"
#include "console/screen/console.h"
#include "console/screen/memory_backend.h"
#include "support/child_process.h"
#include "support/screen_asserts.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using testing::InChild;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its CR LF too, so the text compares byte for byte with a saved file.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The file a first run writes with colour off.
std::string FreshFileText() {
  std::vector<std::string> lines = {
      "Color is OFF", "Printer is using port ONE", "Printer Init characters are: ",
      "Label Init characters are: ", "Label printing format is COMPRESSED",
      "***** Cat", "(A)dventure", "(B)", "(C)omedy", "(D)", "(E)", "(F)", "(G)", "(H)orror",
      "(I)", "(J)", "(K)", "(L)", "(M)", "(N)", "(O)", "(P)", "(Q)", "(R)omance", "(S)ci-Fi",
      "(T)", "(U)nknown", "(V)", "(W)", "(X)rated", "(Y)", "(Z)",
      "***** ORIGIN", "(A)", "(B)", "(C)", "(D)", "(E)", "(F)", "(G)", "(H)omeCamera", "(I)",
      "(J)", "(K)", "(L)", "(M)", "(N)", "(O)", "(P)urchased", "(Q)", "(R)", "(S)",
      "(T)elevision", "(U)", "(V)", "(W)", "(X)", "(Y)", "(Z)"};
  return Lines(lines);
}

// Gives each test a temporary folder, a console on a scripted backend and the built-in names
// twice: tables is handed to the code under test, builtIn stays untouched for comparison. Entry 0
// of the category names is the marker line; in both tables (A) is entry 1 and (Z) entry 26.
class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadBuiltInCodeTables(builtIn);
    tables = builtIn;
    AttachBackend(con, backend);
  }
  // Loads name's file into fresh settings (codes preset to show "unchanged").
  void Load(const std::string& bytes) {
    // Only the settings start afresh; tables keeps what earlier loads put there.
    WriteWholeFile("TAPLOG.CFG", bytes);
    settings = Settings();
    settings.PrinterCodes = "kept";
    settings.LabelCodes = "kept too";
    LoadConfiguration(con, "TAPLOG", settings, tables);
  }
  TempDir dir;
  MemoryBackend backend;
  Console con;
  CodeTables builtIn, tables;
  Settings settings;
};

TEST_F(ConfigurationTest, AFreshFileHasTheseExactBytes) {
  settings.ColourOn = false;
  EXPECT_EQ(ConfigurationText(settings, tables), FreshFileText());
}

TEST_F(ConfigurationTest, SaveThenLoadGivesTheSameSettings) {
  // SaveConfiguration writes nothing unless the file exists, so an empty one is made first.
  WriteWholeFile("TAPLOG.CFG", "");
  settings.ColourOn = true;
  settings.PrinterPort = 3;
  settings.PrinterCodes = "27,15" + std::string(55, ' ');  // the screen's 60-character form
  settings.LabelCodes = "27,14,36";
  settings.LabelFormat = LabelFormatKind::Normal;
  tables.categoryNames[1] = "(A)ction film  ";
  tables.originNames[26] = "(Z)oetrope     ";
  ASSERT_TRUE(SaveConfiguration("TAPLOG", settings, tables));
  const std::string saved = ReadWholeFile("TAPLOG.CFG");
  EXPECT_NE(saved.find("Printer is using port THREE\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n(A)ction film\r\n"), std::string::npos);  // trimmed

  // Loading starts from the built-in names, so the two changed ones can only have come from the
  // file.
  CodeTables loaded = builtIn;
  Settings back;
  LoadConfiguration(con, "TAPLOG", back, loaded);
  EXPECT_TRUE(back.ColourOn);
  EXPECT_EQ(back.PrinterPort, 3);
  EXPECT_EQ(back.PrinterCodes, "27,15");  // no blank gained or kept
  EXPECT_EQ(back.LabelCodes, "27,14,36");
  EXPECT_EQ(back.LabelFormat, LabelFormatKind::Normal);
  EXPECT_EQ(loaded.categoryNames, tables.categoryNames);
  EXPECT_EQ(loaded.originNames, tables.originNames);
  ASSERT_TRUE(SaveConfiguration("TAPLOG", back, loaded));
  // The first save held the codes with 55 blanks behind them; loaded and trimmed they are five
  // characters, so the second file is 55 bytes shorter.
  EXPECT_EQ(ReadWholeFile("TAPLOG.CFG").size(), saved.size() - 55);
}

TEST_F(ConfigurationTest, SettingLinesAreReadByTheirWords) {
  struct Case {
    std::vector<std::string> lines;
    bool colour; int port; std::string printerCodes, labelCodes; LabelFormatKind format;
  } cases[] = {
      {{"color is off"}, false, 1, "kept", "kept too", LabelFormatKind::Compressed},
      {{""}, true, 1, "kept", "kept too", LabelFormatKind::Compressed},
      {{"Color is ON", "Printer is using port FOUR"}, true, 4, "kept", "kept too",
       LabelFormatKind::Compressed},
      {{"x", "Printer is using port five"}, true, 1, "kept", "kept too",
       LabelFormatKind::Compressed},
      {{"x", "port four, two, one"}, true, 4, "kept", "kept too", LabelFormatKind::Compressed},
      {{"x", "x", "Printer Init characters are:", "Label Init characters are: 27,15  "},
       true, 1, "kept", "27,15", LabelFormatKind::Compressed},
      {{"x", "x", "a:b:", "no colon", "Label printing format is normal"}, true, 1, "b:",
       "kept too", LabelFormatKind::Normal},
      {{"x", "x", "Printer Init characters are: ", "", "COMPRESSED"}, true, 1, "",
       "kept too", LabelFormatKind::Compressed},
  };
  // Place decides what a line means, and upper or lower case does not matter. In these cases a
  // first line without "off" means colour, and an unknown port word such as "five" gives port 1.
  // Codes are what follows the first colon, trimmed: "a:b:" gives "b:", and a colon with one blank
  // after it clears them, while a line with no colon, or with nothing after it, leaves them as
  // they were.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.size() > 1 ? c.lines[1] : c.lines[0]);
    Load(Lines(c.lines));
    EXPECT_EQ(settings.ColourOn, c.colour);
    EXPECT_EQ(settings.PrinterPort, c.port);
    EXPECT_EQ(settings.PrinterCodes, c.printerCodes);
    EXPECT_EQ(settings.LabelCodes, c.labelCodes);
    EXPECT_EQ(settings.LabelFormat, c.format);
  }
}

TEST_F(ConfigurationTest, NamesArePaddedOrCutToFifteen) {
  std::vector<std::string> lines(5, "x");
  lines.push_back("***** Cat");
  lines.push_back("(A)dventure and more");  // 20 characters
  lines.push_back("(B)iography");
  Load(Lines(lines));
  // "(A)dventure and more" loses its last five characters; "(B)iography" has eleven and gains four
  // blanks.
  EXPECT_EQ(tables.categoryNames[1], "(A)dventure and");
  EXPECT_EQ(tables.categoryNames[2], "(B)iography    ");
}

TEST_F(ConfigurationTest, ATruncatedFileKeepsTheBuiltInNames) {
  std::string text = FreshFileText();
  // From the origin (H) on there are no lines; those entries must keep the names they had before
  // the load.
  text.resize(text.find("(H)omeCamera"));  // cut in the middle of the origins
  Load(text);
  EXPECT_FALSE(settings.ColourOn);
  EXPECT_EQ(tables.categoryNames, builtIn.categoryNames);
  EXPECT_EQ(tables.originNames, builtIn.originNames);

  Load("");
  // An empty file has no "off" in its first line, which turns colour on although fresh Settings
  // have it off.
  EXPECT_TRUE(settings.ColourOn);
  EXPECT_EQ(settings.PrinterPort, 1);
  EXPECT_EQ(settings.PrinterCodes, "kept");
  EXPECT_EQ(settings.LabelFormat, LabelFormatKind::Compressed);
  EXPECT_EQ(tables.categoryNames, builtIn.categoryNames);
  EXPECT_EQ(tables.originNames, builtIn.originNames);
}

TEST_F(ConfigurationTest, GarbledNameLinesGiveTheBuiltInName) {
  // A name is taken only when it starts with the code of its own entry, once the blanks around it
  // are removed. Otherwise the entry keeps its name and the next line still goes to the next
  // entry, as (C)artoons shows.
  std::vector<std::string> lines(5, "x");
  lines.push_back("");                        // marker
  lines.push_back("Adventure");               // no code
  lines.push_back("(C)ross");                 // wrong code for B
  lines.push_back("  (C)artoons  ");          // blanks around are removed
  // The length is given because a plain C string would end at the NUL.
  lines.push_back(std::string("\0\xff(", 3)); // junk
  Load(Lines(lines));
  EXPECT_EQ(tables.categoryNames[0], builtIn.categoryNames[0]);
  EXPECT_EQ(tables.categoryNames[1], builtIn.categoryNames[1]);
  EXPECT_EQ(tables.categoryNames[2], builtIn.categoryNames[2]);
  EXPECT_EQ(tables.categoryNames[3], "(C)artoons     ");
  EXPECT_EQ(tables.categoryNames[4], builtIn.categoryNames[4]);
}

TEST_F(ConfigurationTest, LineEndsOtherThanCrLfAndOverlongLinesKeepTheLinesInStep) {
  std::string lfOnly = FreshFileText();
  // Drops only the CR of each pair and leaves the LF; each pass shortens the text by one, so the
  // loop ends when no pair is left.
  for (size_t at; (at = lfOnly.find("\r\n")) != std::string::npos;) lfOnly.erase(at, 1);
  Load(lfOnly);
  EXPECT_FALSE(settings.ColourOn);
  EXPECT_EQ(tables.originNames, builtIn.originNames);

  std::vector<std::string> lines = {"Color is OFF", "port " + std::string(700, 'x') + " TWO",
                                    "Printer Init characters are: 7", "", ""};
  lines.push_back("***** Cat\x1a");  // a Ctrl-Z at a line's end goes
  lines.push_back("(A)rt");
  Load(Lines(lines));
  EXPECT_EQ(settings.PrinterPort, 1);  // the word lies beyond the 500 characters read
  EXPECT_EQ(settings.PrinterCodes, "7");
  // Unlike the blank marker in the test above, this one replaces entry 0, padded to 15 characters.
  EXPECT_EQ(tables.categoryNames[0], "***** Cat      ");
  EXPECT_EQ(tables.categoryNames[1], "(A)rt          ");
  // 59 is 5 settings + 27 categories + 27 origins, each 27 being a marker and 26 names; further
  // lines are dropped.
  EXPECT_EQ(SplitConfigurationLines(std::string(100, '\n')).size(), 59u);
}

TEST_F(ConfigurationTest, ALineOfAMegabyteOrMoreCostsNoOtherLine) {
  for (const size_t length : {size_t(1) << 20, size_t(3) << 20}) {
    SCOPED_TRACE(length);
    std::string text = FreshFileText();
    text.replace(text.find("(A)dventure"), 11, "(A)ction film");
    // rfind, because the categories have a "(Z)" as well; replacing three characters leaves the CR
    // LF in place.
    text.replace(text.rfind("(Z)\r\n"), 3, "(Z)oetrope");  // the last line of the file
    // The blanks push the x past the 500th character, so what is read of the line ends in blanks
    // and trims to "27". The rest has to be skipped up to the line end: taken as further lines, it
    // would shift the names that follow.
    const std::string longLine = "Printer Init characters are: 27" + std::string(length, ' ') + "x";
    text.replace(text.find("Printer Init characters are: "), 29, longLine);
    Load(text);
    EXPECT_EQ(settings.PrinterCodes, "27");  // the line's first 500 characters
    EXPECT_EQ(tables.categoryNames[1], "(A)ction film  ");
    EXPECT_EQ(tables.originNames[26], "(Z)oetrope     ");
    EXPECT_EQ(tables.originNames[8], "(H)omeCamera   ");

    // A save writes the names it read, not the built-in ones.
    ASSERT_TRUE(SaveConfiguration("TAPLOG", settings, tables));
    const std::string saved = ReadWholeFile("TAPLOG.CFG");
    EXPECT_NE(saved.find("\r\n(A)ction film\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\n(Z)oetrope\r\n"), std::string::npos);
    // The megabyte of blanks must not come back through the settings.
    EXPECT_LT(saved.size(), 4000u);
  }
}

TEST_F(ConfigurationTest, AFileThatIsALinkStaysALinkAndItsTargetGetsTheSave) {
  std::filesystem::create_directory("elsewhere");
  WriteWholeFile("elsewhere/mine.CFG", FreshFileText());
  ASSERT_EQ(symlink("elsewhere/mine.CFG", "TAPLOG.CFG"), 0);
  LoadConfiguration(con, "TAPLOG", settings, tables);
  tables.categoryNames[1] = "(A)ction film  ";
  ASSERT_TRUE(SaveConfiguration("TAPLOG", settings, tables));
  EXPECT_TRUE(std::filesystem::is_symlink("TAPLOG.CFG"));
  EXPECT_NE(ReadWholeFile("elsewhere/mine.CFG").find("\r\n(A)ction film\r\n"),
            std::string::npos);
  // The new file is first written beside the link's target, so this also shows that no temporary
  // file stays there.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("elsewhere"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"mine.CFG"});
}

// A folder unpacked from someone else's archive may hold, under the
// configuration's name, a link to any file of the user's: the save goes
// through a link only to a configuration file.
TEST_F(ConfigurationTest, ALinkToAFileThatIsNoConfigurationIsReplacedNotWrittenThrough) {
  const std::string precious = "a file of the user's that no save may touch\n";
  WriteWholeFile("victim", precious);
  ASSERT_EQ(symlink("victim", "TAPLOG.CFG"), 0);
  LoadConfiguration(con, "TAPLOG", settings, tables);
  ASSERT_TRUE(SaveConfiguration("TAPLOG", settings, tables));
  EXPECT_EQ(ReadWholeFile("victim"), precious);
  EXPECT_FALSE(std::filesystem::is_symlink("TAPLOG.CFG"));
  // Nine characters common to "Color is ON" and "Color is OFF": the link's place has been taken by
  // a configuration file of its own.
  EXPECT_EQ(ReadWholeFile("TAPLOG.CFG").compare(0, 9, "Color is "), 0);
}

TEST_F(ConfigurationTest, WhatAKilledSaveLeftIsRemovedAtTheNextLoad) {
  std::filesystem::create_directory("elsewhere");
  WriteWholeFile("elsewhere/mine.CFG", FreshFileText());
  ASSERT_EQ(symlink("elsewhere/mine.CFG", "TAPLOG.CFG"), 0);
  // Shares the start of the name but not kReplacementSuffix, so the removal must pass it by.
  WriteWholeFile("TAPLOG.CFG.backup", "the user's own copy");
  // What saves killed before their rename leave: the new file under a
  // temporary name beside the file it was to replace (here the link's
  // target), and one from before the file was linked.
  WriteWholeFile(std::string("elsewhere/mine.CFG") + kReplacementSuffix + "a1B2c3", "half");
  WriteWholeFile(std::string("TAPLOG.CFG") + kReplacementSuffix + "Zz9yY8", "half");
  LoadConfiguration(con, "TAPLOG", settings, tables);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("elsewhere"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"mine.CFG"});
  EXPECT_EQ(ReadWholeFile("TAPLOG.CFG.backup"), "the user's own copy");
  EXPECT_FALSE(std::filesystem::exists(std::string("TAPLOG.CFG") + kReplacementSuffix + "Zz9yY8"));
}

TEST_F(ConfigurationTest, AWriteProtectedFileStillLoads) {
  WriteWholeFile("TAPLOG.CFG", FreshFileText());
  chmod("TAPLOG.CFG", 0444);
  settings = Settings();
  // Set against the file's "OFF", so the check below fails unless the file is really read.
  settings.ColourOn = true;
  LoadConfiguration(con, "TAPLOG", settings, tables);
  EXPECT_FALSE(settings.ColourOn);
  ExpectRow(con, 1, "");  // no dialog
}

TEST_F(ConfigurationTest, SaveRewritesTheWholeFileAndMendsPortZero) {
  // The tail would survive a save that overwrote the old bytes without cutting the file to its new
  // length.
  WriteWholeFile("SAMPLE.CFG", FreshFileText() + "bytes of a longer earlier file\r\n");
  settings.PrinterPort = 0;
  ASSERT_TRUE(SaveConfiguration("SAMPLE", settings, tables));
  // The mended port reaches the caller's settings too, not just the text written.
  EXPECT_EQ(settings.PrinterPort, 1);
  EXPECT_EQ(ReadWholeFile("SAMPLE.CFG"), FreshFileText());
}

TEST_F(ConfigurationTest, SaveWritesNothingWhenThereIsNoFile) {
  FileState fs;
  EXPECT_FALSE(SaveConfiguration("TAPLOG", settings, tables, fs));
  EXPECT_EQ(FileErrorCode(fs), kErrorFileNotFound);  // for the caller to show
  // The star also matches longer names, so no temporary file may be left either.
  EXPECT_EQ(FileExists(fs, "TAPLOG.CFG*"), 0);
}

TEST_F(ConfigurationTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::string old = FreshFileText();
  WriteWholeFile("TAPLOG.CFG", old);
  tables.categoryNames[1] = "(A)nother name ";
  // In a child limited to files of 100 bytes, so the new file cannot be
  // written (this holds even for root, unlike a write-protected folder).
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills a process that writes past its limit. Ignored, it lets the write
    // fail with an error, which SaveConfiguration must then report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit skips destructors, so the child's copy of the fixture cannot clean up the folder the
    // parent still uses. Status 0 means the save reported failure.
    _exit(SaveConfiguration("TAPLOG", settings, tables) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save reported success";
  EXPECT_EQ(ReadWholeFile("TAPLOG.CFG"), old);
  FileState fs;
  // The ? needs at least one more character, so TAPLOG.CFG itself does not match.
  EXPECT_EQ(FileExists(fs, "TAPLOG.CFG?*"), 0);  // the temporary file is gone
}

// The screen's rows 1..count, trailing blanks dropped, one per line.
std::string Rows(const Console& con, int count) {
  std::string rows;
  for (int row = 1; row <= count; ++row) {
    std::string text = RowText(con, row);
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    rows += text + "\n";
  }
  return rows;
}

TEST_F(ConfigurationTest, AFileThatIsThereButCannotBeReadIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string reason;
  } cases[] = {
      {"a write-only file",
       [] {
         WriteWholeFile("TAPLOG.CFG", FreshFileText());
         chmod("TAPLOG.CFG", 0200);
       },
       "Access denied"},
      {"a folder",
       [] {
         std::filesystem::create_directory("TAPLOG.CFG");
         WriteWholeFile("TAPLOG.CFG/inside", "kept");
       },
       "it is a folder"},
      {"a named pipe (opening it would wait for a writer)",
       [] { mkfifo("TAPLOG.CFG", 0600); }, "it is a named pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    c.make();
    // (A named pipe is not read here: that would wait for a writer.)
    auto contents = [] {
      const auto status = std::filesystem::status("TAPLOG.CFG");
      return std::filesystem::is_regular_file(status)
                 ? std::to_string(std::filesystem::file_size("TAPLOG.CFG")) + ":" +
                       ReadWholeFile("TAPLOG.CFG")
                 : std::to_string(int(status.type()));
    };
    const std::string before = contents();
    // What the child does to the console, keys and settings stays in the child, so the exit code
    // and the rows have to come back as text. An exit code of -1 would mean the load returned.
    const std::string shown = InChild({true, -1}, [&] {
      int exitCode = -1;
      backend.Type("yyy");  // were the creation dialog shown, it would say yes
      try {
        LoadConfiguration(con, "TAPLOG", settings, tables);
      } catch (const ProgramEnd& end) {
        exitCode = end.exitCode;
      }
      return std::to_string(exitCode) + "\n" + Rows(con, 3);
    });
    EXPECT_EQ(shown, "1\nCannot read configuration file: TAPLOG.CFG (" + c.reason +
                         ")\n"
                         "It is left as it is: make it a readable file, or move it away for a "
                         "new one.\n\n");
    EXPECT_EQ(contents(), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"TAPLOG.CFG"});
    if (std::filesystem::is_directory("TAPLOG.CFG")) {
      EXPECT_EQ(ReadWholeFile("TAPLOG.CFG/inside"), "kept");
    }
  }
}

TEST_F(ConfigurationTest, TheFirstRunDialogSaysWhenTheNewFileCannotBeWritten) {
  // A child that may write files of 100 bytes at most: the new file fails
  // whole, and no empty or partial file is left under the name.
  const std::string shown = InChild({false, 100}, [&] {
    // y creates the file, n turns colour off, and the blank answers the "Press any key" that
    // follows the failed write.
    backend.Type("yn ");
    settings.ColourOn = true;
    LoadConfiguration(con, "TAPLOG", settings, tables);
    return std::string(settings.ColourOn ? "colour\n" : "no colour\n") + Rows(con, 8);
  });
  EXPECT_EQ(shown,
            "no colour\n"
            "Cannot locate configuration file: TAPLOG.CFG\n"
            "Create a new one? (Y/N) : Yes ...\n"
            "\n"
            "Color setting may be changed later using DYNAMICS/CONFIGURATION menu option\n"
            "Initial Setting ... Color On? (Y/N) : No, Black & White mode installed\n"
            "Cannot write configuration file: TAPLOG.CFG (Disk is full)\n"
            "The settings hold for this run only. Press any key to go on :\n"
            "\n");
  FileState fs;
  EXPECT_EQ(FileExists(fs, "TAPLOG.CFG*"), 0);
}

TEST_F(ConfigurationTest, FirstRunDialogCreatesTheFile) {
  backend.Press('y');
  backend.Type("xaN");  // at the colour question x and a are ignored
  settings.ColourOn = true;
  LoadConfiguration(con, "TAPLOG", settings, tables);
  EXPECT_FALSE(settings.ColourOn);
  EXPECT_EQ(ReadWholeFile("TAPLOG.CFG"), FreshFileText());
  ExpectRow(con, 1, "Cannot locate configuration file: TAPLOG.CFG");
  ExpectRow(con, 2, "Create a new one? (Y/N) : Yes ...");
  ExpectRow(con, 3, "");
  ExpectRow(con, 4,
            "Color setting may be changed later using DYNAMICS/CONFIGURATION menu option");
  ExpectRow(con, 5, "Initial Setting ... Color On? (Y/N) : No, Black & White mode installed");
  ExpectAttr(con, 1, 1, Attr(7, 0), 80);  // plain teletype output
  // Each answer ends its line, so after the text in row 5 the cursor waits at the start of row 6.
  ExpectCursor(con, 6, 1);
}

TEST_F(ConfigurationTest, FirstRunDialogWithColour) {
  backend.Type("Yy");
  LoadConfiguration(con, "SAMPLE", settings, tables);
  EXPECT_TRUE(settings.ColourOn);
  ExpectRow(con, 1, "Cannot locate configuration file: SAMPLE.CFG");
  ExpectRow(con, 5, "Initial Setting ... Color On? (Y/N) : Yes, Color ...");
  EXPECT_EQ(ReadWholeFile("SAMPLE.CFG").substr(0, 13), "Color is ON\r\n");
}

TEST_F(ConfigurationTest, DecliningTheFirstRunDialogEndsTheProgram) {
  // Enter (13) declines just as n does: yes is not the default.
  for (int key : {int('n'), 13, -72}) {
    backend.Press(key);
    EXPECT_THROW(LoadConfiguration(con, "TAPLOG", settings, tables), ProgramEnd) << key;
    EXPECT_EQ(ReadWholeFile("TAPLOG.CFG"), "");
    // The dialog writes on from the cursor; clearing the screen puts the next one back at the top,
    // where the row checks below look for it.
    ClearScreen(con);
  }
  backend.Press('n');
  try {
    LoadConfiguration(con, "TAPLOG", settings, tables);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
  }
  ExpectRow(con, 2, "Create a new one? (Y/N) :");
  ExpectRow(con, 3, "No!");
  FileState fs;
  EXPECT_EQ(FileExists(fs, "TAPLOG.CFG"), 0);
}

}  // namespace
}  // namespace taplog
