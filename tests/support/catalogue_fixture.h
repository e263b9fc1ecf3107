// Test catalogues on disk, made, read and damaged through the program's own
// catalogue layer, in the current folder (a TempDir): one "program"
// (console with a key script, engine, open-file state, the two records) that
// starts, adds and quits as the start-up and the record form do; whole
// catalogues of given records; the table and index walks compared with each
// other; file snapshots, cuts and flipped bits; the independent checker.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/catalogue_files.h"
#include "catalogue/record_storage.h"
#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "console/screen/backend.h"
#include "console/screen/console.h"
#include "shell/catalogue_screen.h"
#include "support/outside_files.h"
#include "support/record_builder.h"
#include "support/run_command.h"
#include "support/screen_asserts.h"
#include "support/temp_dir.h"

namespace taplog::testing {

// The script ran out while the program waited for a key.
struct OutOfKeys {};

// A console backend that types the scripted keys one at a time, when the
// program asks for input, so WaitKey's discarding of type-ahead never eats
// them.
class ScriptBackend : public ConsoleBackend {
 public:
  std::deque<int> script;
  std::function<void()> onPresent;  // runs whenever the program shows its screen
  void Present(const Console&) override {
    if (onPresent) onPresent();
  }
  void CollectInput() override {}
  void AwaitInput(int timeoutMs) override {
    if (script.empty()) {
      if (timeoutMs == 0) return;
      throw OutOfKeys{};
    }
    InputEvent event;
    event.key = script.front();
    script.pop_front();
    keyboard.pending.push_back(event);
  }
  int64_t Ticks() override { return ticks; }
  void WaitUntilTick(int64_t tick) override { ticks = std::max(ticks, tick); }
  void Sound(int) override {}
  int64_t ticks = 0;
};

// The catalogue layer's user as the program's start-up has it, on the
// test console (the first-run question and the notices), but showing no
// count of a rebuild; with createWithoutAsking set the first-run question
// is answered yes without being asked, as a companion program answers it.
class StartUser : public ScreenCatalogueUser {
 public:
  explicit StartUser(Console& con) : ScreenCatalogueUser(con) {}
  bool ConfirmCreate() override {
    return createWithoutAsking || ScreenCatalogueUser::ConfirmCreate();
  }
  void Progress(uint64_t, uint64_t) override {}
  bool createWithoutAsking = false;
};

// Everything one run of the program holds for the catalogue.
struct Program {
  explicit Program(std::deque<int> keys = {}) {
    backend.script = std::move(keys);
    AttachBackend(con, backend);
    NameCatalogueFiles(files, "TAPLOG");
    SetSyncWrites(engine, false);  // the order of writes is the same without it
  }
  ScriptBackend backend;
  Console con;
  StartUser user{con};
  TableEngine engine;
  CatalogueFiles files;
  TapeRecord current;
  TapeRecord previous;
};

// Runs step in program p; gives the exit code the program ends with when
// the catalogue layer gives up in it (the failure shown on p's screen as the
// program shows it), or -1 when it returned.
inline int ExitCodeOf(Program& p, const std::function<void()>& step) {
  try {
    step();
  } catch (const CatalogueFailure& failure) {
    return ShowCatalogueFailure(p.con, failure);
  }
  return -1;
}

// Starts the program on the catalogue as the start-up does; -1 when open, 0
// when the first-run question was declined.
inline int Start(Program& p) {
  bool declined = false;
  const int code = ExitCodeOf(p, [&] {
    declined = !CheckDatabaseFiles(p.user, p.engine, p.files);
    if (!declined) OpenDatabaseFiles(p.user, p.engine, p.files);
  });
  return declined ? 0 : code;
}

// A fresh, empty catalogue, opened.
inline void CreateCatalogue(Program& p) {
  p.backend.script = {'Y'};
  ASSERT_EQ(Start(p), -1);
}

inline void Quit(Program& p) {
  ASSERT_EQ(ExitCodeOf(p, [&] { CloseDatabaseFiles(p.engine, p.files); }), -1);
}

inline uint32_t Add(Program& p, const TapeRecord& record) {
  p.current = record;
  uint32_t number = 0;
  EXPECT_EQ(ExitCodeOf(p, [&] { number = AddRecord(p.engine, p.files, p.current); }), -1);
  return number;
}

inline TapeRecord Read(Program& p, uint32_t number) {
  std::string buffer(kRecordLength, ' ');
  int status = 0;
  ReadRecord(p.engine, p.files.tableHandle, status, number, buffer);
  EXPECT_EQ(status, 0) << "record " << number;
  TapeRecord r;
  r.SetImage(buffer);
  return r;
}

inline std::vector<TapeRecord> ReadTable(Program& p) {
  std::vector<TapeRecord> records;
  const uint32_t count = RecordCount(p.engine, p.files.tableHandle);
  for (uint32_t n = 1; n <= count; ++n) records.push_back(Read(p, n));
  return records;
}

using IndexWalk = std::vector<std::pair<std::string, uint32_t>>;

inline IndexWalk WalkIndex(Program& p, int index) {
  IndexWalk walk;
  std::string key;
  uint32_t number = 0;
  int status = 0;
  PositionIndex(p.engine, p.files.indexHandles[index], status, key, number, PositionMode::FIRST);
  while (status == 0) {
    walk.emplace_back(key, number);
    if (walk.size() > 10'000'000) break;
    PositionIndex(p.engine, p.files.indexHandles[index], status, key, number, PositionMode::NEXT);
  }
  EXPECT_EQ(status, kStatusEndOfIndex) << "index " << index + 1;
  return walk;
}

// What index should hold for the table: every live record once, keyed from
// its fields, in (key, record number) order.
inline IndexWalk ExpectedIndex(const std::vector<TapeRecord>& table, int index) {
  IndexWalk expected;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (!table[i].Deleted()) expected.emplace_back(IndexKey(table[i], index), uint32_t(i + 1));
  std::sort(expected.begin(), expected.end());
  return expected;
}

inline void ExpectIndexesMatchTable(Program& p) {
  const std::vector<TapeRecord> table = ReadTable(p);
  for (int index = 0; index < kIndexCount; ++index)
    EXPECT_EQ(WalkIndex(p, index), ExpectedIndex(table, index)) << "index " << index + 1;
}

// The bytes of every file in the current folder.
inline std::map<std::string, std::string> FolderSnapshot() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
  return files;
}

// Whether the independent checker can run here (it stands beside the
// project, with Perl XBase); tests that only add its verdict to their own
// checks leave it out when it cannot.
inline bool CheckerAvailable() { return SharedToolMissing("check-catalogue").empty(); }

// The independent checker on the catalogue in folder.
inline void ExpectCheckerAccepts(const std::string& folder, const std::string& base = "TAPLOG") {
  auto [status, output] = RunCommand(SharedToolPath("check-catalogue") + " " + folder + " " + base);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("catalogue ok"), std::string::npos) << output;
}

// The four catalogue files of base holding records, added in order (record
// numbers 1, 2, ...) and closed again. Leaves no run marker behind.
void CreateCatalogue(const std::string& base, const std::vector<TapeRecord>& records);

// n records titled "Title 01" ... with tape numbers 1 ... n, filled in
// cabinet CAB on shelf S1.
std::vector<TapeRecord> NumberedRecords(int n);

// Erases the records with these numbers through the storage layer (flag
// and keys), as the erase screen does.
void EraseCatalogueRecords(const std::string& base, const std::vector<uint32_t>& numbers);

// The records of <base>.DBF as its bytes stand (erased ones included), read
// straight from the file, so a running program's writes can be checked.
std::vector<TapeRecord> TableFileRecords(const std::string& base);

// Cuts <base>.DBF after its first `records` records, as a failing disk or
// another program may leave it while the catalogue is open: the records
// after them can no longer be read.
void CutTableFile(const std::string& base, uint32_t records);

// File offsets of the record numbers of an index file's leaf entries, in
// index order (file holds the whole index).
std::vector<size_t> RecordNumberOffsets(const std::string& file);

// Points entry `entry` (from 0, in index order) of index `order` (1-3) of
// base 65536 records further, past the table's end, as one bit flipped on
// the disk would; the file keeps its time, as damage from below does.
void DamageIndexEntry(const std::string& base, int order, size_t entry);

}  // namespace taplog::testing
