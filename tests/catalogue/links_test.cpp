// Symbolic links around a catalogue. The program's own files (the journal,
// the run file, the temporary files of a re-index) are never written through
// a link that stands under their name: the link goes and a file of the
// program's own takes its place. A catalogue file that is itself a link is
// the user's way of keeping it elsewhere: it stays a link, and what a
// re-index or a repair writes anew replaces the file it leads to, when that
// is a catalogue file of the same kind.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "records/code_tables.h"
#include "shell/reindex_dialog.h"
#include "support/catalogue_fixture.h"

namespace taplog {
namespace {

namespace fs = std::filesystem;
using namespace testing;

const std::string kPrecious = "a file of the user's that no catalogue may touch\n";

bool IsLink(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Three records, the second erased; closed cleanly.
void MakeCatalogueWithAnErasure() {
  Program p;
  CreateCatalogue(p);
  for (const char* title : {"ALIEN", "BRAZIL", "CASABLANCA"})
    Add(p, Record("1", title).At("0", "A", "1"));
  p.current = Read(p, 2);
  ASSERT_EQ(ExitCodeOf(p, [&] { EraseRecord(p.engine, p.files, p.current, 2); }), -1);
  Quit(p);
}

void ChangeFirstRecord(Program& p, const std::string& title) {
  p.previous = Read(p, 1);
  p.current = p.previous;
  p.current.Set(FieldId::TITLE, title);
  ASSERT_EQ(ExitCodeOf(p, [&] { RewriteRecord(p.engine, p.files, p.current, p.previous, 1); }),
            -1);
}

void Reindex(Program& p) {
  ASSERT_EQ(ExitCodeOf(p, [&] {
              RebuildDatabaseInDialog(p.con, p.engine, p.files, p.current, kReindexTop, kReindexLeft);
            }),
            -1);
}

TEST(Links, TheProgramsOwnFilesAreNeverWrittenThroughALink) {
  struct Case {
    const char* name;
    bool beforeStart;  // planted before the start, else between the start and the work
    bool hard = false;  // a second name of the victim rather than a symbolic link
  } cases[] = {
      {"TAPLOG.DBF.JNL", true},       {"TAPLOG.DBF.JNL", false}, {"TAPLOG.RUN", true},
      {"TAPLOG.TMP", false},          {"TAPLOG1.TMP", false},    {"TAPLOG2.TMP", false},
      {"TAPLOG3.TMP", false},         {"TAPLOG.RUN", true, true},
      {"TAPLOG.DBF.JNL", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.hard ? " (hard)" : "") +
                 (c.beforeStart ? " before the start" : " while open"));
    TempDir dir;
    MakeCatalogueWithAnErasure();
    WriteWholeFile("victim", kPrecious);
    auto plant = [&] {
      fs::remove(c.name);  // the run file of the last close, say
      ASSERT_EQ(c.hard ? link("victim", c.name) : symlink("victim", c.name), 0);
    };
    if (c.beforeStart) plant();
    {
      Program p;
      ASSERT_EQ(Start(p), -1);
      if (!c.beforeStart) plant();
      ChangeFirstRecord(p, "ALIENS");
      Reindex(p);
      Quit(p);
    }
    EXPECT_EQ(ReadWholeFile("victim"), kPrecious);
    EXPECT_FALSE(IsLink(c.name)) << "the link is still there";
    EXPECT_EQ(fs::hard_link_count("victim"), 1u) << "the second name is still there";
    Program next;
    ASSERT_EQ(Start(next), -1);
    ASSERT_EQ(RecordCount(next.engine, next.files.tableHandle), 2u);
    EXPECT_EQ(Read(next, 1).Get(FieldId::TITLE), PadOrCut("ALIENS", 35));
    ExpectIndexesMatchTable(next);
    Quit(next);
    EXPECT_EQ(ReadWholeFile("victim"), kPrecious);
  }
}

// The four catalogue files moved to the folder "store" and linked from here.
void KeepTheCatalogueInStore() {
  fs::create_directory("store");
  for (const char* name : {"TAPLOG.DBF", "TAPLOG1.NDX", "TAPLOG2.NDX", "TAPLOG3.NDX"}) {
    fs::rename(name, std::string("store/") + name);
    ASSERT_EQ(symlink((std::string("store/") + name).c_str(), name), 0);
  }
}

TEST(Links, ACatalogueFileThatIsALinkStaysALink) {
  struct Case {
    const char* what;
    std::function<void()> beforeStart;
    std::function<void(Program&)> work;
  } cases[] = {
      {"re-index", [] {}, [](Program& p) { Reindex(p); }},
      {"repair at the start", [] { fs::remove("TAPLOG.RUN"); }, [](Program&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeCatalogueWithAnErasure();
    KeepTheCatalogueInStore();
    c.beforeStart();
    {
      Program p;
      ASSERT_EQ(Start(p), -1);
      c.work(p);
      Quit(p);
    }
    for (const char* name : {"TAPLOG.DBF", "TAPLOG1.NDX", "TAPLOG2.NDX", "TAPLOG3.NDX"})
      EXPECT_TRUE(IsLink(name)) << name;
    for (const auto& entry : fs::directory_iterator("store")) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.size() == 10 || name.size() == 11) << "left beside the target: " << name;
    }
    EXPECT_FALSE(fs::exists("TAPLOG.TMP"));
    Program next;
    ASSERT_EQ(Start(next), -1);
    EXPECT_EQ(RowTrimmed(next.con, 1), "");  // closed cleanly: nothing to repair
    ExpectIndexesMatchTable(next);
    EXPECT_EQ(WalkIndex(next, 1).size(), 2u);
    Quit(next);
  }
}

// A folder unpacked from someone else's archive may hold, under a catalogue
// file's name, a link to any file of the user's. What is made anew replaces
// a link's target only when that is a catalogue file of the same kind;
// otherwise the link itself is replaced, and neither the file it leads to nor
// a file beside that file is touched.
TEST(Links, ALinkToAFileThatIsNoCatalogueFileIsNeverReplacedThroughIt) {
  struct Case {
    const char* what;
    const char* name;      // the catalogue file that is made a link to the victim
    bool tableMissing;     // the catalogue is then created, after the question
    bool opens;            // else the start ends on the fatal screen
  } cases[] = {
      {"repair of the indexes", "TAPLOG2.NDX", false, true},
      {"creation of the indexes", "TAPLOG1.NDX", true, true},
      {"a table that is no table", "TAPLOG.DBF", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeCatalogueWithAnErasure();
    if (c.tableMissing) fs::remove("TAPLOG.DBF");
    WriteWholeFile("victim", kPrecious);
    WriteWholeFile("victim.TMP", kPrecious);
    fs::remove(c.name);
    ASSERT_EQ(symlink("victim", c.name), 0);
    {
      Program p({'Y'});
      const int exitCode = Start(p);
      EXPECT_EQ(exitCode == -1, c.opens) << exitCode;
      if (exitCode == -1) {
        ExpectIndexesMatchTable(p);
        Quit(p);
        EXPECT_FALSE(IsLink(c.name));
      }
    }
    EXPECT_EQ(ReadWholeFile("victim"), kPrecious);
    EXPECT_EQ(ReadWholeFile("victim.TMP"), kPrecious);
  }
}

TEST(Links, ALinkedTablesLeftoverBesideItsTargetGoesAtTheNextStart) {
  TempDir dir;
  MakeCatalogueWithAnErasure();
  KeepTheCatalogueInStore();
  WriteWholeFile("store/TAPLOG.DBF.TMP", "half a table");
  WriteWholeFile("store/TAPLOG1.NDX.TMP", "half an index");
  WriteWholeFile("store/TAPLOG.DBF.old", "the user's");
  Program p;
  ASSERT_EQ(Start(p), -1);
  EXPECT_FALSE(fs::exists("store/TAPLOG.DBF.TMP"));
  EXPECT_FALSE(fs::exists("store/TAPLOG1.NDX.TMP"));
  EXPECT_EQ(ReadWholeFile("store/TAPLOG.DBF.old"), "the user's");
  Quit(p);
}

}  // namespace
}  // namespace taplog
