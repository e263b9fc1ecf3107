// The redo journal of in-place overwrites. The state a killed process or a
// stopped machine leaves behind is made by hand: the table and journal bytes
// as they are while the table is open after an overwrite, with the record
// torn. Opening must finish the overwrite, and must drop every entry that is
// not whole or not for this table, changing nothing then.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "catalogue/engine/engine_journal.h"
#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "support/strace.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using testing::kStraceCommand;
using testing::ReadWholeFile;
using testing::StraceAvailable;
using testing::TempDir;
using testing::WriteWholeFile;
namespace fs = std::filesystem;

const std::string kTable = "T.DBF";
const std::string kJournal = kTable + ".JNL";
constexpr uint32_t kRecords = 8;
// Record 6 lies at 897 + 5 * 553 = 3662 .. 4214: across the page boundary at
// 4096, 434 bytes in.
constexpr uint32_t kTorn = 6;
constexpr size_t kPageSplit = 4096 - (897 + 5 * 553);

std::string Image(char fill, uint32_t n) {
  std::string image(kRecordLength, fill);
  image[0] = ' ';
  image[1] = char('0' + n % 10);
  return image;
}

uint64_t RecordOffset(uint32_t n) { return 897 + uint64_t(n - 1) * kRecordLength; }

std::string RecordIn(const std::string& file, uint32_t n) {
  return file.substr(RecordOffset(n), kRecordLength);
}

void PutRecord(std::string& file, uint32_t n, const std::string& image) {
  file.replace(RecordOffset(n), kRecordLength, image);
}

int CreateTable(TableEngine& engine, const std::string& name, uint32_t records, char fill) {
  int handle = 0, status = -1;
  OpenTable(engine, handle, status, name, 3, kCreateTable);
  EXPECT_EQ(status, 0);
  for (const FieldLayout& f : kFields) {
    int number = 0;
    DefineField(engine, handle, status, number, f.name, "C", f.width, 0);
  }
  EndDefinition(engine, handle, status);
  EXPECT_EQ(status, 0);
  for (uint32_t n = 1; n <= records; ++n) {
    uint32_t number = 0;
    WriteRecord(engine, handle, status, number, Image(fill, n));
    EXPECT_EQ(status, 0);
  }
  return handle;
}

int Open(TableEngine& engine, const std::string& name, int& status) {
  int handle = 0;
  OpenTable(engine, handle, status, name, 3, kOpenExisting);
  return handle;
}

// The files of a table open after one overwrite, as a kill would leave them.
struct AfterOverwrite {
  std::string table;    // record kTorn holds the new image
  std::string journal;  // the entry for it
  std::string oldImage = Image('o', kTorn);
  std::string newImage = Image('n', kTorn);
};

AfterOverwrite MakeOverwrite() {
  AfterOverwrite state;
  TableEngine engine;
  int handle = CreateTable(engine, kTable, kRecords, 'o');
  int status = -1;
  CloseTable(engine, handle, status, kCloseStopOnError);
  handle = Open(engine, kTable, status);
  uint32_t number = kTorn;
  WriteRecord(engine, handle, status, number, state.newImage);
  EXPECT_EQ(status, 0);
  state.table = ReadWholeFile(kTable);
  state.journal = ReadWholeFile(kJournal);
  CloseTable(engine, handle, status, kCloseStopOnError);
  EXPECT_FALSE(fs::exists(kJournal)) << "a clean close removes the journal";
  EXPECT_EQ(RecordIn(state.table, kTorn), state.newImage);
  return state;
}

TEST(Journal, OpeningFinishesAnOverwriteTornAnywhere) {
  TempDir dir;
  const AfterOverwrite after = MakeOverwrite();
  // How much of the new image reached the file, from the front (a kill
  // between pages) or from the back (sectors written out of order).
  struct Tear {
    size_t newBytes;
    bool fromFront;
  };
  const Tear tears[] = {{0, true},           {1, true},   {kPageSplit, true},
                        {512, true},         {552, true}, {kRecordLength, true},
                        {kPageSplit, false}, {41, false}};
  for (const Tear& tear : tears) {
    SCOPED_TRACE(std::to_string(tear.newBytes) +
                 (tear.fromFront ? " from the front" : " at the back"));
    std::string torn = tear.fromFront ? after.newImage.substr(0, tear.newBytes) +
                                            after.oldImage.substr(tear.newBytes)
                                      : after.oldImage.substr(0, kRecordLength - tear.newBytes) +
                                            after.newImage.substr(kRecordLength - tear.newBytes);
    std::string table = after.table;
    PutRecord(table, kTorn, torn);
    WriteWholeFile(kTable, table);
    WriteWholeFile(kJournal, after.journal);

    TableEngine engine;
    int status = -1;
    int handle = Open(engine, kTable, status);
    ASSERT_EQ(status, 0);
    std::string stored;
    ReadRecord(engine, handle, status, kTorn, stored);
    EXPECT_EQ(stored, after.newImage);
    EXPECT_FALSE(fs::exists(kJournal));
    CloseTable(engine, handle, status, kCloseNoRewrite);
    EXPECT_TRUE(ReadWholeFile(kTable) == after.table) << "only the torn record is written";
  }
}

// The journal is its own thing: a table that does not open as a table is not
// written through it, and a journal that cannot be read keeps the table shut.
TEST(Journal, NoRedoIntoAFileThatIsNoSoundTable) {
  TempDir dir;
  const AfterOverwrite after = MakeOverwrite();
  std::string spoiled = after.table;
  PutRecord(spoiled, kTorn, after.oldImage);
  spoiled[0] = 0x42;  // not a dBASE III version byte
  WriteWholeFile(kTable, spoiled);
  WriteWholeFile(kJournal, after.journal);
  TableEngine engine;
  int status = -1;
  int handle = Open(engine, kTable, status);
  EXPECT_EQ(status, kStatusNotDbf);
  EXPECT_EQ(handle, 0);
  EXPECT_TRUE(ReadWholeFile(kTable) == spoiled);
  EXPECT_TRUE(ReadWholeFile(kJournal) == after.journal);

  fs::remove(kJournal);
  fs::create_directory(kJournal);
  WriteWholeFile(kTable, after.table);
  handle = Open(engine, kTable, status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(handle, 0);
  EXPECT_TRUE(ReadWholeFile(kTable) == after.table);
}

// An entry rebuilt from the real one with one thing changed, checksum valid.
std::string Reencoded(const std::string& journal,
                      const std::function<void(JournalEntry&)>& change) {
  JournalEntry entry;
  EXPECT_TRUE(DecodeJournalEntry(journal, entry));
  change(entry);
  return EncodeJournalEntry(entry);
}

TEST(Journal, EntriesNotWholeOrNotForThisTableAreDropped) {
  TempDir dir;
  const AfterOverwrite after = MakeOverwrite();
  std::string untouched = after.table;
  PutRecord(untouched, kTorn, after.oldImage);  // the write never started
  struct Case {
    const char* what;
    std::function<void(std::string& table, std::string& journal)> spoil;
  };
  const Case cases[] = {
      {"a byte of the image changed", [](std::string&, std::string& j) { j[100] ^= 1; }},
      {"the checksum changed", [](std::string&, std::string& j) { j.back() ^= 0x80; }},
      {"the last byte missing", [](std::string&, std::string& j) { j.pop_back(); }},
      {"only the first sector written", [](std::string&, std::string& j) { j.resize(512); }},
      {"the entry's tail from an older entry",
       [](std::string&, std::string& j) {
         JournalEntry e;
         ASSERT_TRUE(DecodeJournalEntry(j, e));
         e.image = Image('x', kTorn);
         j = EncodeJournalEntry(e).substr(0, 512) + j.substr(512);
       }},
      {"an empty journal", [](std::string&, std::string& j) { j.clear(); }},
      {"no magic", [](std::string&, std::string& j) { j.replace(0, 8, 8, '\0'); }},
      {"a record beyond the count",
       [](std::string&, std::string& j) {
         j = Reencoded(j, [](JournalEntry& e) { e.recordNumber = kRecords + 1; });
       }},
      {"record number 0",
       [](std::string&, std::string& j) {
         j = Reencoded(j, [](JournalEntry& e) { e.recordNumber = 0; });
       }},
      {"written under another record count",
       [](std::string&, std::string& j) {
         j = Reencoded(j, [](JournalEntry& e) { e.recordCount--; });
       }},
      {"an image of another record length",
       [](std::string&, std::string& j) {
         j = Reencoded(j, [](JournalEntry& e) { e.image.pop_back(); });
       }},
      {"the table's header has changed since (date)",
       [](std::string& t, std::string&) { t[3] ^= 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string table = untouched, journal = after.journal;
    c.spoil(table, journal);
    WriteWholeFile(kTable, table);
    WriteWholeFile(kJournal, journal);
    TableEngine engine;
    int status = -1;
    int handle = Open(engine, kTable, status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(kJournal));
    CloseTable(engine, handle, status, kCloseNoRewrite);
    EXPECT_TRUE(ReadWholeFile(kTable) == table) << "the table is as it was";
  }
}

// The catalogue's re-index builds a new table beside the old one and renames
// it over it; a create replaces a table under its name. A journal left for
// the old table must not reach the new one.
TEST(Journal, AReplacedTableGetsNoEntryOfTheOldOne) {
  TempDir dir;
  const AfterOverwrite after = MakeOverwrite();
  const std::string oldDate = after.table.substr(1, 3);
  std::string otherDate = oldDate;
  otherDate[0] = char(otherDate[0] ^ 1);  // another year
  struct Case {
    const char* what;
    uint32_t records;  // of the new table
    char fill;
    bool sameDate;
    bool otherFieldName;
  };
  const Case cases[] = {
      {"compacted: fewer records", kRecords - 1, 'o', true, false},
      {"the same count, written another day", kRecords, 'z', false, false},
      {"the same count and day, other fields", kRecords, 'z', true, true},
      // Indistinguishable from the old table: the entry may land, and puts
      // there what it put into the old table.
      {"the same count and day, the records copied", kRecords, 'o', true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      TableEngine engine;
      int handle = CreateTable(engine, "T.TMP", c.records, c.fill);
      int status = -1;
      CloseTable(engine, handle, status, kCloseStopOnError);
    }
    std::string replacement = ReadWholeFile("T.TMP");
    replacement.replace(1, 3, c.sameDate ? oldDate : otherDate);
    if (c.otherFieldName) replacement[32] = 'X';  // TAPENO becomes XAPENO
    WriteWholeFile("T.TMP", replacement);
    fs::rename("T.TMP", kTable);
    WriteWholeFile(kJournal, after.journal);
    TableEngine engine;
    int status = -1;
    int handle = Open(engine, kTable, status);
    ASSERT_EQ(status, 0);
    CloseTable(engine, handle, status, kCloseNoRewrite);
    EXPECT_FALSE(fs::exists(kJournal));
    const std::string now = ReadWholeFile(kTable);
    std::string landed = replacement;
    PutRecord(landed, kTorn, after.newImage);
    const bool copy = c.fill == 'o' && c.records == kRecords && c.sameDate;
    EXPECT_TRUE(now == replacement || (copy && now == landed));
  }

  WriteWholeFile(kJournal, after.journal);
  TableEngine engine;
  int handle = CreateTable(engine, kTable, 0, 'o');
  EXPECT_FALSE(fs::exists(kJournal)) << "creating a table under the name removes its journal";
  int status = -1;
  CloseTable(engine, handle, status, kCloseStopOnError);
}

// After a cut, appends can bring the count and size back to what they were at
// an earlier overwrite: its entry must be gone by then.
TEST(Journal, ATruncationLeavesNoEntryForTheRecordsItCut) {
  TempDir dir;
  TableEngine engine;
  int handle = CreateTable(engine, kTable, kRecords, 'o');
  int status = -1;
  uint32_t number = kRecords;
  WriteRecord(engine, handle, status, number, Image('n', kRecords));
  ASSERT_EQ(status, 0);
  TruncateTable(engine, handle, status, kRecords - 1);
  ASSERT_EQ(status, 0);
  number = 0;
  WriteRecord(engine, handle, status, number, Image('a', kRecords));
  ASSERT_EQ(number, kRecords);
  // What a kill leaves now, copied to another name.
  WriteWholeFile("K.DBF", ReadWholeFile(kTable));
  if (fs::exists(kJournal)) WriteWholeFile("K.DBF.JNL", ReadWholeFile(kJournal));
  CloseTable(engine, handle, status, kCloseStopOnError);

  handle = Open(engine, "K.DBF", status);
  ASSERT_EQ(status, 0);
  std::string stored;
  ReadRecord(engine, handle, status, kRecords, stored);
  EXPECT_EQ(stored, Image('a', kRecords));
  CloseTable(engine, handle, status, kCloseNoRewrite);
}

// Sync on: an overwrite forces the entry, then the record (the first one also
// the new journal's folder, which is not counted); appends cost what they
// did. Sync off: nothing.
TEST(Journal, SyncsPerOverwrite) {
  TempDir dir;
  TableEngine engine;
  int handle = CreateTable(engine, kTable, 2, 'o');
  auto syncs = [&] { return GetEngineCounters(engine).syncs; };
  int status = -1;
  auto overwrite = [&](uint32_t n, char fill) {
    uint64_t before = syncs();
    WriteRecord(engine, handle, status, n, Image(fill, n));
    EXPECT_EQ(status, 0);
    return syncs() - before;
  };
  EXPECT_EQ(overwrite(1, 'a'), 2u);
  EXPECT_EQ(overwrite(2, 'b'), 2u);
  EXPECT_EQ(overwrite(1, 'c'), 2u);
  uint64_t before = syncs();
  uint32_t number = 0;
  WriteRecord(engine, handle, status, number, Image('d', 3));
  EXPECT_EQ(syncs() - before, 2u);
  SetSyncWrites(engine, false);
  before = syncs();
  overwrite(2, 'e');
  EXPECT_EQ(syncs(), before);
  SetSyncWrites(engine, true);
  CloseTable(engine, handle, status, kCloseStopOnError);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(kJournal));
  handle = Open(engine, kTable, status);
  std::string stored;
  ReadRecord(engine, handle, status, 2, stored);
  EXPECT_EQ(stored, Image('e', 2));
  CloseTable(engine, handle, status, kCloseNoRewrite);
  EXPECT_EQ(fs::file_size(kTable), 897u + 3 * kRecordLength + 1);
}

constexpr const char* kTraceChild = "TAPLOG_JOURNAL_TRACE_CHILD";

// Run by the test below under strace, in the folder it prepared.
TEST(Journal, DISABLED_TracedOverwrites) {
  if (std::getenv(kTraceChild) == nullptr) GTEST_SKIP() << "run by SyncOrder... only";
  TableEngine engine;
  int status = -1;
  int handle = Open(engine, kTable, status);
  ASSERT_EQ(status, 0);
  for (uint32_t n : {2u, 1u}) {
    uint32_t number = n;
    WriteRecord(engine, handle, status, number, Image('w', n));
    ASSERT_EQ(status, 0);
  }
  CloseTable(engine, handle, status, kCloseStopOnError);
  ASSERT_EQ(status, 0);
}

std::string SelfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// What no kill test can show: with syncing on, the entry is on the disk
// before the record starts to change, so a machine that stops anywhere comes
// back with a whole entry or an untouched record. Read from the system calls.
TEST(Journal, SyncOrderOfAnOverwrite) {
  if (!StraceAvailable()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  {
    TableEngine engine;
    int handle = CreateTable(engine, kTable, 2, 'o');
    int status = -1;
    CloseTable(engine, handle, status, kCloseStopOnError);
  }
  const std::string command = std::string(kTraceChild) + "=1 " + kStraceCommand + " -f -y -o trace.txt " +
                              "-e trace=pwrite64,fsync,fdatasync " + SelfPath() +
                              " --gtest_also_run_disabled_tests" +
                              " --gtest_filter=Journal.DISABLED_TracedOverwrites >child.txt 2>&1";
  if (std::system(command.c_str()) != 0) {
    const std::string output = ReadWholeFile("child.txt");
    if (output.find("PASSED") == std::string::npos) GTEST_SKIP() << "cannot trace here: " << output;
  }
  const std::string folder = fs::canonical(dir.path()).string();
  // Each call as a word: journal write or sync (JW, JS), record write in
  // place (RW), other table write (TW), table sync (TS), folder sync (FS).
  std::string calls;
  std::ifstream trace("trace.txt");
  for (std::string line; std::getline(trace, line);) {
    auto has = [&](const std::string& text) { return line.find(text) != std::string::npos; };
    bool write = has("pwrite64("), sync = has("fsync(") || has("fdatasync(");
    const char* word = nullptr;
    if (has("/" + kJournal + ">"))
      word = write ? "JW" : "JS";
    else if (has("/" + kTable + ">") && write)
      word = has(", 553, ") ? "RW" : "TW";
    else if (has("/" + kTable + ">") && sync)
      word = "TS";
    else if (has("<" + folder + ">") && sync)
      word = "FS";
    if (word != nullptr) calls += std::string(calls.empty() ? "" : " ") + word;
  }
  // The journal made and its name synced (the folder: the empty file has no
  // bytes to sync); two overwrites; the close: date and count, end-of-file
  // byte, sync, and the journal emptied.
  EXPECT_EQ(calls, "FS JW JS RW TS JW JS RW TS TW TW TS JS");
}

TEST(Journal, EntryEncoding) {
  JournalEntry entry;
  entry.recordNumber = 7;
  entry.recordCount = 0x01020304;
  entry.headerSum = 0xCAFEBABE;
  entry.image = std::string(kRecordLength, 'q');
  const std::string block = EncodeJournalEntry(entry);
  ASSERT_EQ(block.size(), kJournalEntryOverhead + kRecordLength);
  EXPECT_EQ(block.substr(0, 8), "TAPLJNL1");
  JournalEntry back;
  ASSERT_TRUE(DecodeJournalEntry(block, back));
  EXPECT_EQ(back.recordNumber, entry.recordNumber);
  EXPECT_EQ(back.recordCount, entry.recordCount);
  EXPECT_EQ(back.headerSum, entry.headerSum);
  EXPECT_EQ(back.image, entry.image);
  // The standard check value of CRC-32.
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(JournalNameFor("TAPLOG.DBF"), "TAPLOG.DBF.JNL");
}

}  // namespace
}  // namespace taplog
