// The catalogue's start and re-index with the engine's overwrite journal about:
// a killed erase is finished at the next start, the re-index leaves no
// journal, and a stale journal beside the compacted table is ignored.
#include <filesystem>
#include <map>
#include <gtest/gtest.h>
#include "shell/reindex_dialog.h"
#include "support/catalogue_fixture.h"
namespace taplog {
namespace {
using namespace taplog::testing;
namespace fs = std::filesystem;
void Fill(Program& p, int count) {
  CreateCatalogue(p);
  for (int n = 1; n <= count; ++n)
    Add(p, Record(std::to_string(n % 7), "R" + std::to_string(n))
               .At("0", std::string(1, char('A' + n % 3)), "1"));
}
TEST(JournalFlow, KilledEraseIsFinishedAtTheNextStartAndReindexLeavesNoJournal) {
  TempDir dir;
  std::map<std::string, std::string> killed;
  std::string oldImage;
  {
    Program p;
    Fill(p, 9);
    oldImage = Read(p, 7).Image();
    p.current = Read(p, 7);
    ASSERT_EQ(ExitCodeOf(p, [&] { EraseRecord(p.engine, p.files, p.current, 7); }), -1);
    killed = FolderSnapshot();  // what a kill now leaves
    ASSERT_TRUE(killed.count("TAPLOG.DBF.JNL"));
    Quit(p);
    EXPECT_FALSE(fs::exists("TAPLOG.DBF.JNL"));
  }
  // Torn: the first byte (the flag) is still the old one.
  std::string table = killed["TAPLOG.DBF"];
  table.replace(897 + 6 * 553, 553, oldImage);
  for (auto& [name, bytes] : killed) WriteWholeFile(name, name == "TAPLOG.DBF" ? table : bytes);
  {
    Program p;
    ASSERT_EQ(Start(p), -1);
    EXPECT_TRUE(p.files.lastRunUnclean);
    EXPECT_FALSE(fs::exists("TAPLOG.DBF.JNL"));
    EXPECT_TRUE(Read(p, 7).Deleted());
    ExpectIndexesMatchTable(p);
    uint32_t kept = 0;
    ASSERT_EQ(ExitCodeOf(p, [&] { kept = RebuildDatabaseInDialog(p.con, p.engine, p.files, p.current, kReindexTop, kReindexLeft, ReindexColours{}); }), -1);
    EXPECT_EQ(kept, 8u);
    EXPECT_FALSE(fs::exists("TAPLOG.DBF.JNL"));
    Quit(p);
  }
  // A stale journal of the old table beside the compacted one.
  const std::string compacted = ReadWholeFile("TAPLOG.DBF");
  WriteWholeFile("TAPLOG.DBF.JNL", killed["TAPLOG.DBF.JNL"]);
  WriteWholeFile("TAPLOG.RUN", "1");
  {
    Program p;
    ASSERT_EQ(Start(p), -1);
    EXPECT_FALSE(fs::exists("TAPLOG.DBF.JNL"));
    ExpectIndexesMatchTable(p);
    Quit(p);
  }
  std::string after = ReadWholeFile("TAPLOG.DBF");
  EXPECT_EQ(after.size(), compacted.size());
  EXPECT_TRUE(after.substr(32) == compacted.substr(32));  // the records unchanged; date may differ
  EXPECT_FALSE(FolderSnapshot().count("TAPLOG.DBF.JNL"));
}
}  // namespace
}  // namespace taplog
