// check: sound catalogues pass (and the independent checker agrees); every
// kind of damage to a sound catalogue is found and named.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/record_storage.h"
#include "tool_fixture.h"

namespace taplog::tool {
namespace {

using namespace taplog::tool::testing;
using taplog::testing::CheckerAvailable;
using taplog::testing::Program;
using taplog::testing::RunCommand;
using taplog::testing::SharedToolPath;

// 60 records on 20 tapes, three of them with equal keys in every index,
// and two erased records (out of the indexes, as the program leaves them).
void MakeSoundCatalogue() {
  // Builds the catalogue through the program's own code, so that table, indexes and run file are
  // what a normal session leaves. The exact contents matter: the expected sizes, page counts and
  // record numbers in the tests below are worked out from these 60 records.
  Program p;
  p.user.createWithoutAsking = true;
  ASSERT_EQ(taplog::testing::Start(p), -1);
  // The first three records are alike in each field an index key is cut from, so in each index
  // they form one run of equal keys. The others count their titles down, from "TITLE 56" for
  // record 4 to "TITLE 0" for record 60, so title order differs from record order.
  for (int i = 0; i < 60; ++i) {
    const bool same = i < 3;
    TapeRecord r = Record(same ? "1" : std::to_string(1 + i / 3),
                          same ? "SAME" : "TITLE " + std::to_string(59 - i))
                       .AsNew();
    r.Set(FieldId::START, same ? "0000" : std::to_string(1500 * (i % 3)));
    r.Set(FieldId::CABINET, same ? "A" : std::string(1, char('A' + i % 4)));
    r.Set(FieldId::SHELF, same ? "1" : std::to_string(i % 5));
    taplog::testing::Add(p, r);
  }
  for (uint32_t number : {10u, 40u}) {
    // EraseRecord takes the record as well as its number, so it is read into p.current first.
    // Records 10 and 40 lie outside the run of equal keys, which stays three long.
    p.current = taplog::testing::Read(p, number);
    EraseRecord(p.engine, p.files, p.current, number);
  }
  // The catalogue has to be closed here, because the tool refuses one that the program still has
  // open.
  taplog::testing::Quit(p);
}

// ---------------------------------------------------------------- bytes

std::string Bytes(const std::string& name) { return ReadWholeFile(name); }

// Reads four bytes with the lowest first. Each char goes through uint8_t, since a signed char of
// 0x80 or more would otherwise spread its sign over the higher bytes. There is no range check: at
// + 3 must lie inside the string.
uint32_t Get32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}
// The counterpart of Get32: overwrites four bytes in place, lowest first, so the file keeps its
// length. 61 is stored as 3D 00 00 00.
void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}

// Rewrites the whole file after change has edited its bytes in memory, so a damage may also
// lengthen or shorten it.
void Change(const std::string& name, const std::function<void(std::string&)>& change) {
  std::string bytes = Bytes(name);
  change(bytes);
  WriteWholeFile(name, bytes);
}

// 32 bytes of file header, 27 field descriptors of 32 bytes and the 0x0D terminator at byte 896
// make 897. With 553-byte records and one end-of-file byte, 60 records give 897 + 60 * 553 + 1 =
// 34078 bytes, the size the tests expect.
constexpr size_t kHeader = 897;
// Record numbers start at 1, so record 1 begins right after the header. The offset is that of the
// record's deletion flag; its fields follow one byte later.
size_t RecordAt(uint32_t number) { return kHeader + size_t(number - 1) * kRecordLength; }

// Index pages: entry size of each index, offsets of entries.
constexpr int kEntrySizes[3] = {60, 56, 32};
// Page 0 is the index header, with the root's page number at byte 0 and the page count at byte 4.
// The header counts as a page, which is why an index of one entry is reported as 2 pages.
size_t Page(uint32_t page) { return size_t(page) * 512; }
// A page opens with a four-byte key count, and entries of fixed size follow. In an entry the child
// page is at byte 0, the record number at byte 4 and the key at byte 8. Index 3 has 32-byte
// entries, so (512 - 4) / 32 gives the limit of 15 keys that a fault message quotes.
size_t EntryAt(int index, uint32_t page, uint32_t i) {
  return Page(page) + 4 + size_t(i) * size_t(kEntrySizes[index]);
}
uint32_t Root(const std::string& bytes) { return Get32(bytes, 0); }
// Follows the first child link down from the root until an entry has child 0, which marks a leaf.
// That leaf holds the lowest keys, so in this catalogue it starts with records 1, 2 and 3. It must
// be called on bytes whose links are still whole.
uint32_t FirstLeaf(int index, const std::string& bytes) {
  uint32_t page = Root(bytes);
  while (Get32(bytes, EntryAt(index, page, 0)) != 0) page = Get32(bytes, EntryAt(index, page, 0));
  return page;
}

const char* kNdx[3] = {"TAPLOG1.NDX", "TAPLOG2.NDX", "TAPLOG3.NDX"};

// ---------------------------------------------------------------- cases

TEST(Check, SoundCataloguesPassAndTheIndependentCheckerAgrees) {
  TempDir dir;
  MakeSoundCatalogue();
  const ToolRun run = RunTool({"check"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "TAPLOG.DBF: 60 records (58 live, 2 erased), 34078 bytes\n"
            "TAPLOG1.NDX: 58 entries in 10 pages, 2 levels\n"
            "TAPLOG2.NDX: 58 entries in 12 pages, 2 levels\n"
            "TAPLOG3.NDX: 58 entries in 7 pages, 2 levels\n"
            "catalogue TAPLOG: sound\n");
  // The smallest cases: a table without records must pass too, and one record gives the singular
  // wording and 897 + 553 + 1 = 1451 bytes.
  CreateCatalogue("EMPTY", {});
  EXPECT_EQ(RunTool({"check", "--base", "EMPTY"}).status, 0);
  CreateCatalogue("ONE", {Record("1", "ONE").AsNew()});
  const ToolRun one = RunTool({"check", "--base", "ONE"});
  EXPECT_NE(one.out.find("ONE.DBF: 1 record (1 live, 0 erased), 1451 bytes\n"), std::string::npos) << one.out;
  EXPECT_NE(one.out.find("ONE1.NDX: 1 entry in 2 pages, 1 level\n"), std::string::npos) << one.out;
  // The skip stands after the tool's own expectations, so those are still tested where the shared
  // checker is not there.
  TAPLOG_SKIP_WITHOUT_SHARED_TOOL("check-catalogue");
  taplog::testing::ExpectCheckerAccepts(".", "TAPLOG");
  taplog::testing::ExpectCheckerAccepts(".", "EMPTY");
}

TEST(Check, TheDemonstrationCatalogueIsSound) {
  const std::string built = std::string(TAPLOG_BINARY_DIR) + "/run-files/SAMPLE.DBF";
  if (!std::filesystem::exists(built)) GTEST_SKIP() << "the demonstration catalogue is not built";
  TempDir dir;
  for (const char* name : {"SAMPLE.DBF", "SAMPLE1.NDX", "SAMPLE2.NDX", "SAMPLE3.NDX"})
    std::filesystem::copy_file(std::string(TAPLOG_BINARY_DIR) + "/run-files/" + name, name);
  const ToolRun run = RunTool({"--base", "sample", "check"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("catalogue SAMPLE: sound"), std::string::npos);
}

// One row of the damage table: apply edits the files of a fresh sound catalogue in the current
// folder, and found is a part of the output that check must then print.
struct Damage {
  const char* name;
  std::function<void()> apply;
  const char* found;        // in the FAULT line
  bool checkerRejects;      // the independent checker fails it too
};

// Each row changes one thing. A single change can give rise to several faults, so a row names the
// one that describes the damage best and the test looks for that text among the rest.
std::vector<Damage> Damages() {
  return {
      {"record count one too high", [] { Change("TAPLOG.DBF", [](std::string& b) { Put32(b, 4, 61); }); },
       "FAULT TAPLOG.DBF: the file is 34078 bytes: the header counts 61 records, only 60 are there", true},
      {"end-of-file byte cut off", [] { Change("TAPLOG.DBF", [](std::string& b) { b.pop_back(); }); },
       "FAULT TAPLOG.DBF: no end-of-file byte 0x1A after the last record", true},
      {"end-of-file byte wrong", [] { Change("TAPLOG.DBF", [](std::string& b) { b.back() = 0; }); },
       "FAULT TAPLOG.DBF: the byte after the last record is 0x00, not the end-of-file byte 0x1A", true},
      {"an append never counted", [] { Change("TAPLOG.DBF", [](std::string& b) { b += std::string(553, ' ') + "\x1A"; }); },
       "FAULT TAPLOG.DBF: 554 bytes after the end-of-file byte (1 whole record the header does not count", true},
      {"version byte", [] { Change("TAPLOG.DBF", [](std::string& b) { b[0] = char(0x83); }); },
       "FAULT TAPLOG.DBF: version byte is 0x83, not 0x03 (dBASE III)", true},
      {"a field's width", [] { Change("TAPLOG.DBF", [](std::string& b) { b[64 + 16] = 36; }); },
       "FAULT TAPLOG.DBF: field descriptors not the catalogue's: 1 (field 2 \"TITLE\" C 36.0, not TITLE C 35.0)", true},
      {"a field's type a control byte", [] { Change("TAPLOG.DBF", [](std::string& b) { b[64 + 11] = '\x1B'; }); },
       "FAULT TAPLOG.DBF: field descriptors not the catalogue's: 1 (field 2 \"TITLE\" 0x1B 35.0, not TITLE C 35.0)", true},
      {"field list terminator", [] { Change("TAPLOG.DBF", [](std::string& b) { b[896] = ' '; }); },
       "FAULT TAPLOG.DBF: the field list does not end with 0x0D at byte 896 (found 0x20)", true},
      {"deletion flag", [] { Change("TAPLOG.DBF", [](std::string& b) { b[RecordAt(3)] = 'X'; }); },
       "FAULT TAPLOG.DBF: records with a deletion flag neither \" \" nor \"*\" (record, flag): 1 (3 0x58)", true},
      {"erased but still indexed", [] { Change("TAPLOG.DBF", [](std::string& b) { b[RecordAt(5)] = '*'; }); },
       "FAULT TAPLOG2.NDX: erased records in the index: 1 (5)", true},
      {"a key field changed in the table", [] { Change("TAPLOG.DBF", [](std::string& b) { b[RecordAt(7) + 11] = 'X'; }); },
       "FAULT TAPLOG1.NDX: entries under another key than the one cut from their record: 1 (record 7 under", true},
      {"a NUL byte in a record", [] { Change("TAPLOG.DBF", [](std::string& b) { b[RecordAt(8) + 400] = 0; }); },
       "FAULT TAPLOG.DBF: records holding NUL bytes (other dBASE readers cut fields there): 1 (8)", true},
      {"a leaf entry lost", [] { Change(kNdx[0], [](std::string& b) {
         // Lowering the leaf's key count by one hides its last entry. The entry's bytes stay on
         // the page, but the record it points at can no longer be reached through this index.
         const uint32_t leaf = FirstLeaf(0, b);
         Put32(b, Page(leaf), Get32(b, Page(leaf)) - 1); }); },
       "FAULT TAPLOG1.NDX: live records missing: 1", true},
      {"a leaf entry pointing at another record", [] { Change(kNdx[2], [](std::string& b) {
         // Entry 1 takes over the record number of entry 2, so one record is listed twice and the
         // one entry 1 stood for is listed no more. The row looks for the first of these faults.
         const uint32_t leaf = FirstLeaf(2, b);
         Put32(b, EntryAt(2, leaf, 1) + 4, Get32(b, EntryAt(2, leaf, 2) + 4)); }); },
       "FAULT TAPLOG3.NDX: records in the index more than once: 1", true},
      {"two keys swapped", [] { Change(kNdx[1], [](std::string& b) {
         // Swapping two equal keys would leave the sort order intact, so the swap is made in the
         // root's second leaf, where the titles differ. Whole 56-byte entries change places, so
         // each key still goes with its own record and the order is what suffers.
         const uint32_t leaf = Get32(b, EntryAt(1, Root(b), 1));  // past the equal titles
         const std::string first = b.substr(EntryAt(1, leaf, 0), 56);
         b.replace(EntryAt(1, leaf, 0), 56, b.substr(EntryAt(1, leaf, 1), 56));
         b.replace(EntryAt(1, leaf, 1), 56, first); }); },
       "FAULT TAPLOG2.NDX: keys sorting below the key before them: 1", true},
      {"equal keys out of record order", [] { Change(kNdx[0], [](std::string& b) {
         // Just the record numbers are exchanged. As the keys are equal, the index still sorts
         // correctly by key, and the fault lies in the tie order alone. This is the one row the
         // independent checker is expected to accept.
         const uint32_t leaf = FirstLeaf(0, b);  // records 1, 2, 3 share their key
         const uint32_t r0 = Get32(b, EntryAt(0, leaf, 0) + 4), r1 = Get32(b, EntryAt(0, leaf, 1) + 4);
         Put32(b, EntryAt(0, leaf, 0) + 4, r1);
         Put32(b, EntryAt(0, leaf, 1) + 4, r0); }); },
       "FAULT TAPLOG1.NDX: runs of equal keys not in record-number order: 1 (records 2, 1)", false},
      {"a child outside the file", [] { Change(kNdx[0], [](std::string& b) { Put32(b, EntryAt(0, Root(b), 0), 9999); }); },
       "FAULT TAPLOG1.NDX: faults in the tree's pages and links: 1 (page 9999 is outside the file)", true},
      {"a page reached twice", [] { Change(kNdx[0], [](std::string& b) {
         // The root's second link is made to repeat the first, so a walk through the tree meets
         // the same leaf again.
         Put32(b, EntryAt(0, Root(b), 1), Get32(b, EntryAt(0, Root(b), 0))); }); },
       "is reached twice", true},
      {"too many keys on a page", [] { Change(kNdx[2], [](std::string& b) { Put32(b, Page(FirstLeaf(2, b)), 200); }); },
       "keys, at most 15 fit", true},
      {"a branch key below the keys under it", [] { Change(kNdx[0], [](std::string& b) {
         // The key starts 8 bytes into the entry and index 1's keys are 50 bytes long. Zero bytes
         // sort below any real key, so the branch key no longer covers the leaf under it.
         b.replace(EntryAt(0, Root(b), 0) + 8, 50, std::string(50, '\0')); }); },
       "FAULT TAPLOG1.NDX: branch keys sorting below the highest key under them: 1 (branch page", true},
      {"an entry for no record", [] { Change(kNdx[1], [](std::string& b) {
         // The table ends at record 60, so 61 is the first number that points past it.
         Put32(b, EntryAt(1, FirstLeaf(1, b), 0) + 4, 61); }); },
       "FAULT TAPLOG2.NDX: entries pointing at no record of the table: 1 (61)", true},
      {"page count in the header", [] { Change(kNdx[2], [](std::string& b) { Put32(b, 4, Get32(b, 4) + 1); }); },
       "FAULT TAPLOG3.NDX: the header counts 8 pages, the file has 7", true},
      {"key length in the header", [] { Change(kNdx[1], [](std::string& b) { b[12] = 44; }); },
       "FAULT TAPLOG2.NDX: key length is 44, not 45", true},
      {"key expression", [] { Change(kNdx[0], [](std::string& b) { b[24] = 'X'; }); },
       "FAULT TAPLOG1.NDX: key expression is \"XAPENO+START+TITLE\", not TAPENO+START+TITLE", true},
      {"an index cut short", [] { Change(kNdx[1], [](std::string& b) { b.resize(1000); }); },
       "FAULT TAPLOG2.NDX: 1000 bytes: not whole 512-byte pages", true},
      {"an index missing", [] { std::filesystem::remove(kNdx[2]); }, "FAULT TAPLOG3.NDX: missing", true},
  };
}

TEST(Check, FindsAndNamesEveryKindOfDamage) {
  // The checker is an extra: without it the tool's own findings are still tested.
  const bool checker = CheckerAvailable();
  for (const Damage& damage : Damages()) {
    TempDir dir;
    MakeSoundCatalogue();
    damage.apply();
    // Taken after the damage is done, so the comparison below shows whether check itself wrote
    // anything, a repair included.
    const auto before = taplog::testing::FolderSnapshot();
    const ToolRun run = RunTool({"check"});
    // Status 1 means that faults were found, as distinct from 2 for a command that could not be
    // carried out.
    EXPECT_EQ(run.status, 1) << damage.name << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find(damage.found), std::string::npos) << damage.name << "\n" << run.out;
    EXPECT_NE(run.out.find("catalogue TAPLOG: "), std::string::npos);
    EXPECT_EQ(run.out.find("catalogue TAPLOG: sound"), std::string::npos) << damage.name;
    EXPECT_EQ(taplog::testing::FolderSnapshot(), before) << damage.name << ": check changed a file";
    if (checker) {
      const auto [status, output] = RunCommand(SharedToolPath("check-catalogue") + " . TAPLOG");
      // Compared in both directions: the checker must fail where the row says so, and must pass
      // the row that says false.
      EXPECT_EQ(status != 0, damage.checkerRejects) << damage.name << "\n" << output;
    }
  }
}

TEST(Check, AnUncleanLastRunIsANoteAndTheMarkerStaysForTheProgram) {
  TempDir dir;
  MakeSoundCatalogue();
  // A run file holding "1" is the marker of a session that did not end. The catalogue itself is
  // sound, so check gives a note and status 0. It must leave the marker alone, because the next
  // opening takes it as the sign to rebuild the indexes.
  WriteWholeFile("TAPLOG.RUN", "1");
  const ToolRun run = RunTool({"check"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("note  TAPLOG.RUN: the last run ended with the catalogue open"),
            std::string::npos);
  EXPECT_EQ(ReadWholeFile("TAPLOG.RUN"), "1");
}

}  // namespace
}  // namespace taplog::tool
