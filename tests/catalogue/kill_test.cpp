// A child process adds, changes and erases records and compacts the
// catalogue through the catalogue layer, telling the parent through a pipe
// what it is about to do and what it finished; the parent kills it with
// SIGKILL at random moments. Every restart must find every finished change,
// no record twice, and indexes in step with the table. Now and then a
// restart is itself killed during its repair. The last test does the same
// through the whole program: records added and changed in the record form
// (saved by F10) and erased on the erase screen.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "config/configuration.h"
#include "console/base/program_end.h"
#include "console/base/text.h"
#include "console/screen/keys.h"
#include "console/screen/memory_backend.h"
#include "records/code_tables.h"
#include "shell/app.h"
#include "shell/main_loop.h"
#include "shell/reindex_dialog.h"
#include "shell/startup.h"
#include "support/catalogue_fixture.h"
#include "support/child_process.h"

namespace taplog {
namespace {

using namespace taplog::testing;

constexpr int kIterations = 40;
constexpr int kChildOperations = 4000;

int IdOf(const TapeRecord& r) {
  const std::string d = r.Get(FieldId::DESC1);
  return d.compare(0, 3, "ID ") == 0 ? std::atoi(d.c_str() + 3) : -1;
}
int VersionOf(const TapeRecord& r) { return std::atoi(r.Get(FieldId::DESC2).c_str() + 2); }

void Tell(int fd, const std::string& line) {
  const std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(4);
}

bool ReadStored(Program& p, uint32_t number, TapeRecord& record) {
  std::string buffer(kRecordLength, ' ');
  int status = 0;
  ReadRecord(p.engine, p.files.tableHandle, status, number, buffer);
  record.SetImage(buffer);
  return status == 0;
}

// The child's view: live record numbers by id.
std::map<int, uint32_t> LiveRecords(Program& p) {
  std::map<int, uint32_t> where;
  TapeRecord r;
  const uint32_t count = RecordCount(p.engine, p.files.tableHandle);
  for (uint32_t n = 1; n <= count; ++n)
    if (ReadStored(p, n, r) && !r.Deleted() && IdOf(r) >= 0) where[IdOf(r)] = n;
  return where;
}

[[noreturn]] void ChildRun(int fd, uint32_t seed, int nextId) {
  Program p;
  if (Start(p) != -1) _exit(3);
  std::mt19937 random(seed);
  auto pick = [&](int n) { return int(random() % n); };
  std::map<int, uint32_t> where = LiveRecords(p);
  auto anyLive = [&] {
    auto it = where.begin();
    std::advance(it, pick(int(where.size())));
    return *it;
  };
  auto fill = [&](TapeRecord& r) {
    r.Set(FieldId::TAPENO, std::to_string(pick(30)));
    r.Set(FieldId::TITLE, std::string("T") + char('A' + pick(5)));
    r.Set(FieldId::START, std::to_string(pick(3)));
    r.Set(FieldId::CABINET, std::string(1, char('A' + pick(3))));
    r.Set(FieldId::SHELF, std::to_string(pick(4)));
  };
  const int exitCode = ExitCodeOf(p, [&] {
    for (int step = 0; step < kChildOperations; ++step) {
      const int what = where.size() < 20 ? 0 : pick(1000);
      if (what < 400) {
        const int id = nextId++;
        p.current.Blank();
        fill(p.current);
        p.current.Set(FieldId::DESC1, "ID " + std::to_string(id));
        p.current.Set(FieldId::DESC2, "V 0");
        Tell(fd, "a " + std::to_string(id));
        where[id] = AddRecord(p.engine, p.files, p.current);
        Tell(fd, "A " + std::to_string(id));
      } else if (what < 650) {
        auto [id, number] = anyLive();
        ReadStored(p, number, p.previous);
        p.current = p.previous;
        if (pick(2)) fill(p.current);  // else outside the keys only
        const int version = VersionOf(p.previous) + 1;
        p.current.Set(FieldId::DESC2, "V " + std::to_string(version));
        const std::string change = std::to_string(id) + " " + std::to_string(version);
        Tell(fd, "c " + change);
        RewriteRecord(p.engine, p.files, p.current, p.previous, number);
        Tell(fd, "C " + change);
      } else if (what < 995) {
        auto [id, number] = anyLive();
        ReadStored(p, number, p.current);
        Tell(fd, "e " + std::to_string(id));
        EraseRecord(p.engine, p.files, p.current, number);
        where.erase(id);
        Tell(fd, "E " + std::to_string(id));
      } else {
        Tell(fd, "r");
        RebuildDatabaseInDialog(p.con, p.engine, p.files, p.current, kReindexTop, kReindexLeft);
        where = LiveRecords(p);
        Tell(fd, "R");
      }
    }
    CloseDatabaseFiles(p.engine, p.files);
  });
  _exit(exitCode == -1 ? 0 : 10 + exitCode);
}

// What the parent knows: the finished changes, and the one under way when
// the child died.
struct Model {
  struct Entry {
    bool live = true;
    int version = 0;
  };
  std::map<int, Entry> confirmed;
  std::optional<std::pair<char, std::pair<int, int>>> pending;  // op, (id, version)
  int nextId = 0;

  void Apply(const std::string& line) {
    std::istringstream in(line);
    char op = 0;
    int id = -1, version = 0;
    in >> op >> id >> version;
    switch (op) {
      case 'a': case 'c': case 'e': case 'r':
        pending = {op, {id, version}};
        if (op == 'a') nextId = std::max(nextId, id + 1);
        return;
      case 'A': confirmed[id] = Entry{}; break;
      case 'C': confirmed[id].version = version; break;
      case 'E': confirmed[id].live = false; break;
    }
    pending.reset();
  }
};

// Checks the reopened catalogue against the model, then settles the change
// that was under way from what the catalogue shows.
void CheckAgainst(Program& p, Model& model) {
  std::map<int, std::vector<int>> versions;  // live records by id
  for (const TapeRecord& r : ReadTable(p))
    if (!r.Deleted()) versions[IdOf(r)].push_back(VersionOf(r));
  const char op = model.pending ? model.pending->first : 0;
  const int pendingId = model.pending ? model.pending->second.first : -1;
  const int pendingVersion = model.pending ? model.pending->second.second : 0;
  for (auto& [id, entry] : model.confirmed) {
    auto found = versions.find(id);
    const bool live = found != versions.end();
    if (op == 'e' && id == pendingId) {
      entry.live = live;
    } else {
      EXPECT_EQ(live, entry.live) << "record ID " << id;
    }
    if (!live || !entry.live) continue;
    ASSERT_EQ(found->second.size(), 1u) << "record ID " << id << " is there twice";
    const int version = found->second[0];
    if (op == 'c' && id == pendingId && version == pendingVersion) {
      entry.version = version;
    } else {
      EXPECT_EQ(version, entry.version) << "record ID " << id;
    }
  }
  for (const auto& [id, list] : versions) {
    if (model.confirmed.count(id)) continue;
    EXPECT_TRUE(op == 'a' && id == pendingId) << "record ID " << id << " was never added";
    EXPECT_EQ(list.size(), 1u) << "record ID " << id;
    model.confirmed[id] = Model::Entry{};
  }
  model.pending.reset();
  ExpectIndexesMatchTable(p);
}

// One life of a child: runChild (given the pipe to tell its steps on and a
// seed; it never returns) is killed after a random number of its lines, at
// most maxLines, and the model takes every line it told. On every fourth
// iteration a restart is then killed during its own repair too.
void RunChildUntilKilled(Model& model, std::mt19937& random, int iteration, int maxLines,
                         const std::function<void(int, uint32_t)>& runChild) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const uint32_t seed = random();
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    runChild(pipeFds[1], seed);
    _exit(5);
  }
  close(pipeFds[1]);
  FILE* reports = fdopen(pipeFds[0], "r");
  const int linesBeforeKill = 1 + int(random() % maxLines);
  char line[64];
  int lines = 0;
  while (lines < linesBeforeKill && std::fgets(line, sizeof line, reports)) {
    model.Apply(line);
    ++lines;
  }
  KillAtRandom(child, random, 3000);
  while (std::fgets(line, sizeof line, reports)) model.Apply(line);
  std::fclose(reports);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
              (WIFEXITED(status) && WEXITSTATUS(status) == 0))
      << "the child ended with " << status;

  if (iteration % 4 == 1) {  // a restart that dies during its own repair
    pid_t restart = fork();
    if (restart == 0) {
      Program p;
      _exit(Start(p) == -1 ? 0 : 1);
    }
    KillAtRandom(restart, random, 2000);
    waitpid(restart, &status, 0);
  }
}

TEST(KillTest, NothingConfirmedIsLostWhenTheProgramDiesAtAnyMoment) {
  TempDir dir;
  {
    Program p;
    CreateCatalogue(p);
    Quit(p);
  }
  std::mt19937 random(20240517);
  Model model;
  int killedDuringReindex = 0;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const int nextId = model.nextId;
    RunChildUntilKilled(model, random, iteration, 3000,
                        [nextId](int fd, uint32_t seed) { ChildRun(fd, seed, nextId); });
    if (HasFatalFailure()) return;
    if (model.pending && model.pending->first == 'r') ++killedDuringReindex;

    Program p;
    ASSERT_EQ(Start(p), -1) << RowText(p.con, 1) << RowText(p.con, 2) << RowText(p.con, 3);
    CheckAgainst(p, model);
    Quit(p);
    if (HasFatalFailure()) return;
    if ((iteration % 15 == 14 || iteration == kIterations - 1) && CheckerAvailable())
      ExpectCheckerAccepts(dir.path());
  }
  EXPECT_GT(model.confirmed.size(), 100u);
  RecordProperty("killed_during_reindex", killedDuringReindex);
}

// Index pages are not forced to the disk while the catalogue is open: a
// machine that stops may lose every one of them while keeping the table.
// The run marker makes the next start rebuild the indexes from the table, so
// nothing the run confirmed is missing from the lists.
TEST(KillTest, TheIndexesOfAKilledRunAreRebuiltEvenWhenItsIndexPagesWereLost) {
  TempDir dir;
  {
    Program p;
    CreateCatalogue(p);
    for (int n = 1; n <= 30; ++n) Add(p, Record(std::to_string(n), "OLD").At("0", "A", "1"));
    Quit(p);
  }
  std::map<std::string, std::string> indexesAtClose;
  for (const char* name : {"TAPLOG1.NDX", "TAPLOG2.NDX", "TAPLOG3.NDX"})
    indexesAtClose[name] = ReadWholeFile(name);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    Program p;
    if (Start(p) != -1) _exit(3);
    const int code = ExitCodeOf(p, [&] {
      for (int n = 31; n <= 400; ++n) {
        p.current = Record(std::to_string(n), "NEW " + std::to_string(n)).At("0", "A", "1");
        AddRecord(p.engine, p.files, p.current);
      }
      p.previous = Read(p, 5);
      p.current = p.previous;
      p.current.Set(FieldId::TITLE, "CHANGED");
      RewriteRecord(p.engine, p.files, p.current, p.previous, 5);
      p.current = Read(p, 7);
      EraseRecord(p.engine, p.files, p.current, 7);
    });
    Tell(pipeFds[1], code == -1 ? "done" : "failed");
    pause();  // killed here, the catalogue open
    _exit(0);
  }
  close(pipeFds[1]);
  char line[16] = {};
  ASSERT_GT(read(pipeFds[0], line, sizeof line - 1), 0);
  close(pipeFds[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(std::string(line), "done\n");
  for (const auto& [name, bytes] : indexesAtClose) WriteWholeFile(name, bytes);

  Program p;
  ASSERT_EQ(Start(p), -1);
  EXPECT_EQ(RowTrimmed(p.con, 1),
            "TAPLOG.DBF was not closed properly: rebuilding its three indexes ...");
  ExpectIndexesMatchTable(p);
  EXPECT_EQ(WalkIndex(p, 1).size(), 399u);
  EXPECT_EQ(Read(p, 5).Get(FieldId::TITLE).substr(0, 7), "CHANGED");
  EXPECT_TRUE(Read(p, 7).Deleted());
  Quit(p);
}

// --- the whole program ---

constexpr int kFormIterations = 30;
constexpr int kFormOperations = 400;
constexpr int kCtrlY = 25;

// The title a form-made record carries for its id and version, as stored.
std::string FormTitle(int id, int version) {
  return "R" + std::to_string(id) + "V" + std::to_string(version);
}

// Drives the program from the console's "script used up" hook, which runs
// whenever the program waits for a key with nothing left to type: the
// operation typed last is then finished (the main screen waits again), and
// the next one is typed. Records carry "ID n" and "V v" on the first two
// description lines and the title RnVv.
class FormChild {
 public:
  FormChild(int fd, uint32_t seed, int nextId) : fd_(fd), random_(seed), nextId_(nextId) {}

  [[noreturn]] void Run() {
    AttachBackend(con_, backend_);
    backend_.whenScriptUsedUp = [this] { Next(); };
    backend_.Type("x");  // the own catalogue
    auto app = std::make_unique<App>(con_);
    SetSyncWrites(app->engine, false);  // the order of writes is the same without it
    int code = 0;
    try {
      StartUp(*app);
      RunMainLoop(*app);
    } catch (const ProgramEnd& end) {
      code = end.exitCode;
    } catch (const CatalogueFailure& failure) {
      code = ShowCatalogueFailure(con_, failure);
    }
    _exit(code == 0 ? 0 : 10 + code);
  }

 private:
  int Pick(int n) { return int(random_() % unsigned(n)); }
  void Keys(const std::vector<int>& keys) {
    for (int key : keys) backend_.Press(key);
  }
  void Tabs(int n) {
    for (int i = 0; i < n; ++i) backend_.Press(kKeyTab);
  }
  std::string Cells(int row, int column, int width) {
    return Trim(RowText(con_, row).substr(size_t(column - 1), size_t(width)));
  }

  void Next() {
    if (!finished_.empty()) {
      Tell(fd_, finished_);
      finished_.clear();
    }
    if (viewing_) {
      viewing_ = false;
      if (Cells(23, 20, 49).find("to view Next/Prior") != std::string::npos) {
        ChangeOrErase();
        return;
      }
    }
    if (++steps_ > kFormOperations) {
      backend_.Type("q");
      return;
    }
    if (Pick(3) == 0 || steps_ < 6) {
      Add();
    } else {
      // The viewer shows the record under the bar, with its id and version.
      Keys({kKeyCtrlHome});
      for (int i = Pick(8); i > 0; --i) backend_.Press(kKeyDown);
      backend_.Press(kKeyEnter);
      viewing_ = true;
    }
  }

  void Add() {
    const int id = nextId_++;
    Tell(fd_, "a " + std::to_string(id));
    backend_.Type("a");
    backend_.Press(kKeyTab);
    backend_.Type("r" + std::to_string(id) + "v0");
    Tabs(18);  // to the description
    backend_.Press(kKeyCtrlPgUp);
    backend_.Type("ID " + std::to_string(id));
    backend_.Press(kKeyEnter);
    backend_.Type("V 0");
    backend_.Press(kKeyF10);
    finished_ = "A " + std::to_string(id);
  }

  void ChangeOrErase() {
    const std::string idText = Cells(13, 16, 60), versionText = Cells(14, 16, 60);
    const int id = std::atoi(idText.c_str() + 3), version = std::atoi(versionText.c_str() + 2);
    backend_.Press(kKeyEsc);  // closes the viewer
    if (Pick(2) == 0) {
      Tell(fd_, "e " + std::to_string(id));
      backend_.Type("ey");
      finished_ = "E " + std::to_string(id);
      return;
    }
    const std::string change = std::to_string(id) + " " + std::to_string(version + 1);
    Tell(fd_, "c " + change);
    backend_.Type("c");
    backend_.Press(kKeyTab);
    backend_.Press(kKeyAltC);
    backend_.Type("r" + std::to_string(id) + "v" + std::to_string(version + 1));
    Tabs(18);
    Keys({kKeyCtrlPgUp, kKeyDown, kCtrlY});
    backend_.Type("V " + std::to_string(version + 1));
    backend_.Press(kKeyF10);
    finished_ = "C " + change;
  }

  int fd_;
  std::mt19937 random_;
  int nextId_;
  int steps_ = 0;
  bool viewing_ = false;
  std::string finished_;  // told once the program waits on the main screen again
  MemoryBackend backend_;
  Console con_;
};

void WriteConfiguration() {
  Settings settings;
  CodeTables tables;
  LoadBuiltInCodeTables(tables);
  WriteWholeFile(ConfigurationFileName("TAPLOG"), "");
  ASSERT_TRUE(SaveConfiguration("TAPLOG", settings, tables));
}

// Every live record is whole: its title names the id and version its
// description lines hold.
void ExpectWholeRecords(Program& p) {
  for (const TapeRecord& r : ReadTable(p)) {
    if (r.Deleted()) continue;
    EXPECT_EQ(Trim(r.Get(FieldId::TITLE)), FormTitle(IdOf(r), VersionOf(r))) << r.Image();
  }
}

TEST(KillTest, NothingConfirmedIsLostWhenTheFormSavesOrTheEraseRuns) {
  TempDir dir;
  WriteConfiguration();
  {
    Program p;
    CreateCatalogue(p);
    Quit(p);
  }
  std::mt19937 random(19860421);
  Model model;
  for (int iteration = 0; iteration < kFormIterations; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const int nextId = model.nextId;
    RunChildUntilKilled(model, random, iteration, 600,
                        [nextId](int fd, uint32_t seed) { FormChild(fd, seed, nextId).Run(); });
    if (HasFatalFailure()) return;

    Program p;
    ASSERT_EQ(Start(p), -1) << RowText(p.con, 1) << RowText(p.con, 2) << RowText(p.con, 3);
    CheckAgainst(p, model);
    ExpectWholeRecords(p);
    Quit(p);
    if (HasFatalFailure()) return;
  }
  if (CheckerAvailable()) ExpectCheckerAccepts(dir.path());
  EXPECT_GT(model.confirmed.size(), 100u);
}

}  // namespace
}  // namespace taplog
