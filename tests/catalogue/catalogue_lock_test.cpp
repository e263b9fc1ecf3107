// The lock that keeps a second program off a catalogue in use: it lives on
// the table file, so deleting the run file releases nothing; it follows the
// table through a re-index that renames a new table into place; and the
// refusal names the program that holds it.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/reindex_dialog.h"
#include "support/catalogue_fixture.h"

namespace taplog {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// What a second program that tries to start on the catalogue gets: its exit
// code (-1 when it opened the catalogue) and its first line.
struct SecondStart {
  int exitCode = -1;
  std::string said;
};

SecondStart StartSecond() {
  Program second;
  SecondStart result;
  result.exitCode = Start(second);
  result.said = RowTrimmed(second.con, 1);
  if (result.exitCode == -1) Quit(second);
  return result;
}

// The same from another process.
int ExitCodeOfAnotherProcess() {
  const pid_t child = fork();
  if (child == 0) {
    Program other;
    _exit(Start(other) == 1 ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The holder adds one more record and quits; then the catalogue is free and
// holds records, its indexes in step.
void ExpectFreeAfterTheHolderQuits(Program& holder, uint32_t records) {
  Add(holder, Record("9", "LAST ONE").At("0", "A", "1"));
  Quit(holder);
  Program next;
  ASSERT_EQ(Start(next), -1);
  EXPECT_EQ(RecordCount(next.engine, next.files.tableHandle), records);
  ExpectIndexesMatchTable(next);
}

TEST(CatalogueLock, DeletingTheRunFileLetsNoSecondProgramIn) {
  TempDir dir;
  Program first;
  CreateCatalogue(first);
  Add(first, Record("1", "ALIEN").At("0", "A", "1"));
  ASSERT_TRUE(fs::remove("TAPLOG.RUN"));  // taken for a stale lock
  const auto before = FolderSnapshot();

  const SecondStart second = StartSecond();
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.said, "TAPLOG is open in taplog");
  // The refused program touched nothing.
  EXPECT_TRUE(FolderSnapshot() == before) << "the folder changed";
  EXPECT_EQ(ExitCodeOfAnotherProcess(), 1);
  EXPECT_TRUE(FolderSnapshot() == before) << "the folder changed";

  ExpectFreeAfterTheHolderQuits(first, 2);
}

TEST(CatalogueLock, HoldsDuringAndAfterAReindexThatRenamesANewTableIntoPlace) {
  TempDir dir;
  Program first;
  CreateCatalogue(first);
  for (const char* title : {"ALIEN", "BRAZIL", "CASABLANCA"})
    Add(first, Record("1", title).At("0", "A", "1"));
  first.current = Read(first, 2);
  ASSERT_EQ(ExitCodeOf(first, [&] { EraseRecord(first.engine, first.files, first.current, 2); }),
            -1);
  ASSERT_TRUE(fs::remove("TAPLOG.RUN"));

  std::vector<SecondStart> during;
  first.backend.onPresent = [&] {
    if (during.empty()) during.push_back(StartSecond());
  };
  uint32_t kept = 0;
  ASSERT_EQ(ExitCodeOf(first, [&] {
              kept = RebuildDatabaseInDialog(first.con, first.engine, first.files, first.current,
                                     kReindexTop, kReindexLeft);
            }),
            -1);
  first.backend.onPresent = nullptr;
  ASSERT_EQ(kept, 2u);
  ASSERT_EQ(during.size(), 1u) << "the re-index showed no progress";
  EXPECT_EQ(during[0].exitCode, 1);
  EXPECT_EQ(during[0].said, "TAPLOG is open in taplog");

  // The table under the name is the new one now; it is held all the same.
  fs::remove("TAPLOG.RUN");
  const SecondStart after = StartSecond();
  EXPECT_EQ(after.exitCode, 1);
  EXPECT_EQ(after.said, "TAPLOG is open in taplog");
  EXPECT_EQ(ExitCodeOfAnotherProcess(), 1);

  ExpectFreeAfterTheHolderQuits(first, 3);
}

TEST(CatalogueLock, TheRefusalNamesTheProgramThatHoldsIt) {
  TempDir dir;
  {
    Program maker;
    CreateCatalogue(maker);
    Quit(maker);
  }
  Program tool;
  tool.files.programName = "taplog-tool";
  ASSERT_EQ(Start(tool), -1);
  fs::remove("TAPLOG.RUN");
  const SecondStart second = StartSecond();
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.said, "TAPLOG is open in taplog-tool");
  Quit(tool);

  // The refusal of a program whose lines carry its name says so first.
  Program holder;
  ASSERT_EQ(Start(holder), -1);
  Program refused;
  refused.files.programName = "taplog-tool";
  refused.files.refusalPrefix = "taplog-tool: ";
  EXPECT_EQ(Start(refused), 1);
  EXPECT_EQ(RowTrimmed(refused.con, 1), "taplog-tool: TAPLOG is open in taplog");
  Quit(holder);
}

TEST(CatalogueLock, ACatalogueBeingCreatedIsHeldToo) {
  TempDir dir;
  Program first({'Y'});
  ASSERT_EQ(Start(first), -1);  // all four files new
  fs::remove("TAPLOG.RUN");
  const SecondStart second = StartSecond();
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.said, "TAPLOG is open in taplog");
  Quit(first);
}

}  // namespace
}  // namespace taplog
