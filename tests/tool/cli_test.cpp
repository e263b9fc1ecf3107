// The command line, the exit statuses, and the catalogue's lock and repair
// as the tool meets them.
#include <sys/stat.h>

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

// A good catalogue lies in the folder, so status 2 can only come from the arguments and not from a
// missing table. The snapshot taken before the cases is compared once after all of them.
TEST(CommandLine, BadUsageIsExitStatusTwoAndTouchesNoFile) {
  TempDir dir;
  MakeCatalogue({FormRecord("1", "ONE")});
  const auto before = FolderSnapshot();
  // Each message is matched as a part of standard error, so a case may name just the word that
  // matters, such as "xml". 99999999999 is all digits but beyond a 32-bit int (at most
  // 2147483647): it has to be refused like "many", not wrapped round to some other number of days.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "A subcommand is required"},
      {{"list"}, "taplog-tool: unknown command \"list\" (export, import, check, loans or tapes)"},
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
    EXPECT_EQ(run.out, "") << c.message;
  }
  EXPECT_EQ(FolderSnapshot(), before);
}

// Both catalogues lie in the same folder and differ in their one title, so the title in the export
// tells which of them was read.
TEST(CommandLine, TheBaseNameMayComeAfterTheCommandAndInSmallLetters) {
  TempDir dir;
  MakeCatalogue({FormRecord("1", "OWN")});
  MakeCatalogue({FormRecord("1", "DEMO")}, "SAMPLE");
  EXPECT_TRUE(Has(RunTool({"export"}).out, "OWN"));
  EXPECT_TRUE(Has(RunTool({"--base", "sample", "export"}).out, "DEMO"));
  EXPECT_TRUE(Has(RunTool({"export", "--base", "SAMPLE"}).out, "DEMO"));
}

TEST(CommandLine, NoCatalogueIsExitStatusTwoAndNothingIsCreated) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export"}, {"check"}, {"loans"}, {"tapes"}}) {
    // A fresh folder for each command, so that a file created by one cannot hide behind the next.
    TempDir dir;
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err, "taplog-tool: no catalogue TAPLOG in this folder (TAPLOG.DBF not found)\n");
    EXPECT_TRUE(FolderSnapshot().empty()) << args[0];
  }
  TempDir dir;
  // Import stands apart because it needs a file argument. Here both the file and the catalogue are
  // missing, so only the status is checked, not which of the two is reported.
  EXPECT_EQ(RunTool({"import", "missing.csv"}).status, 2);
  EXPECT_TRUE(FolderSnapshot().empty());
}

TEST(Lock, EveryCommandStaysOffACatalogueTheProgramHasOpen) {
  TempDir dir;
  MakeCatalogue({FormRecord("1", "ONE")});
  WriteWholeFile("in.csv", "TITLE\nTWO\n");
  Program program;
  program.files.createWithoutAsking = true;
  // Start gives -1 when the program has the catalogue open and goes on; in the next test, where it
  // is refused, it gives 1.
  ASSERT_EQ(taplog::testing::Start(program), -1);
  std::filesystem::remove("TAPLOG.RUN");  // taken for a stale lock: it holds all the same
  // Taken after the marker is removed, so a command that wrote TAPLOG.RUN anew before noticing the
  // lock would show up as a difference.
  const auto before = FolderSnapshot();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export"}, {"import", "in.csv"}, {"check"}, {"loans"}, {"tapes"}}) {
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err, "taplog-tool: TAPLOG is open in taplog\n") << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_EQ(FolderSnapshot(), before) << args[0];
  }
  taplog::testing::Quit(program);
}

// The reverse of the test above: the tool holds the catalogue, and both the program and a second
// run of the tool are turned away with the holder's name. Once the tool closes it, the same export
// succeeds, so the lock goes with the close.
TEST(Lock, TheProgramStaysOffACatalogueTheToolHasOpen) {
  TempDir dir;
  MakeCatalogue({FormRecord("1", "ONE")});
  ToolCatalogue tool(stderr);
  ASSERT_TRUE(OpenToolCatalogue(tool, "TAPLOG", false));
  std::filesystem::remove("TAPLOG.RUN");
  Program program;
  EXPECT_EQ(taplog::testing::Start(program), 1);
  EXPECT_EQ(taplog::testing::RowTrimmed(program.con, 1), "TAPLOG is open in taplog-tool");
  const ToolRun second = RunTool({"export"});
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.err, "taplog-tool: TAPLOG is open in taplog-tool\n");
  CloseToolCatalogue(tool);
  EXPECT_EQ(RunTool({"export"}).status, 0);
}

TEST(ReadOnlyFolder, AnImportSaysSoAndAddsNothingWhileExportStillWorks) {
  TempDir dir;
  MakeCatalogue({FormRecord("1", "ONE")});
  WriteWholeFile("in.csv", "TITLE\nTWO\n");
  const auto before = FolderSnapshot();
  // In a child that cannot write the folder (as root: one that became nobody).
  const std::string shown = taplog::testing::InChild({true, -1}, [] {
    // Read and search permission for everyone but no write: existing files can be opened, but no
    // new one such as the journal can be created. Root would pass over these bits, hence the
    // child.
    chmod(".", 0555);
    const ToolRun import = RunTool({"import", "in.csv"});
    const ToolRun exported = RunTool({"export"});
    // The child hands its results back as one string, which the parent compares. Import gives "2 "
    // and its message with a line end, export "0 ", an empty standard error and "ONE", so the
    // second line reads "0 ONE".
    return std::to_string(import.status) + " " + import.err + std::to_string(exported.status) +
           " " + exported.err + (Has(exported.out, "ONE") ? "ONE" : "");
  });
  // The mode belongs to the folder, not to the child that set it, so it has to be undone here
  // before the files in it can be removed.
  chmod(".", 0755);
  EXPECT_EQ(shown,
            "2 taplog-tool: cannot create TAPLOG.DBF.JNL: the folder is read-only; the catalogue "
            "is left as it is\n0 ONE");
  EXPECT_TRUE(FolderSnapshot() == before) << "the folder changed";
}

TEST(Repair, AfterAnUncleanRunTheIndexesAreRebuiltFirst) {
  TempDir dir;
  MakeCatalogue({FormRecord("1", "ONE"), FormRecord("2", "TWO"), FormRecord("3", "THREE")});
  // Kept from when the table had three records. Put back after the fourth is added, it is an index
  // that knows nothing of FOUR.
  const std::string index1 = ReadWholeFile("TAPLOG1.NDX");
  {  // a dead run: a record added, the marker left armed, index 1 as before
    Program p;
    ASSERT_EQ(taplog::testing::Start(p), -1);
    taplog::testing::Add(p, FormRecord("4", "FOUR"));
    taplog::testing::Quit(p);
  }
  WriteWholeFile("TAPLOG1.NDX", index1);
  // Must come after Quit, whose clean close would otherwise leave its own note in the marker and
  // no repair would be due.
  WriteWholeFile("TAPLOG.RUN", "1");
  const ToolRun run = RunTool({"export"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "TAPLOG.DBF was not closed properly: rebuilding its three indexes ...\n");
  EXPECT_TRUE(Has(run.out, "FOUR"));
  EXPECT_TRUE(Has(ReadWholeFile("TAPLOG.RUN"), "TAPLOG closed cleanly"));
  // The check run afterwards shows that the indexes on disk agree with the table again, not just
  // that the export found FOUR.
  EXPECT_EQ(RunTool({"check"}).status, 0);
}

TEST(Repair, MissingIndexesBesideTheTableAreBuiltFromIt) {
  TempDir dir;
  MakeCatalogue({FormRecord("1", "ONE"), FormRecord("2", "TWO")});
  // One index of the three is enough: the message expected below speaks of rebuilding all three.
  // The command is loans, so the repair is seen to come with opening the catalogue and not with
  // check alone.
  std::filesystem::remove("TAPLOG2.NDX");
  const ToolRun run = RunTool({"loans"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.err, "Index files missing: rebuilding the three indexes from TAPLOG.DBF"));
  EXPECT_EQ(RunTool({"check"}).status, 0);
}

TEST(Output, AFailingWriteIsExitStatusTwoAndTheCatalogueIsClosedCleanly) {
  TempDir dir;
  MakeCatalogue({FormRecord("1", "ONE")});
  // Linux's /dev/full opens normally but fails writes with "No space left on device". As stdio
  // buffers, a short export may meet the error only when it is flushed.
  FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  char* errText = nullptr;
  size_t errSize = 0;
  ToolEnvironment env;
  env.out = full;
  env.err = open_memstream(&errText, &errSize);
  const char* argv[] = {"taplog-tool", "export"};
  EXPECT_EQ(RunTaplogTool(2, argv, env), 2);
  // open_memstream sets the text and its size only on a flush or close, so the stream is closed
  // before errText is read; the buffer is then the caller's to free.
  std::fclose(env.err);
  std::fclose(full);
  EXPECT_EQ(std::string(errText, errSize),
            "taplog-tool: cannot write the export: No space left on device\n");
  std::free(errText);
  // The failed output must not cut the run short: the catalogue still gets its clean close, so the
  // next start has nothing to rebuild.
  EXPECT_TRUE(Has(ReadWholeFile("TAPLOG.RUN"), "TAPLOG closed cleanly"));
}

}  // namespace
}  // namespace taplog::tool
