// Catalogue files changed by other programs between two runs: the next start
// notices it from the note of the last clean close, says so in one line and
// rebuilds the three indexes from the table; a start after TAPLOG's own
// clean close rebuilds nothing and writes nothing.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "catalogue/clean_close_note.h"
#include "support/catalogue_fixture.h"
#include "support/foreign_edit.h"

namespace taplog {
namespace {

using namespace taplog::testing;
namespace fs = std::filesystem;

const std::string kTableChanged =
    "TAPLOG.DBF was changed by another program: rebuilding its three indexes ...";

// Files copied in without the run file, or a record nobody can read: no
// program is known to have changed them, so the line says what is missing.
const std::string kNoCleanCloseNote =
    "TAPLOG.DBF has no record of a clean close yet: rebuilding its three indexes ...";

std::string IndexChanged(int number) {
  return "TAPLOG" + std::to_string(number) +
         ".NDX was changed by another program: rebuilding the three indexes ...";
}

// Five records, the first two with equal keys in every index; closed.
void MakeCatalogue() {
  Program p;
  CreateCatalogue(p);
  Add(p, Record("1", "ALIEN").At("0", "A", "1"));
  Add(p, Record("1", "ALIEN").At("0", "A", "1"));
  Add(p, Record("2", "BRAZIL").At("0", "B", "1"));
  Add(p, Record("3", "CASABLANCA").At("0", "A", "2"));
  Add(p, Record("4", "DUNE").At("0", "C", "1"));
  Quit(p);
}

std::vector<std::string> Titles(Program& p, int index) {
  std::vector<std::string> titles;
  for (const auto& [key, number] : WalkIndex(p, index)) {
    std::string title = Read(p, number).Get(FieldId::TITLE);
    title.erase(title.find_last_not_of(' ') + 1);
    titles.push_back(title);
  }
  return titles;
}

void WriteAt(const std::string& name, off_t at, const std::string& bytes) {
  const int fd = open(name.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), ssize_t(bytes.size()));
  close(fd);
}

TEST(ChangedElsewhere, ATableEditedByAnotherDbaseProgramIsReindexedAtTheNextStart) {
  const ForeignEdit edit{3, "ZARDOZ", "99", "METROPOLIS", "B", "2", 5};
  std::string asBytes;  // the same change written directly, to compare with
  if (HavePythonDbf()) {
    TempDir other;
    MakeCatalogue();
    EditWithRawBytes("TAPLOG.DBF", edit);
    asBytes = ReadWholeFile("TAPLOG.DBF");
  }
  TempDir dir;
  MakeCatalogue();
  ASSERT_TRUE(EditElsewhere("TAPLOG.DBF", edit));
  if (!asBytes.empty()) {  // the fields and the records, not the date
    EXPECT_EQ(ReadWholeFile("TAPLOG.DBF").substr(4), asBytes.substr(4));
  }
  {
    Program p;
    ASSERT_EQ(Start(p), -1);
    EXPECT_EQ(RowTrimmed(p.con, 1), kTableChanged);
    EXPECT_EQ(RowTrimmed(p.con, 2), "");
    ExpectIndexesMatchTable(p);
    const std::vector<std::string> byNumber = {"ALIEN", "ALIEN", "ZARDOZ", "CASABLANCA",
                                               "METROPOLIS"};
    const std::vector<std::string> byTitle = {"ALIEN", "ALIEN", "CASABLANCA", "METROPOLIS",
                                              "ZARDOZ"};
    const std::vector<std::string> byPlace = {"ALIEN", "ALIEN", "CASABLANCA", "ZARDOZ",
                                              "METROPOLIS"};
    EXPECT_EQ(Titles(p, 0), byNumber);
    EXPECT_EQ(Titles(p, 1), byTitle);
    EXPECT_EQ(Titles(p, 2), byPlace);
    // The changed record's keys are where its fields say: erasing it works.
    p.current = Read(p, 3);
    ASSERT_EQ(ExitCodeOf(p, [&] { EraseRecord(p.engine, p.files, p.current, 3); }), -1);
    ExpectIndexesMatchTable(p);
    EXPECT_EQ(Titles(p, 1), (std::vector<std::string>{"ALIEN", "ALIEN", "CASABLANCA",
                                                       "METROPOLIS"}));
    Quit(p);
  }
  if (CheckerAvailable())
    ExpectCheckerAccepts(dir.path());
  Program next;  // closed cleanly by TAPLOG: nothing to rebuild
  ASSERT_EQ(Start(next), -1);
  EXPECT_EQ(RowTrimmed(next.con, 1), "");
  EXPECT_EQ(WalkIndex(next, 1).size(), 4u);
}

// Makes index number index (0-2) of the catalogue, empty, with the given
// expression and key length.
void ReplaceIndex(int index, const std::string& expression, int keyLength) {
  TableEngine engine;
  int handle = 0, status = 0, unique = 0, keyType = 0;
  std::string expr = expression;
  OpenIndex(engine, handle, status, "TAPLOG" + std::to_string(index + 1) + ".NDX", 3, unique,
            expr, keyLength, keyType, kCreateIndex);
  ASSERT_EQ(status, 0);
  CloseIndex(engine, handle, status);
}

// Index 2 as it is, but its two equal ALIEN keys stand in the order record 2,
// record 1, as another program may leave them: sound, but not ours.
void EqualKeysOutOfRecordOrder() {
  std::string index = ReadWholeFile("TAPLOG2.NDX");
  const std::size_t root = 512 * std::size_t(static_cast<unsigned char>(index[0]));
  ASSERT_EQ(index[root], 5) << "one leaf of five entries";
  const std::size_t first = root + 4 + 4, second = first + 56;  // record slots
  std::swap(index[first], index[second]);
  WriteWholeFile("TAPLOG2.NDX", index);
}

TEST(ChangedElsewhere, EveryKindOfChangeIsSeenAndRebuilt) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string line;
  } cases[] = {
      {"a title rewritten in place at once after the close",
       [] { WriteAt("TAPLOG.DBF", 897 + 2 * 553 + 11, "ZARDOZ"); }, kTableChanged},
      {"a record appended and counted",
       [] { EditWithRawBytes("TAPLOG.DBF", {0, "", "5", "EXCALIBUR", "A", "1", 0}); },
       kTableChanged},
      {"the table packed: a record gone, the rest renumbered",
       [] {
         std::string t = ReadWholeFile("TAPLOG.DBF");
         t.erase(897, 553);
         t[4] = 4;
         WriteWholeFile("TAPLOG.DBF", t);
       },
       kTableChanged},
      {"files copied in without the run file (no record)", [] { fs::remove("TAPLOG.RUN"); },
       kNoCleanCloseNote},
      {"a record cut short",
       [] { fs::resize_file("TAPLOG.RUN", fs::file_size("TAPLOG.RUN") - 5); }, kNoCleanCloseNote},
      {"a garbage index", [] { WriteWholeFile("TAPLOG2.NDX", std::string(1024, '\x5A')); },
       IndexChanged(2)},
      {"an index cut short", [] { WriteWholeFile("TAPLOG3.NDX", std::string(100, '\0')); },
       IndexChanged(3)},
      {"the title index as index 1",
       [] { fs::copy_file("TAPLOG2.NDX", "TAPLOG1.NDX", fs::copy_options::overwrite_existing); },
       IndexChanged(1)},
      {"index 3 with key length 24", [] { ReplaceIndex(2, "CABINET+SHELF+TAPENO", 24); },
       IndexChanged(3)},
      {"index 2 on another expression", [] { ReplaceIndex(1, "TITLE+START", 45); },
       IndexChanged(2)},
      {"equal keys out of record order", EqualKeysOutOfRecordOrder, IndexChanged(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeCatalogue();
    c.change();
    {
      Program p;
      ASSERT_EQ(Start(p), -1);
      EXPECT_EQ(RowTrimmed(p.con, 1), c.line);
      ExpectIndexesMatchTable(p);
      EXPECT_EQ(WalkIndex(p, 1).size(), RecordCount(p.engine, p.files.tableHandle));
      Quit(p);
    }
    Program next;
    ASSERT_EQ(Start(next), -1);
    EXPECT_EQ(RowTrimmed(next.con, 1), "");
  }
}

TEST(ChangedElsewhere, AStartThatOnlyReadsWritesNothing) {
  TempDir dir;
  MakeCatalogue();
  const auto files = FolderSnapshot();
  std::map<std::string, fs::file_time_type> times;
  for (const auto& [name, bytes] : files) times[name] = fs::last_write_time(name);
  for (int run = 0; run < 2; ++run) {
    Program p;
    ASSERT_EQ(Start(p), -1);
    EXPECT_EQ(RowTrimmed(p.con, 1), "");
    ExpectIndexesMatchTable(p);
    if (run == 1) Quit(p);  // the first dies without closing: it changed nothing
  }
  EXPECT_EQ(FolderSnapshot(), files);
  for (const auto& [name, time] : times) EXPECT_EQ(fs::last_write_time(name), time) << name;
}

TEST(CleanCloseNote, OnlyAWholeNoteIsOne) {
  CleanCloseNote note(2);
  note[0] = {"TAPLOG.DBF", 898, 1717171717, 5, std::string("\x03\x7e\x06\x00", 4)};
  note[1] = {"TAPLOG1.NDX", 1024, -3, 999999999, ""};
  const std::string text = FormatCleanCloseNote(note);
  CleanCloseNote back;
  ASSERT_TRUE(ParseCleanCloseNote(text, back));
  ASSERT_EQ(back.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(SameStamp(back[i], note[i]));
  for (std::size_t cut = 0; cut < text.size(); ++cut)
    EXPECT_FALSE(ParseCleanCloseNote(text.substr(0, cut), back)) << cut;
  for (const std::string& other : {std::string("1"), text + "x", text + "end\n", "x" + text}) {
    EXPECT_FALSE(ParseCleanCloseNote(other, back)) << other;
  }
  std::string spoilt = text;
  spoilt[spoilt.find("898")] = ' ';  // " 98": not as the note writes it
  EXPECT_FALSE(ParseCleanCloseNote(spoilt, back));
}

}  // namespace
}  // namespace taplog
