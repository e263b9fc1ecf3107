#include "catalogue/catalogue_files.h"

#include "catalogue/clean_close_note.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "support/catalogue_fixture.h"

namespace taplog {
namespace {

using namespace taplog::testing;
namespace fs = std::filesystem;

const std::vector<std::string> kDialog = {
    "",
    "",
    "One or more database files are missing.",
    "FIRST TIME INSTALLATION ASSUMED.",
};

TEST(FirstRun, AnyKeyButYesSaysNoAndLeavesNoFile) {
  for (int key : {int('n'), int('N'), 27, 13, int('x'), -59}) {
    SCOPED_TRACE(key);
    TempDir dir;
    Program p({key});
    EXPECT_EQ(Start(p), 0);
    std::vector<std::string> rows = ScreenRows(p.con, 6);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4), kDialog);
    EXPECT_EQ(rows[4], "Create Database Files? (Y/N) : No!");
    EXPECT_TRUE(FolderSnapshot().empty());
  }
}

TEST(FirstRun, YesCreatesFourEmptyFilesTheCheckerAccepts) {
  for (int key : {int('y'), int('Y')}) {
    TempDir dir;
    Program p({key});
    ASSERT_EQ(Start(p), -1);
    EXPECT_EQ(RowTrimmed(p.con, 5), "Create Database Files? (Y/N) : Yes ...");
    EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), 0u);
    for (int i = 0; i < kIndexCount; ++i) {
      EXPECT_NE(p.files.indexHandles[i], 0);
      EXPECT_EQ(p.files.keyLengths[i], kIndexLayouts[i].keyLength);
    }
    Quit(p);
    auto files = FolderSnapshot();
    EXPECT_EQ(files.size(), 5u);  // and the run file with the note of the close
    CleanCloseNote note;
    EXPECT_TRUE(ParseCleanCloseNote(files["TAPLOG.RUN"], note)) << files["TAPLOG.RUN"];
    EXPECT_EQ(files["TAPLOG.DBF"].size(), 898u);
    for (const char* name : {"TAPLOG1.NDX", "TAPLOG2.NDX", "TAPLOG3.NDX"})
      EXPECT_EQ(files[name].size(), 1024u) << name;
    if (key == 'Y' && CheckerAvailable()) ExpectCheckerAccepts(dir.path());
  }
}

TEST(FirstRun, AllFilesPresentAsksNothing) {
  TempDir dir;
  {
    Program p;
    CreateCatalogue(p);
    Add(p, Record("1", "ALIEN").At("0", "A", "1"));
    Quit(p);
  }
  Program p;  // no keys: a question would run out of them
  ASSERT_EQ(Start(p), -1);
  EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), 1u);
  EXPECT_EQ(RowTrimmed(p.con, 1), "");
  Quit(p);
  // A closed catalogue is exactly header, records and the end-of-file byte.
  EXPECT_EQ(fs::file_size("TAPLOG.DBF"), 897u + 553u + 1u);
}

TEST(FatalScreen, MissingFirstIndexIsStatusTwoLineByLine) {
  TempDir dir;
  {
    Program p;
    CreateCatalogue(p);
    Quit(p);
  }
  fs::remove("TAPLOG1.NDX");
  Program p;
  EXPECT_EQ(ExitCodeOf(p, [&] { OpenDatabaseFiles(p.user, p.engine, p.files); }), 1);
  const std::vector<std::string> expected = {
      " Fatal DBF error",
      "Can't Open database INDEX file: TAPLOG1.NDX",
      "Table engine error 2",
      "File not found",
      "",
  };
  EXPECT_EQ(ScreenRows(p.con, 5), expected);
  EXPECT_EQ(RowText(p.con, 1).substr(0, 17), " Fatal DBF error ");
  for (int i = 0; i < kIndexCount; ++i) EXPECT_EQ(p.files.indexHandles[i], 0);
  EXPECT_EQ(p.files.tableHandle, 0);
}

// A catalogue of three records, closed.
void MakeSmallCatalogue() {
  Program p;
  CreateCatalogue(p);
  Add(p, Record("1", "ALIEN").At("0", "A", "1"));
  Add(p, Record("2", "BRAZIL").At("0", "A", "1"));
  Add(p, Record("3", "CASABLANCA").At("0", "A", "1"));
  Quit(p);
}

void PatchFile(const std::string& name, std::size_t at, const std::string& bytes) {
  std::string content = ReadWholeFile(name);
  content.replace(at, bytes.size(), bytes);
  WriteWholeFile(name, content);
}

// A sound dBASE III table of one 20-character field NAME and no records.
std::string OtherTable() {
  std::string h(65, '\0');
  h[0] = 0x03;
  h[1] = 126, h[2] = 1, h[3] = 1;
  h[8] = 65;
  h[10] = 21;
  h.replace(32, 4, "NAME");
  h[32 + 11] = 'C';
  h[32 + 16] = 20;
  h[64] = 0x0D;
  return h + "\x1A";
}

// A table another program changed so that it is no longer the catalogue's:
// the start says it rebuilds, the layout check then ends it on the fatal
// screen before anything is written. (Indexes that are not ours are rebuilt:
// changed_elsewhere_test.cpp.)
TEST(FatalScreen, TablesThatAreNotTheCatalogueEndTheProgramUnchanged) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string message;
    std::vector<int> statuses;  // the one shown must be one of these
  } cases[] = {
      {"a text file as the table", [] { WriteWholeFile("TAPLOG.DBF", "not a table\r\n"); },
       "Can't open database file: TAPLOG.DBF", {kStatusNotDbf}},
      {"an empty table file", [] { WriteWholeFile("TAPLOG.DBF", ""); },
       "Can't open database file: TAPLOG.DBF", {kStatusNotDbf}},
      {"another dBASE III table", [] { WriteWholeFile("TAPLOG.DBF", OtherTable()); },
       "Can't open database file: TAPLOG.DBF", {kStatusBadRecordLength}},
      {"a table with a memo version byte", [] { PatchFile("TAPLOG.DBF", 0, "\x83"); },
       "Can't open database file: TAPLOG.DBF", {kStatusNotDbf}},
      {"a field renamed", [] { PatchFile("TAPLOG.DBF", 32 + 32 * 5, "OROGIN"); },
       "Can't open database file: TAPLOG.DBF", {kStatusNotCatalogueField}},
      {"two widths swapped",
       [] { PatchFile("TAPLOG.DBF", 32 + 16, "\x23"); PatchFile("TAPLOG.DBF", 64 + 16, "\x0A"); },
       "Can't open database file: TAPLOG.DBF", {kStatusNotCatalogueField}},
      {"a truncated table",
       [] { fs::resize_file("TAPLOG.DBF", fs::file_size("TAPLOG.DBF") - 300); },
       "Can't open database file: TAPLOG.DBF", {kStatusNotDbf}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeSmallCatalogue();
    c.spoil();
    const auto before = FolderSnapshot();
    Program p;
    ASSERT_EQ(Start(p), 1);
    EXPECT_EQ(RowTrimmed(p.con, 1), " Fatal DBF error");
    EXPECT_EQ(RowTrimmed(p.con, 2), c.message);
    const std::string statusRow = RowTrimmed(p.con, 3);
    bool known = false;
    for (int status : c.statuses) {
      if (statusRow != "Table engine error " + std::to_string(status)) continue;
      known = true;
      std::string text;
      ErrorText(status, text);
      EXPECT_EQ(RowTrimmed(p.con, 4), text);
    }
    EXPECT_TRUE(known) << statusRow;
    auto after = FolderSnapshot();
    EXPECT_EQ(after, before);
    // A second start fails the same way: nothing was rebuilt over the table.
    Program again;
    EXPECT_EQ(Start(again), 1);
    EXPECT_EQ(RowTrimmed(again.con, 3), statusRow);
  }
}

// Damage the note of the last close cannot see (it keeps the size, the
// time and the first bytes of the file): the index's key expression changed
// after its 32nd byte, as a failing disk may leave it. The start ends on the
// fatal screen with the marker armed, and the next one rebuilds the indexes.
TEST(FatalScreen, DamageToAnIndexBelowTheProgramIsRepairedByTheNextStart) {
  TempDir dir;
  MakeSmallCatalogue();
  const auto written = fs::last_write_time("TAPLOG1.NDX");
  PatchFile("TAPLOG1.NDX", 24 + 14, "APEN");  // "TAPENO+START+TAPEN"
  fs::last_write_time("TAPLOG1.NDX", written);
  {
    Program p;
    ASSERT_EQ(Start(p), 1);
    EXPECT_EQ(RowTrimmed(p.con, 1), " Fatal DBF error");
    EXPECT_EQ(RowTrimmed(p.con, 2), "Can't Open database INDEX file: TAPLOG1.NDX");
    EXPECT_EQ(RowTrimmed(p.con, 3), "Table engine error 120");
  }
  Program p;
  ASSERT_EQ(Start(p), -1);
  EXPECT_EQ(RowTrimmed(p.con, 1),
            "TAPLOG.DBF was not closed properly: rebuilding its three indexes ...");
  ExpectIndexesMatchTable(p);
  EXPECT_EQ(WalkIndex(p, 0).size(), 3u);
}

TEST(StartUp, MissingIndexesAskFirstThenAreRebuiltFromTheKeptTable) {
  for (const std::vector<int>& missing : std::vector<std::vector<int>>{{1}, {0, 2}, {0, 1, 2}}) {
    TempDir dir;
    MakeSmallCatalogue();
    const std::string table = ReadWholeFile("TAPLOG.DBF");
    for (int i : missing) fs::remove("TAPLOG" + std::to_string(i + 1) + ".NDX");
    Program p({'y'});
    ASSERT_EQ(Start(p), -1);
    std::vector<std::string> rows = ScreenRows(p.con, 7);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4), kDialog);
    EXPECT_EQ(rows[4], "Create Database Files? (Y/N) : Yes ...");
    EXPECT_EQ(rows[5], "Index files missing: rebuilding the three indexes from TAPLOG.DBF ...");
    EXPECT_EQ(rows[6], "");
    EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), 3u);
    ExpectIndexesMatchTable(p);
    Quit(p);
    EXPECT_EQ(ReadWholeFile("TAPLOG.DBF"), table);
  }
}

TEST(StartUp, WithoutAskingTheFilesAreCreatedOrTheIndexesRebuiltAndNoKeyIsRead) {
  TempDir dir;
  {
    Program p;  // no keys: a question would end the script
    p.user.createWithoutAsking = true;
    ASSERT_EQ(Start(p), -1);
    EXPECT_EQ(RowTrimmed(p.con, 1), "");
    Add(p, Record("1", "ONE").At("0", "A", "1"));
    Quit(p);
  }
  for (const char* name : {"TAPLOG.DBF", "TAPLOG1.NDX", "TAPLOG2.NDX", "TAPLOG3.NDX"})
    EXPECT_TRUE(fs::exists(name)) << name;
  fs::remove("TAPLOG2.NDX");
  Program p;
  p.user.createWithoutAsking = true;
  ASSERT_EQ(Start(p), -1);
  EXPECT_EQ(RowTrimmed(p.con, 1), "Index files missing: rebuilding the three indexes from TAPLOG.DBF ...");
  ExpectIndexesMatchTable(p);
  Quit(p);
}

TEST(StartUp, MissingIndexesAndTheAnswerNoTouchNothing) {
  for (bool unclean : {false, true}) {
    SCOPED_TRACE(unclean ? "after a run that died" : "after a clean run");
    TempDir dir;
    MakeSmallCatalogue();
    if (unclean) WriteWholeFile("TAPLOG.RUN", "1");
    fs::remove("TAPLOG2.NDX");
    const auto before = FolderSnapshot();
    Program p({'n'});
    EXPECT_EQ(Start(p), 0);
    EXPECT_EQ(RowTrimmed(p.con, 5), "Create Database Files? (Y/N) : No!");
    EXPECT_EQ(FolderSnapshot(), before);
  }
}

TEST(StartUp, MissingIndexesBesideATableThatIsNotTheCatalogueChangeNothing) {
  TempDir dir;
  MakeSmallCatalogue();
  PatchFile("TAPLOG.DBF", 32 + 16, "\x0B");  // TAPENO 11 wide
  fs::remove("TAPLOG1.NDX");
  const auto before = FolderSnapshot();
  Program p({'Y'});
  EXPECT_EQ(Start(p), 1);
  EXPECT_EQ(RowTrimmed(p.con, 1), " Fatal DBF error");
  EXPECT_EQ(RowTrimmed(p.con, 2), "Can't open database file: TAPLOG.DBF");
  EXPECT_EQ(FolderSnapshot(), before);
}

// Every name in the folder with the size and a digest of its bytes, or its
// kind when it is no plain file (a named pipe is not read: that would wait
// for a writer).
std::map<std::string, std::string> NamesAndContents() {
  std::map<std::string, std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    const std::string bytes = entry.is_regular_file() ? ReadWholeFile(name) : "";
    names[name] = entry.is_regular_file()
                      ? std::to_string(bytes.size()) + " bytes, digest " +
                            std::to_string(std::hash<std::string>()(bytes))
                      : "kind " + std::to_string(int(entry.status().type()));
  }
  return names;
}

TEST(StartUp, SomethingOtherThanAFileUnderACatalogueNameIsNamedAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* what;
  } cases[] = {
      {"TAPLOG.DBF", [](const std::string& n) { fs::create_directory(n); }, "a folder"},
      {"TAPLOG2.NDX", [](const std::string& n) { fs::create_directory(n); }, "a folder"},
      {"TAPLOG.DBF", [](const std::string& n) { mkfifo(n.c_str(), 0600); }, "a named pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " is " + c.what);
    TempDir dir;
    MakeSmallCatalogue();
    fs::remove(c.name);
    c.make(c.name);
    const auto before = NamesAndContents();
    Program p({'Y'});  // were the first-run question asked, the answer would be yes
    EXPECT_EQ(Start(p), 1);
    EXPECT_EQ(RowTrimmed(p.con, 1), std::string(c.name) + " is " + c.what +
                                        ", not a catalogue file.");
    EXPECT_EQ(RowTrimmed(p.con, 2), "It is left as it is: move it away and start again.");
    EXPECT_EQ(RowTrimmed(p.con, 3), "");
    EXPECT_EQ(NamesAndContents(), before);
  }
}

TEST(StartUp, AMissingTableGetsTheDialogAndFreshIndexes) {
  TempDir dir;
  MakeSmallCatalogue();
  fs::remove("TAPLOG.DBF");
  Program p({'Y'});
  ASSERT_EQ(Start(p), -1);
  EXPECT_EQ(RowTrimmed(p.con, 3), "One or more database files are missing.");
  EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), 0u);
  ExpectIndexesMatchTable(p);
}

TEST(StartUp, AnUncleanCloseRebuildsTheIndexes) {
  TempDir dir;
  {
    Program p;
    CreateCatalogue(p);
    Add(p, Record("1", "ALIEN").At("0", "A", "1"));
    Add(p, Record("2", "BRAZIL").At("0", "A", "1"));
    // Put index 2 out of step, then die without closing.
    int status = 0;
    DeleteKey(p.engine, p.files.indexHandles[1], status, TitleKey(p.current), 2);
    ASSERT_EQ(status, 0);
  }
  Program p;  // the start-up claims the catalogue before anything else
  ASSERT_EQ(ExitCodeOf(p, [&] { ClaimCatalogue(p.files); }), -1);
  ASSERT_EQ(Start(p), -1);
  EXPECT_EQ(RowTrimmed(p.con, 1),
            "TAPLOG.DBF was not closed properly: rebuilding its three indexes ...");
  ExpectIndexesMatchTable(p);
  EXPECT_EQ(WalkIndex(p, 1).size(), 2u);
  Quit(p);
  Program next;  // closed cleanly: nothing to say
  ASSERT_EQ(Start(next), -1);
  EXPECT_EQ(RowTrimmed(next.con, 1), "");
}

TEST(StartUp, LeftoversOfADeadReindexAreRemoved) {
  TempDir dir;
  MakeSmallCatalogue();
  const auto before = FolderSnapshot();
  for (const char* name : {"TAPLOG.TMP", "TAPLOG1.TMP", "TAPLOG2.TMP", "TAPLOG3.TMP"})
    WriteWholeFile(name, "half written");
  Program p;
  ASSERT_EQ(Start(p), -1);
  Quit(p);
  EXPECT_EQ(FolderSnapshot(), before);
}

TEST(StartUp, ASecondProgramOnTheCatalogueEndsWithoutTouchingIt) {
  TempDir dir;
  Program first;
  CreateCatalogue(first);
  Add(first, Record("1", "ALIEN").At("0", "A", "1"));
  const auto before = FolderSnapshot();
  const auto runTime = fs::last_write_time("TAPLOG.RUN");

  Program second;
  EXPECT_EQ(Start(second), 1);
  EXPECT_EQ(RowTrimmed(second.con, 1),
            "TAPLOG is open in taplog");
  EXPECT_EQ(FolderSnapshot(), before);
  EXPECT_EQ(fs::last_write_time("TAPLOG.RUN"), runTime);

  // The first goes on undisturbed and closes cleanly; then the catalogue is
  // free, and not taken for one that died.
  Add(first, Record("2", "BRAZIL").At("0", "A", "1"));
  Quit(first);
  Program third;
  ASSERT_EQ(Start(third), -1);
  EXPECT_EQ(RowTrimmed(third.con, 1), "");
  EXPECT_EQ(RecordCount(third.engine, third.files.tableHandle), 2u);
}

TEST(StartUp, TheDemonstrationCatalogueIsApart) {
  TempDir dir;
  Program own;
  CreateCatalogue(own);
  Program demo({'Y'});
  NameCatalogueFiles(demo.files, "SAMPLE");
  ASSERT_EQ(Start(demo), -1);
  EXPECT_TRUE(fs::exists("SAMPLE.DBF"));
  EXPECT_TRUE(fs::exists("SAMPLE3.NDX"));
}

}  // namespace
}  // namespace taplog
