/*
 * Runs the compress-and-reindex operation on catalogues and checks the screen, the table file, the
 * indexes and the run marker it leaves. Fill makes a catalogue with chosen records erased; the
 * tests then either go through the question with CompressAndReindex and a scripted key, or skip it
 * with Rebuild. The expected file sizes follow one formula: 897 bytes of header, 553 for each
 * record kept and one end byte. Paths are relative, so a TempDir has to exist before the Program
 * that works in it.
 */
#include "catalogue/reindex.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "shell/reindex_dialog.h"
#include "support/catalogue_fixture.h"

namespace taplog {
namespace {

using namespace taplog::testing;
namespace fs = std::filesystem;

const ReindexColours kColours;

// A catalogue whose records 1..count are titled "R<n>", the numbers in
// erased marked '*'; left open.
void Fill(Program& p, int count, const std::vector<int>& erased) {
  CreateCatalogue(p);
  for (int n = 1; n <= count; ++n)
    Add(p, Record(std::to_string(n % 7), "R" + std::to_string(n))
               .At("0", std::string(1, char('A' + n % 3)), "1"));
  // EraseRecord is handed both the record and its number, so the record is read into p.current
  // first. A failing ASSERT_EQ leaves only this helper, not the test that called it.
  for (int n : erased) {
    p.current = Read(p, n);
    ASSERT_EQ(ExitCodeOf(p, [&] { EraseRecord(p.engine, p.files, p.current, n); }), -1);
  }
}

// Rebuilds without the yes/no question, so no key needs scripting. A function that returns a value
// cannot use ASSERT_EQ; if the program ends inside the call, kept stays 0 and the test goes on.
uint32_t Rebuild(Program& p) {
  uint32_t kept = 0;
  EXPECT_EQ(ExitCodeOf(p, [&] {
              kept = RebuildDatabaseInDialog(p.con, p.engine, p.files, p.current, kReindexTop,
                                     kReindexLeft, kColours);
            }),
            -1);
  return kept;
}

std::vector<std::string> Titles(Program& p) {
  std::vector<std::string> titles;
  for (const TapeRecord& r : ReadTable(p)) {
    std::string t = r.Get(FieldId::TITLE);
    titles.push_back(t.substr(0, t.find(' ')));
  }
  return titles;
}

TEST(ReindexDialog, ShowsTheWarningAndAnyKeyButYesChangesNothing) {
  for (int key : {int('n'), 27, 13, int('x')}) {
    TempDir dir;
    Program p;
    Fill(p, 3, {2});
    const auto before = FolderSnapshot();
    const std::vector<Cell> screen = p.con.cells;
    p.backend.script = {key};
    ASSERT_EQ(ExitCodeOf(p, [&] { CompressAndReindex(p.con, p.engine, p.files, p.current); }), -1);
    EXPECT_EQ(FolderSnapshot(), before);
    EXPECT_TRUE(SameCells(p.con.cells, screen));
  }
}

TEST(ReindexDialog, TheDialogCells) {
  TempDir dir;
  Program p;
  Fill(p, 1, {});
  p.backend.script = {};  // stop at the question
  EXPECT_THROW(CompressAndReindex(p.con, p.engine, p.files, p.current), OutOfKeys);
  const std::string rule(40, char(196));
  const std::vector<std::pair<int, std::string>> lines = {
      {6, "    Compress & ReIndex the Database     "},
      {7, rule},
      {8, " Depending upon how large your database "},
      {11, "         ... SEVERAL MINUTES to finish! "},
      {12, rule},
      {16, "                  ...BEFORE ReIndexing! "},
      {17, rule},
      {18, "    Begin ReIndexing Now? (Yes/No):     "},
  };
  // substr counts from 0 and CellAt from 1: the 40 characters from offset 20 are columns 21 to 60,
  // between the frame at column 20 and the shadow checked at columns 62 and 63.
  for (const auto& [row, text] : lines) {
    EXPECT_EQ(RowText(p.con, row).substr(20, 40), text) << "row " << row;
    const int attr = row == 6 || row == 18 ? 30 : 31;
    EXPECT_EQ(CellAt(p.con, row, 21).attr, attr) << "row " << row;
  }
  EXPECT_EQ(CellAt(p.con, 18, 57).attr, 112);
  EXPECT_EQ(CellAt(p.con, 5, 20).attr, 19);   // frame
  EXPECT_EQ(CellAt(p.con, 20, 63).attr, 8);   // shadow
  EXPECT_EQ(CellAt(p.con, 6, 62).attr, 8);
}

TEST(Reindex, DropsErasedRecordsKeepsTheOrderAndRenumbers) {
  TempDir dir;
  Program p;
  // Erased records lie at the start, side by side, in the middle and at the end. What stays, 3, 4,
  // 6 and 7, must become 1 to 4 in the same order.
  Fill(p, 8, {1, 2, 5, 8});
  p.backend.script = {'Y'};
  ASSERT_EQ(ExitCodeOf(p, [&] { CompressAndReindex(p.con, p.engine, p.files, p.current); }), -1);
  EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), 4u);
  EXPECT_EQ(Titles(p), (std::vector<std::string>{"R3", "R4", "R6", "R7"}));
  EXPECT_EQ(p.current.Get(FieldId::TITLE).substr(0, 3), "R7 ");  // the last kept record
  ExpectIndexesMatchTable(p);
  Quit(p);
  EXPECT_EQ(fs::file_size("TAPLOG.DBF"), 897u + 4u * 553u + 1u);
  EXPECT_FALSE(fs::exists("TAPLOG.TMP"));
  if (CheckerAvailable()) ExpectCheckerAccepts(dir.path());
}

TEST(Reindex, KeepsTheLanguageDriverOfATableMadeElsewhere) {
  TempDir dir;
  {
    Program p;
    Fill(p, 3, {2});
    Quit(p);
  }
  std::string table = ReadWholeFile("TAPLOG.DBF");
  table[29] = '\x03';  // code page 1252, as another program may have written it
  WriteWholeFile("TAPLOG.DBF", table);
  // The index files exist this time, so Start asks nothing and the 'Y' is left for the question of
  // CompressAndReindex.
  Program p({'Y'});
  ASSERT_EQ(Start(p), -1);
  ASSERT_EQ(ExitCodeOf(p, [&] { CompressAndReindex(p.con, p.engine, p.files, p.current); }), -1);
  Quit(p);
  table = ReadWholeFile("TAPLOG.DBF");
  ASSERT_EQ(table.size(), 897u + 2u * 553u + 1u);
  EXPECT_EQ(table[29], '\x03');
}

TEST(Reindex, ShowsWorkingAndCountsDownToNothing) {
  TempDir dir;
  Program p;
  Fill(p, 3, {2});
  EXPECT_EQ(Rebuild(p), 2u);
  EXPECT_EQ(RowText(p.con, 12).substr(37, 7), "Working");
  EXPECT_EQ(CellAt(p.con, 12, 38).attr, 30);
  EXPECT_EQ(RowText(p.con, 13).substr(31, 13), std::string(12, ' ') + "0");
  EXPECT_EQ(CellAt(p.con, 13, 44).attr, 31);
}

TEST(Reindex, EdgeCatalogues) {
  struct Case {
    const char* what;
    int count;
    std::vector<int> erased;
    uint32_t kept;
  } cases[] = {
      {"no erased records", 5, {}, 5},
      {"only erased records", 3, {1, 2, 3}, 0},
      {"an empty table", 0, {}, 0},
      {"erased at the end", 4, {4}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own folder. Program is declared after TempDir and so is destroyed first,
    // while its folder is still there.
    TempDir dir;
    Program p;
    Fill(p, c.count, c.erased);
    EXPECT_EQ(Rebuild(p), c.kept);
    EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), c.kept);
    ExpectIndexesMatchTable(p);
    Quit(p);
    EXPECT_EQ(fs::file_size("TAPLOG.DBF"), 897u + c.kept * 553u + 1u);
  }
}

TEST(Reindex, RepairsIndexesOutOfStep) {
  TempDir dir;
  Program p;
  Fill(p, 4, {});
  int status = 0;
  // Takes record 3's key out of one index and leaves the table alone, so the two disagree until
  // the rebuild makes the indexes from the table again.
  DeleteKey(p.engine, p.files.indexHandles[2], status, CabinetKey(Read(p, 3)), 3);
  ASSERT_EQ(status, 0);
  // Read while p still has the table open: the comparison at the end holds only if Fill's records
  // have already reached the file.
  const std::string tableBefore = ReadWholeFile("TAPLOG.DBF");
  EXPECT_EQ(Rebuild(p), 4u);
  ExpectIndexesMatchTable(p);
  Quit(p);
  // Nothing moved: the records are the same bytes.
  EXPECT_EQ(ReadWholeFile("TAPLOG.DBF").substr(897), tableBefore.substr(897));
}

TEST(Reindex, AllWholeRecordsCountWithoutTheEndOfFileByte) {
  TempDir dir;
  {
    Program p;
    Fill(p, 3, {});
    Quit(p);
  }
  // 897 + 3 * 553 = 2556 bytes: three whole records and no end byte. The third must still count,
  // and the rebuild writes the end byte back.
  fs::resize_file("TAPLOG.DBF", 897 + 3 * 553);
  Program p;
  ASSERT_EQ(Start(p), -1);
  EXPECT_EQ(Rebuild(p), 3u);
  Quit(p);
  EXPECT_EQ(fs::file_size("TAPLOG.DBF"), 897u + 3u * 553u + 1u);
}

TEST(Reindex, AForeignTableIsIndexedAndCompacted) {
  TAPLOG_SKIP_WITHOUT_SHARED_TOOL("make-foreign-catalogue");
  TAPLOG_SKIP_WITHOUT_SHARED_TOOL("check-catalogue");
  TempDir dir;
  auto [status, output] =
      RunCommand(SharedToolPath("make-foreign-catalogue") + " " + dir.path() + " TAPLOG 200");
  ASSERT_EQ(status, 0) << output;
  Program p({'Y'});  // no index files yet: asked, then built from the table
  ASSERT_EQ(Start(p), -1);
  EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), 200u);
  ExpectIndexesMatchTable(p);
  EXPECT_EQ(Rebuild(p), 200u - 8u);  // every 23rd record was erased
  ExpectIndexesMatchTable(p);
  Quit(p);
  ExpectCheckerAccepts(dir.path());
}

// Writes a catalogue table of count records straight to the file, every
// tenth one erased, with the header of a table the program made.
void WriteLargeTable(uint32_t count) {
  {
    Program p;
    CreateCatalogue(p);
    Quit(p);
  }
  std::string bytes = ReadWholeFile("TAPLOG.DBF").substr(0, 897);
  // The count goes in lowest byte first: 70000 is 0x11170, so bytes 4 to 7 become 70 11 01 00 in
  // hexadecimal.
  for (int i = 0; i < 4; ++i) bytes[4 + i] = char(count >> (8 * i) & 0xFF);
  bytes.reserve(897 + std::size_t(count) * 553 + 1);
  for (uint32_t n = 1; n <= count; ++n) {
    // 7919 is prime and does not divide 70000, so multiplying by it scatters the titles while
    // keeping them all different. The product has to fit 32 bits: 70000 * 7919 is 554,330,000, but
    // from 542,363 records on it would wrap.
    TapeRecord r = Record(std::to_string(n % 997), "TITLE " + std::to_string(n * 7919 % count))
                       .At("0", "A", "1");
    NormaliseRecord(r);
    if (n % 10 == 0) r.bytes[0] = '*';
    bytes.append(r.bytes, kRecordLength);
  }
  bytes += '\x1A';
  WriteWholeFile("TAPLOG.DBF", bytes);
  for (const char* name : {"TAPLOG1.NDX", "TAPLOG2.NDX", "TAPLOG3.NDX"}) fs::remove(name);
}

TEST(Reindex, CountsBeyondSixteenBits) {
  TempDir dir;
  const uint32_t count = 70000;
  WriteLargeTable(count);
  Program p({'Y'});  // no index files: asked, then built from the table
  ASSERT_EQ(Start(p), -1);
  EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), count);
  // Erased records are in the table's count but not in the index: 70000 - 7000 = 63000 keys.
  EXPECT_EQ(WalkIndex(p, 1).size(), count - count / 10);
  EXPECT_EQ(Rebuild(p), count - count / 10);
  EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), count - count / 10);
  ExpectIndexesMatchTable(p);
  Quit(p);
  EXPECT_EQ(fs::file_size("TAPLOG.DBF"), 897u + uint64_t(count - count / 10) * 553u + 1u);
}

TEST(Reindex, AFailedWriteLeavesTheCatalogueAsItWas) {
  TempDir dir;
  {
    Program p;
    Fill(p, 5, {2});
    Quit(p);
  }
  auto before = FolderSnapshot();
  Program p;
  ASSERT_EQ(Start(p), -1);
  // A folder holding the name defeats the write even for root, where file permissions would not.
  fs::create_directory("TAPLOG.TMP");  // the new table cannot be written
  ASSERT_EQ(ExitCodeOf(p, [&] {
              RebuildDatabaseInDialog(p.con, p.engine, p.files, p.current, kReindexTop, kReindexLeft);
            }),
            1);
  EXPECT_EQ(RowTrimmed(p.con, 1), " Fatal DOS error");
  EXPECT_EQ(RowTrimmed(p.con, 2), "Write TAPLOG.TMP during ReIndex.");
  fs::remove("TAPLOG.TMP");
  auto after = FolderSnapshot();
  EXPECT_EQ(after["TAPLOG.RUN"], "1");  // armed: the next start repairs
  // The marker is meant to differ, so it is left out on both sides; everything else must match the
  // folder as it was before Start.
  after.erase("TAPLOG.RUN");
  before.erase("TAPLOG.RUN");
  EXPECT_EQ(after, before);
  Program next;
  ASSERT_EQ(Start(next), -1);
  // Five, not four: the erased record is still in the table, so nothing was compacted.
  EXPECT_EQ(RecordCount(next.engine, next.files.tableHandle), 5u);
  ExpectIndexesMatchTable(next);
}

}  // namespace
}  // namespace taplog
