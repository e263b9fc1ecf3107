// The record of an import under way: the opening after a program that died
// in the middle of an import takes the import's records out before anything
// else, says so in one line, and leaves indexes in step with the table. The
// record is made new, never through a link.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "catalogue/import_guard.h"
#include "support/catalogue_fixture.h"

namespace taplog {
namespace {

using namespace taplog::testing;

bool Exists(const std::string& name) {
  struct stat info {};
  return lstat(name.c_str(), &info) == 0;
}

// The files as a program that died after adding count records in an import
// leaves them (taken while it still runs; it then closes as usual).
std::map<std::string, std::string> FilesOfAnImportCutShort(uint32_t count) {
  Program p;
  EXPECT_EQ(Start(p), -1);
  MarkCatalogueChanging(p.files);
  EXPECT_TRUE(BeginImport(p.files, RecordCount(p.engine, p.files.tableHandle)));
  for (uint32_t n = 0; n < count; ++n)
    Add(p, Record(std::to_string(n), "CUT SHORT").At("0", "A", "1"));
  std::map<std::string, std::string> files = FolderSnapshot();
  Quit(p);
  return files;
}

// Twelve records kept, then an import of seven cut short: as the program
// left it, and as a machine that stopped may come back, with the table's
// header counting all seven and only three of them on the disk (a table
// shorter than its count, which no opening takes as it is).
TEST(ImportGuard, TheOpeningAfterADeadImportTakesItsRecordsOutFirstAndSaysSo) {
  struct Case {
    const char* what;
    uint32_t onTheDisk;  // of the seven; 7: the table as the program left it
  } cases[] = {{"the program died", 7}, {"the machine stopped", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    {
      Program p;
      CreateCatalogue(p);
      for (int n = 1; n <= 12; ++n) Add(p, Record(std::to_string(n), "KEPT").At("0", "A", "1"));
      Quit(p);
    }
    auto cutShort = FilesOfAnImportCutShort(7);
    if (c.onTheDisk < 7) {
      std::string& table = cutShort["TAPLOG.DBF"];
      table.resize(kTableHeaderLength + (12 + c.onTheDisk) * kRecordLength);
      table[4] = 19;  // the header counts all seven
      table[5] = table[6] = table[7] = 0;
    }
    for (const auto& entry : std::filesystem::directory_iterator("."))
      std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : cutShort) WriteWholeFile(name, bytes);

    Program p;
    ASSERT_EQ(Start(p), -1);
    EXPECT_EQ(RowTrimmed(p.con, 1), "an import into TAPLOG was cut short: its " +
                                        std::to_string(c.onTheDisk) +
                                        " rows were taken out again");
    EXPECT_EQ(RowTrimmed(p.con, 2), "");  // one line: the rebuild it asks for says nothing more
    EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), 12u);
    ExpectIndexesMatchTable(p);
    EXPECT_FALSE(Exists("TAPLOG.IMP"));
    Quit(p);
    if (CheckerAvailable()) ExpectCheckerAccepts(dir.path());
  }
}

TEST(ImportGuard, TheRecordIsMadeNewAndNeverThroughALink) {
  TempDir dir;
  Program p;
  CreateCatalogue(p);
  WriteWholeFile("target", "not the catalogue's");
  ASSERT_EQ(symlink("target", "TAPLOG.IMP"), 0);
  EXPECT_FALSE(BeginImport(p.files, 0));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadWholeFile("target"), "not the catalogue's");
  ASSERT_EQ(unlink("TAPLOG.IMP"), 0);
  ASSERT_TRUE(BeginImport(p.files, 0));
  EXPECT_EQ(ReadWholeFile("TAPLOG.IMP"), "TAPLOG import under way\nrecords 0\nend\n");
  EXPECT_FALSE(BeginImport(p.files, 0));  // one at a time
  EXPECT_TRUE(EndImport(p.files));
  EXPECT_FALSE(Exists("TAPLOG.IMP"));
  Quit(p);
}

}  // namespace
}  // namespace taplog
