// A catalogue whose folder cannot take new files, and a start on a full
// disk: the program says what is wrong in the user's terms, and a refused
// change leaves nothing behind that would stop the next start.
//
// Folder permissions do not bind root, so each run happens in a child
// process that, started as root, gives the folder to nobody and becomes
// nobody first (as a normal user it only runs apart). A full disk is a
// child limited to small files: its writes fail as on a full disk.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "shell/reindex_dialog.h"
#include "support/catalogue_fixture.h"
#include "support/child_process.h"

namespace taplog {
namespace {

namespace fs = std::filesystem;
using namespace testing;

std::string ReadOnly(const std::string& newFile) {
  return "cannot create " + newFile + ": the folder is read-only; the catalogue is left as it is";
}

// The screen's first line of text, which may go on over the next rows.
std::string FirstLine(const Console& con) {
  std::string text = RowText(con, 1) + RowText(con, 2);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// In a child that cannot write the folder: the exit code of the start, then
// (when it opened) of step, then the screen's first line.
std::string InReadOnlyFolder(const std::function<void(Program&)>& step) {
  return InChild({true, -1}, [&] {
    chmod(".", 0555);
    Program p;
    std::string out = std::to_string(Start(p));
    if (out == "-1") out += " " + std::to_string(ExitCodeOf(p, [&] { step(p); }));
    return out + "\n" + FirstLine(p.con) + "\n";
  });
}

void MakeTwoRecords() {
  Program p;
  CreateCatalogue(p);
  Add(p, Record("1", "ALIEN").At("0", "A", "1"));
  Add(p, Record("2", "BRAZIL").At("0", "A", "1"));
  Quit(p);
}

TEST(ReadOnlyFolder, TheFirstChangeSaysSoAndTheNextStartStillOpens) {
  TempDir dir;
  MakeTwoRecords();
  const auto before = FolderSnapshot();
  struct Change {
    const char* what;
    std::function<void(Program&)> step;
    std::string newFile = "TAPLOG.DBF.JNL";  // the first file the change would make
  } changes[] = {
      {"add",
       [](Program& p) {
         p.current = Record("3", "CASABLANCA").At("0", "A", "1");
         AddRecord(p.engine, p.files, p.current);
       }},
      {"change",
       [](Program& p) {
         p.previous = Read(p, 1);
         p.current = p.previous;
         p.current.Set(FieldId::DESC1, "a new description");
         RewriteRecord(p.engine, p.files, p.current, p.previous, 1);
       }},
      {"erase",
       [](Program& p) {
         p.current = Read(p, 2);
         EraseRecord(p.engine, p.files, p.current, 2);
       }},
      {"re-index",
       [](Program& p) {
         RebuildDatabaseInDialog(p.con, p.engine, p.files, p.current, kReindexTop, kReindexLeft);
       },
       "TAPLOG.TMP"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(InReadOnlyFolder(c.step), "-1 1\n" + ReadOnly(c.newFile) + "\n");
    chmod(".", 0755);
    EXPECT_TRUE(FolderSnapshot() == before) << "the folder changed";
  }
  // Later starts are not locked out: the catalogue opens as before.
  EXPECT_EQ(InReadOnlyFolder([](Program& p) { Quit(p); }), "-1 -1\n\n");
  chmod(".", 0755);
  EXPECT_TRUE(FolderSnapshot() == before) << "the folder changed";
}

TEST(ReadOnlyFolder, ARepairThatCannotBeMadeSaysWhy) {
  TempDir dir;
  MakeTwoRecords();
  {
    Program died;  // a run that died with the catalogue changing
    ASSERT_EQ(Start(died), -1);
    Add(died, Record("3", "CASABLANCA").At("0", "A", "1"));
  }
  const auto before = FolderSnapshot();
  EXPECT_EQ(InReadOnlyFolder([](Program&) {}),
            "1\n" + ReadOnly("TAPLOG1.TMP") + "\n");
  chmod(".", 0755);
  EXPECT_TRUE(FolderSnapshot() == before) << "the folder changed";
  Program p;  // once the folder can be written, the repair is made
  ASSERT_EQ(Start(p), -1);
  EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), 3u);
  ExpectIndexesMatchTable(p);
  Quit(p);
}

TEST(FullDisk, AStartThatCannotWriteSaysTheDiskIsFull) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    long fileSizeLimit;
    std::string message;
  } cases[] = {
      {"the first run creates the catalogue", [] {}, 600,
       "Can't create new index for database file: TAPLOG1.NDX"},
      {"a repair rebuilds the indexes",
       [] {
         Program p;
         CreateCatalogue(p);
         for (int i = 0; i < 300; ++i) Add(p, Record(std::to_string(i), "TITLE").At("0", "A", "1"));
         Quit(p);
         fs::remove("TAPLOG.RUN");
       },
       4096, " /Can't add new Key to [TAPLOG1.NDX]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare();
    const std::string shown = InChild({false, c.fileSizeLimit}, [] {
      Program p({'Y'});
      const int exitCode = Start(p);
      std::string out = std::to_string(exitCode) + "\n";
      for (int row = 1; row <= 5; ++row) out += RowTrimmed(p.con, row) + "\n";
      return out;
    });
    EXPECT_EQ(shown, "1\n Fatal DBF error\n" + c.message +
                         "\nTable engine error 39\nThe disk is full\n\n");
  }
}

}  // namespace
}  // namespace taplog
