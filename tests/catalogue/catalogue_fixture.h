// Test helpers for the catalogue layer: a console with a key script, one
// "program" (console, engine, open-file state, the two records), index walks
// compared with the table, file snapshots and the independent checker.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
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

inline std::string RowTrimmed(const Console& con, int row) {
  std::string text = RowText(con, row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The screen's rows 1..count, trailing blanks dropped.
inline std::vector<std::string> ScreenRows(const Console& con, int count) {
  std::vector<std::string> rows;
  for (int row = 1; row <= count; ++row) rows.push_back(RowTrimmed(con, row));
  return rows;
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

inline TapeRecord MakeRecord(const std::string& tape, const std::string& title,
                             const std::string& start = "0", const std::string& cabinet = "A",
                             const std::string& shelf = "1", const std::string& desc = "") {
  TapeRecord r;
  r.Blank();
  r.Set(TAPENO, tape);
  r.Set(TITLE, title);
  r.Set(START, start);
  r.Set(CABINET, cabinet);
  r.Set(SHELF, shelf);
  r.Set(DESC1, desc);
  return r;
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
  PositionIndex(p.engine, p.files.indexHandles[index], status, key, number, FIRST);
  while (status == 0) {
    walk.emplace_back(key, number);
    if (walk.size() > 10'000'000) break;
    PositionIndex(p.engine, p.files.indexHandles[index], status, key, number, NEXT);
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

// Sends the child a signal (SIGKILL unless told) after a random pause of
// up to maxMicroseconds. The pause only spreads the moments of death;
// nothing waits on it.
inline void KillAtRandom(pid_t child, std::mt19937& random, int maxMicroseconds,
                         int signalNumber = SIGKILL) {
  std::this_thread::sleep_for(std::chrono::microseconds(random() % unsigned(maxMicroseconds)));
  kill(child, signalNumber);
}

inline bool SameCells(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
  return true;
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

// Runs a shell command; gives its exit status and its output.
inline std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The independent checker on the catalogue in folder.
inline void ExpectCheckerAccepts(const std::string& folder, const std::string& base = "TAPLOG") {
  auto [status, output] = RunCommand(SharedToolPath("check-catalogue") + " " + folder + " " + base);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("catalogue ok"), std::string::npos) << output;
}

}  // namespace taplog::testing
