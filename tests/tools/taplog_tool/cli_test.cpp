// The command line, the exit statuses, and the catalogue's lock and repair
// as the tool meets them.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "tool_catalogue.h"
#include "tool_fixture.h"

namespace taplog::tool {
namespace {

using namespace taplog::tool::testing;
using taplog::testing::FolderSnapshot;
using taplog::testing::Program;

// An empty part counts as found, so a case with an empty message would pass on any text.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CommandLine, HelpForTheProgramAndEachCommandOnStandardOutput) {
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"export", "import", "check", "loans", "tapes", "--base"})
    EXPECT_TRUE(Has(help.out, command)) << command;
  const ToolRun import = RunTool({"import", "--help"});
  EXPECT_EQ(import.status, 0);
  EXPECT_TRUE(Has(import.out, "FILE")) << import.out;
  EXPECT_TRUE(Has(RunTool({"tapes", "--help"}).out, "--length"));
  EXPECT_TRUE(Has(RunTool({"loans", "--help"}).out, "--overdue"));
}

TEST(CommandLine, BadUsageIsExitStatusTwoAndTouchesNoFile) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew()});
  // One snapshot serves all cases: each must leave the folder as it is, so comparing once after
  // the loop is enough.
  const auto before = FolderSnapshot();
  // The message is looked for as a part of standard error, so a case may give just the telling
  // words. Where it ends in a line break, it also shows that nothing follows on that line.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "A subcommand is required"},
      {{"list"}, "taplog-tool: unknown command \"list\" (export, import, check, loans"},
      {{"--base", "SAMPLE"}, "taplog-tool: A subcommand is required"},
      {{"export", "--format", "xml"}, "xml"},
      {{"import"}, "FILE is required"},
      {{"export", "extra"}, "extra"},
      {{"--base", "../TAPLOG", "export"}, "--base: \"../TAPLOG\" is no catalogue name"},
      {{"--base", "", "check"}, "is no catalogue name"},
      {{"tapes", "--length", "E-180"}, "--length: \"E-180\" is no tape length"},
      {{"tapes", "--free", "-5"}, "--free: \"-5\" is no whole number of minutes (0 or more)\n"},
      {{"tapes", "--free", "1.5"}, "--free: \"1.5\" is no whole number of minutes (0 or more)\n"},
      {{"loans", "--overdue", "many"},
       "--overdue: \"many\" is no whole number of days (0 or more)\n"},
      {{"loans", "--overdue", "99999999999"},
       "--overdue: \"99999999999\" is no whole number of days (0 or more)\n"},
      {{"loans", "--today", "1/2/2025"}, "--today: \"1/2/2025\" is no date of the form YYYY-MM-DD"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_TRUE(Has(run.err, c.message)) << run.err;
    // Standard output may be redirected into a file of data, so a usage error must put nothing
    // there.
    EXPECT_EQ(run.out, "") << c.message;
  }
  EXPECT_EQ(FolderSnapshot(), before);
}

TEST(CommandLine, TheBaseNameMayComeAfterTheCommandAndInSmallLetters) {
  TempDir dir;
  // The two catalogues lie in one folder and differ in their single title, so the title in the
  // export tells which of them was opened.
  CreateCatalogue("TAPLOG", {Record("1", "OWN").AsNew()});
  CreateCatalogue("SAMPLE", {Record("1", "DEMO").AsNew()});
  EXPECT_TRUE(Has(RunTool({"export"}).out, "OWN"));
  EXPECT_TRUE(Has(RunTool({"--base", "sample", "export"}).out, "DEMO"));
  EXPECT_TRUE(Has(RunTool({"export", "--base", "SAMPLE"}).out, "DEMO"));
}

TEST(CommandLine, NoCatalogueIsExitStatusTwoAndNothingIsCreated) {
  // Each command gets an empty folder of its own, so a file that one of them created could not be
  // taken for another's. The first list spells out its type, from which the type of the bare ones
  // follows.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export"}, {"check"}, {"loans"}, {"tapes"}}) {
    TempDir dir;
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err, "taplog-tool: no catalogue TAPLOG in this folder (TAPLOG.DBF not found)\n");
    EXPECT_TRUE(FolderSnapshot().empty()) << args[0];
  }
  TempDir dir;
  // Here both the catalogue and the file to import are absent, and either could be the one
  // complained of, so the status alone is tested, with the folder staying empty.
  EXPECT_EQ(RunTool({"import", "missing.csv"}).status, 2);
  EXPECT_TRUE(FolderSnapshot().empty());
}

TEST(CommandLine, AFolderWithOnlyTheDemonstrationCatalogueSaysHowToReachIt) {
  TempDir dir;
  CreateCatalogue("SAMPLE", {Record("1", "DEMO").AsNew()});
  const auto before = FolderSnapshot();
  for (const char* command : {"export", "check", "loans", "tapes"}) {
    const ToolRun run = RunTool({command});
    EXPECT_EQ(run.status, 2) << command;
    EXPECT_EQ(run.err,
              "taplog-tool: no catalogue TAPLOG here; the demonstration catalogue is --base SAMPLE\n");
  }
  // The file made for the export's output is not left behind empty.
  for (const char* format : {"csv", "json", "html"}) {
    // Plays the part of a shell redirection: the file exists, empty, before the tool starts, and
    // the tool is handed the open stream. All three formats are tried, as each must take the file
    // back when no catalogue is opened.
    FILE* out = std::fopen("catalogue.out", "w");
    ASSERT_NE(out, nullptr);
    const ToolRun run = RunTool({"export", "--format", format}, "", kToday, out);
    std::fclose(out);
    EXPECT_EQ(run.status, 2) << format;
    EXPECT_EQ(run.err,
              "taplog-tool: no catalogue TAPLOG here; the demonstration catalogue is --base SAMPLE\n")
        << format;
    EXPECT_FALSE(std::filesystem::exists("catalogue.out")) << format;
    // Does nothing when the tool has removed the file. If it has not, this keeps one failing
    // format from upsetting the next one and the snapshot after the loop.
    std::filesystem::remove("catalogue.out");
  }
  EXPECT_EQ(FolderSnapshot(), before);
}

TEST(Lock, EveryCommandStaysOffACatalogueTheProgramHasOpen) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew()});
  WriteWholeFile("in.csv", "TITLE\nTWO\n");
  Program program;
  program.user.createWithoutAsking = true;
  ASSERT_EQ(taplog::testing::Start(program), -1);
  std::filesystem::remove("TAPLOG.RUN");  // taken for a stale lock: it holds all the same
  // Taken after the run file is removed, so a command that wrote a new one while being turned away
  // would show as a change.
  const auto before = FolderSnapshot();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export"}, {"import", "in.csv"}, {"check"}, {"loans"}, {"tapes"}}) {
    const ToolRun run = RunTool(args);
    // The program and the tool run inside the same test process here, so the lock must hold
    // between two openings in one process as well.
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err, "taplog-tool: TAPLOG is open in taplog\n") << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_EQ(FolderSnapshot(), before) << args[0];
  }
  taplog::testing::Quit(program);
}

TEST(Lock, TheProgramStaysOffACatalogueTheToolHasOpen) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew()});
  // Opens the catalogue through the tool's own layer, without a command around it, so that it
  // stays open while others try to get in.
  ToolCatalogue tool(stderr);
  ASSERT_TRUE(OpenToolCatalogue(tool, "TAPLOG", false));
  std::filesystem::remove("TAPLOG.RUN");
  Program program;
  // Start gives -1 when the program is up, as in the other tests. Here it gives the exit status 1,
  // and the reason stands on the screen.
  EXPECT_EQ(taplog::testing::Start(program), 1);
  EXPECT_EQ(RowTrimmed(program.con, 1), "TAPLOG is open in taplog-tool");
  // A second run of the tool is kept out just like the program, and the message names the holder,
  // taplog-tool, instead of taplog.
  const ToolRun second = RunTool({"export"});
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.err, "taplog-tool: TAPLOG is open in taplog-tool\n");
  CloseToolCatalogue(tool);
  // Shows that the refusals came from the lock and that closing the catalogue releases it.
  EXPECT_EQ(RunTool({"export"}).status, 0);
}

TEST(ReadOnlyFolder, AnImportSaysSoAndAddsNothingWhileExportStillWorks) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew()});
  WriteWholeFile("in.csv", "TITLE\nTWO\n");
  const auto before = FolderSnapshot();
  // In a child that cannot write the folder (as root: one that became nobody).
  const std::string shown = taplog::testing::InChild({true, -1}, [] {
    // Taking away write permission on the folder stops new files from being made, while those in
    // it can still be read.
    chmod(".", 0555);
    const ToolRun import = RunTool({"import", "in.csv"});
    const ToolRun exported = RunTool({"export"});
    // The child hands back a single string, so both results are packed into it: status and error
    // text of the import, then those of the export, then "ONE" if the record was exported. A good
    // run gives "2 taplog-tool: ... as it is", a line break and "0 ONE".
    return std::to_string(import.status) + " " + import.err + std::to_string(exported.status) +
           " " + exported.err + (Has(exported.out, "ONE") ? "ONE" : "");
  });
  // Makes the folder writable again, without which its files could not be removed afterwards.
  chmod(".", 0755);
  EXPECT_EQ(shown,
            "2 taplog-tool: cannot create TAPLOG.DBF.JNL: the folder is read-only; the catalogue "
            "is left as it is\n0 ONE");
  EXPECT_TRUE(FolderSnapshot() == before) << "the folder changed";
}

TEST(Repair, AfterAnUncleanRunTheIndexesAreRebuiltFirst) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew(), Record("2", "TWO").AsNew(),
                             Record("3", "THREE").AsNew()});
  // Kept from the time when the table held three records. Put back later, it is an index that
  // knows nothing of record 4.
  const std::string index1 = ReadWholeFile("TAPLOG1.NDX");
  {  // a dead run: a record added, the marker left armed, index 1 as before
    Program p;
    ASSERT_EQ(taplog::testing::Start(p), -1);
    taplog::testing::Add(p, Record("4", "FOUR").AsNew());
    taplog::testing::Quit(p);
  }
  // Both files have to be written after Quit, because a clean close writes the run file anew and
  // would wipe out the traces of a dead run.
  WriteWholeFile("TAPLOG1.NDX", index1);
  WriteWholeFile("TAPLOG.RUN", "1");
  const ToolRun run = RunTool({"export"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The notice goes to standard error, so the exported data on standard output stays free of it.
  EXPECT_EQ(run.err, "TAPLOG.DBF was not closed properly: rebuilding its three indexes ...\n");
  EXPECT_TRUE(Has(run.out, "FOUR"));
  EXPECT_TRUE(Has(ReadWholeFile("TAPLOG.RUN"), "TAPLOG closed cleanly"));
  // Had index 1 stayed as it was put back, check would report a live record missing and end with
  // status 1.
  EXPECT_EQ(RunTool({"check"}).status, 0);
}

// Files copied in without the run file have no record of a clean close:
// the open and the check say so, and name no other program.
TEST(Repair, FilesWithoutACleanCloseNoteAreSaidToBeSo) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew()});
  std::filesystem::remove("TAPLOG.RUN");
  const std::string missing = "TAPLOG.DBF has no record of a clean close yet";
  // check has to run before export here: it reports the state and leaves it, whereas export
  // rebuilds the indexes and closes the catalogue cleanly, after which the note is gone.
  const ToolRun check = RunTool({"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_TRUE(Has(check.out, "note  TAPLOG.RUN: " + missing +
                                 "; the next start of taplog rebuilds the indexes\n"))
      << check.out;
  const ToolRun run = RunTool({"export"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, missing + ": rebuilding its three indexes ...\n");
  EXPECT_EQ(RunTool({"check"}).out.find("note"), std::string::npos);
}

TEST(Repair, MissingIndexesBesideTheTableAreBuiltFromIt) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew(), Record("2", "TWO").AsNew()});
  // One index of three is removed, and the notice shows that all three are built again.
  std::filesystem::remove("TAPLOG2.NDX");
  const ToolRun run = RunTool({"loans"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.err, "Index files missing: rebuilding the three indexes from TAPLOG.DBF"));
  EXPECT_EQ(RunTool({"check"}).status, 0);
}

// The catalogue layer's failure reaches standard error as its lines, after
// the notice of what it was doing, and the command ends with status 2.
TEST(Repair, ATableThatIsNoTableIsToldInTheFatalLines) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew()});
  WriteWholeFile("TAPLOG.DBF", "not a table\n");
  std::string text;
  // Fetches the engine's own wording for the status, so the expected text below follows that
  // wording if it changes.
  ErrorText(kStatusNotDbf, text);
  const ToolRun run = RunTool({"export"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "TAPLOG.DBF was changed by another program: rebuilding its three indexes ...\n"
            " Fatal DBF error \n"
            "Can't open database file: TAPLOG.DBF\n"
            "Table engine error " + std::to_string(kStatusNotDbf) + "\n" + text + "\n");
}

TEST(Output, AFailingWriteIsExitStatusTwoAndTheCatalogueIsClosedCleanly) {
  const std::vector<std::vector<const char*>> commands = {
      {"taplog-tool", "export"}, {"taplog-tool", "export", "--format", "html"}};
  // RunTaplogTool is called directly with a ToolEnvironment, so that both of its streams can be
  // chosen here: a full device for the output and a memory buffer for the errors.
  for (const std::vector<const char*>& argv : commands) {
    TempDir dir;
    CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew()});
    FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    char* errText = nullptr;
    size_t errSize = 0;
    ToolEnvironment env;
    env.out = full;
    env.err = open_memstream(&errText, &errSize);
    // A short export can sit in the stream's buffer, and then the device's error appears no sooner
    // than the flush. The status is taken before the stream is closed here, so the tool must have
    // met the error by itself.
    EXPECT_EQ(RunTaplogTool(static_cast<int>(argv.size()), argv.data(), env), 2) << argv.size();
    // Closing the memory stream is what brings errText and errSize up to date, so it must come
    // before they are read. The buffer then belongs to the caller, hence the free below.
    std::fclose(env.err);
    std::fclose(full);
    EXPECT_EQ(std::string(errText, errSize),
              "taplog-tool: cannot write the export: No space left on device\n");
    std::free(errText);
    EXPECT_TRUE(Has(ReadWholeFile("TAPLOG.RUN"), "TAPLOG closed cleanly"));
  }
}

// A reader that closes the pipe early has all it wanted: every command ends
// quietly with status 0, and the catalogue is closed cleanly.
TEST(Output, AClosedPipeEndsQuietlyAndTheCatalogueIsClosedCleanly) {
  TempDir dir;
  std::vector<TapeRecord> records;
  for (int i = 0; i < 20; ++i) {
    records.push_back(Record(std::to_string(i), "TITLE " + std::to_string(i)).AsNew());
    // Each tape is out on loan, so that the loans command has rows to write as well.
    records.back().Set(FieldId::LOANTO, "PAT");
  }
  CreateCatalogue("TAPLOG", records);
  // With the signal's default action, the first write to a closed pipe would end the whole test
  // process. Ignored, the write fails with an error that the tool can handle. The earlier handler
  // is put back at the end.
  void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);  // as main does
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export"}, {"export", "--format", "json"},
        {"export", "--format", "html"}, {"loans"}, {"tapes"}, {"check"}}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The reading end is closed before the tool writes anything, so even the shortest output runs
    // into the broken pipe.
    close(ends[0]);
    FILE* out = fdopen(ends[1], "w");
    const ToolRun run = RunTool(args, "", kToday, out);
    std::fclose(out);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.err, "") << args[0];
    EXPECT_TRUE(Has(ReadWholeFile("TAPLOG.RUN"), "TAPLOG closed cleanly")) << args[0];
  }
  std::signal(SIGPIPE, previous);
}

// ---------------------------------------------------------------- the program

// The program itself in a shell, for what only a real process shows.
std::pair<int, std::string> RunScript(const std::string& script) {
  // The program's path is pasted into the script as a single-quoted shell variable, so that
  // scripts can use "$tool". The path must therefore hold no single quote.
  WriteWholeFile("script.sh", "tool='" TAPLOG_TOOL_PROGRAM "'\n" + script);
  // It must be bash, since PIPESTATUS, used by one of the scripts, is not part of a plain POSIX
  // shell.
  return taplog::testing::RunCommand("bash script.sh");
}

TEST(Program, ExportIntoHeadPrintsTheHeaderAndEndsQuietly) {
  TempDir dir;
  std::vector<TapeRecord> records;  // far more than a pipe holds
  for (int i = 0; i < 2000; ++i) records.push_back(Record(std::to_string(i), "TITLE").AsNew());
  CreateCatalogue("TAPLOG", records);
  // head leaves after one line while the export still has much to write. The status of a pipeline
  // is that of its last command, so the tool's own is read from PIPESTATUS[0].
  const auto [status, output] =
      RunScript("\"$tool\" export | head -1; echo \"exit ${PIPESTATUS[0]}\"\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, "TAPENO,TITLE,STARS,CATEGORY,RATE,ORIGIN,BW,COST,CIRCA,LANGUAGE,SUBTITLES,"
                    "CABINET,SHELF,LOANTO,LOANDATE,TIMELEN,SPEED,START,ENDFOOT,STARRING,DIRECTOR,"
                    "STUDIO,AWARDS1,AWARDS2,DESC1,DESC2,DESC3,CATEGORY_NAME,RATE_NAME,ORIGIN_NAME\r\n"
                    "exit 0\n");
  EXPECT_TRUE(Has(ReadWholeFile("TAPLOG.RUN"), "TAPLOG closed cleanly"));
}

// A failed export takes back the empty file the shell made for it, but not
// a file it was to be appended to, nor one the shell writes more into.
TEST(Program, AFailedExportLeavesNoEmptyFileOfItsOwnBehind) {
  TempDir dir;
  CreateCatalogue("SAMPLE", {Record("1", "DEMO").AsNew()});
  // Exists before the script runs, also empty, so an empty file alone is not reason enough for the
  // tool to remove it.
  WriteWholeFile("appended.csv", "");
  const auto [status, output] = RunScript(
      "\"$tool\" export > new.csv\n"
      "\"$tool\" export >> appended.csv\n"
      "{ \"$tool\" export; echo more; } > shared.csv\n"
      "\"$tool\" --base SAMPLE export > demo.csv\n");
  // The script's status is that of its last command, the export of SAMPLE, which succeeds. The
  // three before it fail, since the folder has no TAPLOG.
  EXPECT_EQ(status, 0) << output;
  EXPECT_FALSE(std::filesystem::exists("new.csv"));
  EXPECT_TRUE(std::filesystem::exists("appended.csv"));
  // The failed export finds this file empty too, but the shell goes on writing to it. Had the tool
  // removed it, "more" would be lost.
  EXPECT_EQ(ReadWholeFile("shared.csv"), "more\n");
  EXPECT_TRUE(Has(ReadWholeFile("demo.csv"), "DEMO"));
}

}  // namespace
}  // namespace taplog::tool
