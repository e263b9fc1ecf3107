// An import is all or nothing. Killed at any moment, stopped by Ctrl+C,
// SIGTERM or SIGHUP, or failing on a full disk or a file size limit, it
// leaves every row of its file in the catalogue or none; the opening after
// a kill takes the unfinished import out, in taplog and taplog-tool alike.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/import_guard.h"
#include "console/base/text.h"
#include "import_apply.h"
#include "support/child_process.h"
#include "tool_catalogue.h"
#include "tool_fixture.h"

namespace taplog::tool {
namespace {

using namespace taplog::tool::testing;
using taplog::testing::CheckerAvailable;
using taplog::testing::ExpectCheckerAccepts;
using taplog::testing::KillAtRandom;
using taplog::testing::Program;

const char* const kGuard = "TAPLOG.IMP";

bool Exists(const std::string& name) {
  struct stat info {};
  return lstat(name.c_str(), &info) == 0;
}

// An import file of count rows: tape numbers from first, titles "IMPORT n".
std::string ImportRows(int first, int count) {
  std::string csv = "TAPENO,TITLE,DESC1\n";
  for (int n = first; n < first + count; ++n)
    csv += std::to_string(n) + ",IMPORT " + std::to_string(n) + ",row " + std::to_string(n) + "\n";
  return csv;
}

std::vector<TapeRecord> RecordsBefore(int count) {
  std::vector<TapeRecord> records;
  for (int n = 0; n < count; ++n)
    records.push_back(Record(std::to_string(50000 + n), "BEFORE " + std::to_string(n)).AsNew());
  return records;
}

std::vector<std::string> Images(const std::vector<TapeRecord>& records) {
  std::vector<std::string> images;
  for (const TapeRecord& r : records) images.push_back(r.Image());
  return images;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// What an opening of the catalogue shows: the first line it printed and the
// live records (the table, with the indexes walked against it, when taplog
// opens it; the export's rows when taplog-tool does).
struct Opened {
  std::string firstLine;
  size_t live = 0;
  std::vector<TapeRecord> table;
};

Opened OpenAsTaplog() {
  Opened opened;
  Program p;
  p.user.createWithoutAsking = true;
  EXPECT_EQ(taplog::testing::Start(p), -1) << RowText(p.con, 1) << RowText(p.con, 2);
  opened.firstLine = RowTrimmed(p.con, 1);
  opened.table = taplog::testing::ReadTable(p);
  for (const TapeRecord& r : opened.table) opened.live += r.Deleted() ? 0 : 1;
  taplog::testing::ExpectIndexesMatchTable(p);
  taplog::testing::Quit(p);
  return opened;
}

Opened OpenAsTool() {
  Opened opened;
  const ToolRun run = RunTool({"export"});
  EXPECT_EQ(run.status, 0) << run.err;
  opened.firstLine = FirstLine(run.err);
  const size_t lines = size_t(std::count(run.out.begin(), run.out.end(), '\n'));
  opened.live = lines > 0 ? lines - 1 : 0;  // the header
  return opened;
}

// The bytes of the catalogue's files in the current folder.
std::map<std::string, std::string> CatalogueSnapshot() {
  std::map<std::string, std::string> files = taplog::testing::FolderSnapshot();
  for (auto it = files.begin(); it != files.end();)
    it = it->first.rfind("TAPLOG", 0) == 0 ? std::next(it) : files.erase(it);
  return files;
}

void ExpectCheckPasses() {
  const ToolRun check = RunTool({"check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

std::string CutShortLine(size_t rows) {
  return "an import into TAPLOG was cut short: its " + std::to_string(rows) +
         (rows == 1 ? " row was taken out again" : " rows were taken out again");
}

// ----------------------------------------------------- the opening undoes

// The files as a program killed in the middle of an import leaves them:
// taken while the import's records are in the table, before its commit.
std::map<std::string, std::string> FilesOfAnImportCutShort(int rows) {
  std::map<std::string, std::string> files;
  StopSignals stop;
  ToolCatalogue catalogue(stderr);
  EXPECT_TRUE(OpenToolCatalogue(catalogue, "TAPLOG", true));
  ImportWriter writer(catalogue, stop);
  EXPECT_TRUE(writer.Begin());
  for (int n = 0; n < rows; ++n) {
    TapeRecord r = Record(std::to_string(n), "CUT SHORT").AsNew();
    EXPECT_TRUE(writer.Append(r));
  }
  files = taplog::testing::FolderSnapshot();
  writer.GiveUp(ImportEnd::Stopped);
  writer.Finish(uint64_t(rows));
  CloseToolCatalogue(catalogue);
  return files;
}

void PutBack(const std::map<std::string, std::string>& files) {
  for (const auto& entry : std::filesystem::directory_iterator("."))
    std::filesystem::remove(entry.path());
  for (const auto& [name, bytes] : files) WriteWholeFile(name, bytes);
}

TEST(ImportUndo, AnImportCutShortIsTakenOutFirstByTheNextOpeningOfEitherProgram) {
  struct Case {
    int before;
    bool taplog;
  };
  for (const Case c : {Case{0, true}, Case{0, false}, Case{30, true}, Case{30, false}}) {
    SCOPED_TRACE(std::to_string(c.before) + (c.taplog ? " records, taplog" : " records, taplog-tool"));
    TempDir dir;
    CreateCatalogue("TAPLOG", RecordsBefore(c.before));
    const std::vector<std::string> before = Images(OpenAsTaplog().table);
    const auto cutShort = FilesOfAnImportCutShort(25);
    ASSERT_EQ(cutShort.count(kGuard), 1u);
    PutBack(cutShort);

    const Opened opened = c.taplog ? OpenAsTaplog() : OpenAsTool();
    EXPECT_EQ(opened.firstLine, CutShortLine(25));
    EXPECT_EQ(opened.live, size_t(c.before));
    EXPECT_FALSE(Exists(kGuard));
    EXPECT_EQ(Images(OpenAsTaplog().table), before);
    ExpectCheckPasses();
    EXPECT_EQ(OpenAsTool().firstLine, "");  // done once
  }
}

TEST(ImportUndo, ARecordNotWholeOrALinkInItsPlaceCutsNothingAndIsRemoved) {
  struct Case {
    std::string name;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"cut short", [] { WriteWholeFile(kGuard, "TAPLOG import under way\nrecords 1"); }},
      {"empty", [] { WriteWholeFile(kGuard, ""); }},
      {"a link", [] { ASSERT_EQ(symlink("../elsewhere", kGuard), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteWholeFile("../elsewhere", "TAPLOG import under way\nrecords 1\nend\n");
    CreateCatalogue("TAPLOG", RecordsBefore(3));
    c.make();
    const Opened opened = OpenAsTaplog();
    EXPECT_EQ(opened.firstLine, "");
    EXPECT_EQ(opened.live, 3u);
    EXPECT_FALSE(Exists(kGuard));
    EXPECT_EQ(ReadWholeFile("../elsewhere"), "TAPLOG import under way\nrecords 1\nend\n");
    std::filesystem::remove("../elsewhere");
  }
}

TEST(ImportUndo, CheckNotesAnImportCutShort) {
  TempDir dir;
  CreateCatalogue("TAPLOG", RecordsBefore(3));
  PutBack(FilesOfAnImportCutShort(4));
  const ToolRun check = RunTool({"check"});
  EXPECT_NE(check.out.find("note  TAPLOG.IMP: an import was cut short; the next start of taplog "
                           "or taplog-tool takes its rows out again"),
            std::string::npos)
      << check.out;
  EXPECT_TRUE(Exists(kGuard));  // check only looks
}

// A stop, a failed write or a file that reads otherwise takes the records
// out at once: nothing is left for the next opening to do.
TEST(ImportUndo, AStopAFailureOrAChangedFileTakesEveryRecordOutAtOnce) {
  struct Case {
    std::string name;
    std::function<void(ImportWriter&)> stop;
    ImportEnd end;
  };
  const std::vector<Case> cases = {
      {"stop signal", [](ImportWriter&) { raise(SIGTERM); }, ImportEnd::Stopped},
      {"write failure",
       [](ImportWriter& w) { w.GiveUp(ImportEnd::Failed, ENOSPC, "TAPLOG.DBF"); },
       ImportEnd::Failed},
      {"fewer records than the first reading", [](ImportWriter&) {}, ImportEnd::ReadOtherwise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    CreateCatalogue("TAPLOG", RecordsBefore(10));
    const std::vector<std::string> before = Images(OpenAsTaplog().table);
    {
      StopSignals stop;
      ToolCatalogue catalogue(stderr);
      ASSERT_TRUE(OpenToolCatalogue(catalogue, "TAPLOG", false));
      ImportWriter writer(catalogue, stop);
      ASSERT_TRUE(writer.Begin());
      for (int n = 0; n < 20; ++n) {
        TapeRecord r = Record(std::to_string(n), "IN").AsNew();
        ASSERT_TRUE(writer.Append(r));
      }
      c.stop(writer);
      TapeRecord last = Record("99", "LAST").AsNew();
      EXPECT_EQ(writer.Append(last), c.end == ImportEnd::ReadOtherwise);
      const ImportOutcome outcome = writer.Finish(100);
      EXPECT_EQ(int(outcome.end), int(c.end));
      CloseToolCatalogue(catalogue);
    }
    EXPECT_FALSE(Exists(kGuard));
    const Opened opened = OpenAsTaplog();
    EXPECT_EQ(opened.firstLine, "");
    EXPECT_EQ(Images(opened.table), before);
    ExpectCheckPasses();
  }
}

TEST(ImportUndo, WriteFailuresAreNamedByTheirCause) {
  EXPECT_EQ(WriteFailureText({ImportEnd::Failed, ENOSPC, "TAPLOG.DBF"}), "the disk is full");
  EXPECT_EQ(WriteFailureText({ImportEnd::Failed, EDQUOT, "TAPLOG.DBF"}), "the disk is full");
  EXPECT_EQ(WriteFailureText({ImportEnd::Failed, EFBIG, "TAPLOG.DBF"}),
            "TAPLOG.DBF cannot grow past the file size limit");
  EXPECT_EQ(WriteFailureText({ImportEnd::Failed, EIO, "the new indexes"}),
            "cannot write the new indexes: " + std::string(std::strerror(EIO)));
}

// ------------------------------------------------------------ child runs

// Runs taplog-tool with args in a child process, its output and messages
// going to child.out and child.err; before runs first in the child.
pid_t StartTool(const std::vector<std::string>& args, const std::function<void()>& before = {}) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  if (before) before();
  ToolEnvironment env;
  env.in = stdin;
  env.out = std::fopen("child.out", "w");
  env.err = std::fopen("child.err", "w");
  env.today = kToday;
  std::vector<const char*> argv{"taplog-tool"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  const int status = RunTaplogTool(int(argv.size()), argv.data(), env);
  std::fflush(nullptr);
  _exit(status);
}

// In a child: standard input is the read end of the pipe fds.
void ReadStandardInputFrom(const int fds[2]) {
  close(fds[1]);
  dup2(fds[0], 0);
  close(fds[0]);
}

// In a child: no file may grow past bytes (writes past it fail).
void LimitFileSize(off_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = rlim_t(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

int Wait(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// ------------------------------------------------------------- kill test

bool ImportLeftUnfinished() {
  CatalogueFiles files;
  NameCatalogueFiles(files, "TAPLOG");
  return ImportUnfinished(files);
}

constexpr int kKillRows = 1200;
constexpr int kKillIterations = 36;

// Kills the importer at random moments, now and then with Ctrl+C, SIGTERM
// or SIGHUP instead, each time into a fresh catalogue of before records.
// Every other kill waits for the import to have begun (its record is
// there), so that many land while rows are going in.
void KillTheImporterAtRandom(int before) {
  TempDir dir;
  WriteWholeFile("rows.csv", ImportRows(1, kKillRows));
  std::filesystem::create_directories("work");
  std::filesystem::current_path("work");
  auto reset = [before] {
    for (const auto& entry : std::filesystem::directory_iterator("."))
      std::filesystem::remove(entry.path());
    CreateCatalogue("TAPLOG", RecordsBefore(before));
  };
  reset();
  const std::vector<std::string> pristine = Images(OpenAsTaplog().table);

  // One import whole, to learn how long one takes.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Wait(StartTool({"import", "../rows.csv"})), 0) << ReadWholeFile("child.err");
  const int took = int(std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count());
  ASSERT_EQ(OpenAsTaplog().live, size_t(before + kKillRows));

  std::mt19937 random(19870301u + unsigned(before));
  const int stopSignals[3] = {SIGINT, SIGTERM, SIGHUP};
  int cutShort = 0, stoppedWithMessage = 0, whole = 0, none = 0;
  for (int iteration = 0; iteration < kKillIterations; ++iteration) {
    const int signalNumber = iteration % 4 == 3 ? stopSignals[(iteration / 4) % 3] : SIGKILL;
    SCOPED_TRACE("iteration " + std::to_string(iteration) + ", signal " +
                 std::to_string(signalNumber));
    reset();
    const pid_t child = StartTool({"import", "../rows.csv"});
    int status = 0;
    bool ended = false;
    if (iteration % 2 == 1) {
      while (!Exists(kGuard) && !ended) {
        ended = waitpid(child, &status, WNOHANG) == child;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
    // A stop signal comes early enough to find the import under way.
    const int spread = signalNumber == SIGKILL ? took : took / 2;
    if (!ended) {
      KillAtRandom(child, random, std::max(spread, 1), signalNumber);
      status = Wait(child);
    }
    const bool exitedWhole = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool stopped = WIFEXITED(status) && WEXITSTATUS(status) == 128 + signalNumber;
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
    ASSERT_TRUE(exitedWhole || killed || (signalNumber != SIGKILL && stopped))
        << "status " << status << ": " << ReadWholeFile("child.err");
    if (stopped) {
      ++stoppedWithMessage;
      EXPECT_EQ(ReadWholeFile("child.err"), "taplog-tool: import stopped: nothing added\n");
      EXPECT_FALSE(Exists(kGuard));
    }
    // A record not yet whole (killed while it was written) tells of no row.
    const bool guardLeft = Exists(kGuard);
    const bool guardWhole = ImportLeftUnfinished();
    cutShort += guardWhole ? 1 : 0;

    const Opened opened = iteration % 3 == 0 ? OpenAsTool() : OpenAsTaplog();
    if (guardWhole) {
      EXPECT_EQ(opened.firstLine.substr(0, 40), CutShortLine(0).substr(0, 40));
    } else {
      EXPECT_EQ(opened.firstLine.find("cut short"), std::string::npos) << opened.firstLine;
    }
    EXPECT_FALSE(Exists(kGuard));
    EXPECT_TRUE(opened.live == size_t(before) || opened.live == size_t(before + kKillRows))
        << opened.live << " live records";
    if (exitedWhole) {
      EXPECT_EQ(opened.live, size_t(before + kKillRows));
    }
    if (stopped || guardLeft) {
      EXPECT_EQ(opened.live, size_t(before));
    }
    (opened.live == size_t(before) ? none : whole) += 1;
    const std::vector<std::string> images = Images(opened.table);
    if (images.size() >= pristine.size()) {
      EXPECT_TRUE(std::equal(pristine.begin(), pristine.end(), images.begin()))
          << "the records there before changed";
    }
    if (images.size() == size_t(before + kKillRows)) {
      EXPECT_EQ(Trim(opened.table.back().Get(FieldId::TITLE)),
                "IMPORT " + std::to_string(kKillRows));
    }
    ExpectCheckPasses();
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(cutShort, 0);
  EXPECT_GT(stoppedWithMessage, 0);
  ::testing::Test::RecordProperty("cut_short", cutShort);
  ::testing::Test::RecordProperty("whole", whole);
  ::testing::Test::RecordProperty("none", none);
  if (CheckerAvailable()) ExpectCheckerAccepts(".");
}

TEST(ImportKill, IntoAnEmptyCatalogueEveryRowOrNone) { KillTheImporterAtRandom(0); }

TEST(ImportKill, IntoAFullCatalogueEveryRowOrNone) { KillTheImporterAtRandom(1500); }

// ------------------------------------------------------------ stop signals

// The importer waits on a pipe for rows that do not come; a stop signal
// ends it at once with its message and exit status, and nothing is added
// (the catalogue is not even made).
TEST(ImportStop, AStopSignalWhileWaitingForInputEndsWithItsStatus) {
  const std::pair<int, int> cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& [signalNumber, exitStatus] : cases) {
    SCOPED_TRACE(signalNumber);
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = StartTool({"import", "-"}, [&fds] { ReadStandardInputFrom(fds); });
    close(fds[0]);
    // More than a pipe holds: when the write is done, the child is reading.
    const std::string rows = ImportRows(1, 20000);
    ASSERT_EQ(write(fds[1], rows.data(), rows.size()), ssize_t(rows.size()));
    kill(child, signalNumber);
    const int status = Wait(child);
    close(fds[1]);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), exitStatus);
    EXPECT_EQ(ReadWholeFile("child.err"), "taplog-tool: import stopped: nothing added\n");
    EXPECT_FALSE(Exists("TAPLOG.DBF"));
  }
}

// ------------------------------------------------- full disk, size limit

TEST(ImportFull, AFileSizeLimitReachedWhileRowsGoInUndoesTheImportAndSaysSo) {
  TempDir dir;
  CreateCatalogue("TAPLOG", RecordsBefore(20));
  const std::vector<std::string> before = Images(OpenAsTaplog().table);
  WriteWholeFile("rows.csv", ImportRows(1, 1000));
  const off_t tableSize = off_t(std::filesystem::file_size("TAPLOG.DBF"));
  const pid_t child = StartTool({"import", "rows.csv"},
                                [tableSize] { LimitFileSize(tableSize + 100 * kRecordLength); });
  const int status = Wait(child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(ReadWholeFile("child.err"),
            "taplog-tool: TAPLOG.DBF cannot grow past the file size limit: nothing imported\n");
  EXPECT_FALSE(Exists(kGuard));
  const Opened opened = OpenAsTaplog();
  EXPECT_EQ(opened.firstLine, "");
  EXPECT_EQ(Images(opened.table), before);
  ExpectCheckPasses();

  // From a pipe the limit is met by the spool, before the catalogue is
  // touched.
  const auto folder = CatalogueSnapshot();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t piped = StartTool({"import", "-"}, [&fds] {
    LimitFileSize(100 * kRecordLength);
    ReadStandardInputFrom(fds);
  });
  close(fds[0]);
  const std::string rows = ImportRows(1, 1000);
  ASSERT_EQ(write(fds[1], rows.data(), rows.size()), ssize_t(rows.size()));
  close(fds[1]);
  const int pipedStatus = Wait(piped);
  ASSERT_TRUE(WIFEXITED(pipedStatus)) << pipedStatus;
  EXPECT_EQ(WEXITSTATUS(pipedStatus), 2);
  EXPECT_EQ(ReadWholeFile("child.err"),
            "taplog-tool: cannot copy standard input to a temporary file: " +
                std::string(std::strerror(EFBIG)) + "; nothing imported\n");
  EXPECT_TRUE(CatalogueSnapshot() == folder);
}

// Runs scenario in a child whose current folder is a fresh file system of
// sizeBytes (a tmpfs in a mount namespace of the child's own); gives what
// the scenario reports, or "skip: ..." when no such file system can be
// made here.
std::string OnASmallDisk(size_t sizeBytes, const std::function<std::string()>& scenario) {
  int fds[2];
  if (pipe(fds) != 0) return "skip: no pipe";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    auto say = [&](const std::string& text) {
      if (write(fds[1], text.data(), text.size()) < 0) _exit(3);
      _exit(0);
    };
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWNS) != 0) {
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        say("skip: no mount namespace can be made here (" + std::string(std::strerror(errno)) + ")");
      WriteWholeFile("/proc/self/setgroups", "deny");
      WriteWholeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
      WriteWholeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    std::filesystem::create_directories("disk");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("taplog-test", "disk", "tmpfs", 0, ("size=" + std::to_string(sizeBytes)).c_str()) != 0)
      say("skip: a small tmpfs cannot be mounted here (" + std::string(std::strerror(errno)) + ")");
    if (chdir("disk") != 0) say("skip: cannot enter the small disk");
    const int probe = open("probe", O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (probe < 0 || close(probe) != 0 || unlink("probe") != 0)
      say("skip: no file can be made on the small disk (" + std::string(std::strerror(errno)) + ")");
    say(scenario());
  }
  close(fds[1]);
  std::string report;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, size_t(n));
  close(fds[0]);
  Wait(child);
  return report;
}

uint64_t FreeBytes() {
  struct statvfs disk {};
  statvfs(".", &disk);
  return uint64_t(disk.f_bavail) * disk.f_frsize;
}

// Fills the disk with a file of zeros until free bytes are left.
void LeaveFree(uint64_t free) {
  const uint64_t now = FreeBytes();
  if (now <= free) return;
  const int fd = open("filler", O_WRONLY | O_CREAT | O_EXCL, 0644);
  const std::string zeros(1 << 16, '\0');
  uint64_t left = now - free;
  while (left > 0) {
    const size_t part = size_t(std::min<uint64_t>(left, zeros.size()));
    if (write(fd, zeros.data(), part) != ssize_t(part)) break;
    left -= part;
  }
  close(fd);
}

// The import on the small disk, then an opening and a check there; the
// report: the import's status and messages, the live records after, the
// check's status and whether the import's record was left.
std::string ImportOnAFullDisk(uint64_t spareBytes) {
  if (RunTool({"import", "-"}, ImportRows(5000, 200)).status != 0) return "the catalogue";
  LeaveFree(1000 * kRecordLength + spareBytes);
  const ToolRun run = RunTool({"import", "../rows.csv"});
  const bool guardLeft = Exists(kGuard);
  const Opened opened = OpenAsTool();
  std::ostringstream report;
  report << run.status << "\n" << run.err << opened.live << "\n" << RunTool({"check"}).status << "\n"
         << guardLeft << "\n" << opened.firstLine << "\n";
  return report.str();
}

// The disk fills while the new indexes are built: a file of zeros leaves
// room for the new rows and a little more.
TEST(ImportFull, ADiskFullWhileTheIndexesAreBuiltUndoesTheImportAndSaysSo) {
  TempDir dir;
  WriteWholeFile("rows.csv", ImportRows(1, 1000));
  const std::string report = OnASmallDisk(4 << 20, [] { return ImportOnAFullDisk(48 << 10); });
  if (report.rfind("skip: ", 0) == 0) GTEST_SKIP() << report.substr(6);
  EXPECT_EQ(report, "2\ntaplog-tool: the disk is full: nothing imported\n200\n0\n0\n\n");
}

TEST(ImportFull, RowsTheDiskHasNoRoomForAreRefusedBeforeAnythingIsAdded) {
  TempDir dir;
  WriteWholeFile("rows.csv", ImportRows(1, 1000));
  const std::string report = OnASmallDisk(4 << 20, [] {
    if (RunTool({"import", "-"}, ImportRows(5000, 200)).status != 0) return std::string("the catalogue");
    LeaveFree(500 * kRecordLength);
    const auto before = taplog::testing::FolderSnapshot();
    const ToolRun run = RunTool({"import", "../rows.csv"});
    const bool same = taplog::testing::FolderSnapshot() == before;
    return std::to_string(run.status) + "\n" + run.err + (same ? "untouched\n" : "changed\n");
  });
  if (report.rfind("skip: ", 0) == 0) GTEST_SKIP() << report.substr(6);
  const std::string head =
      "2\ntaplog-tool: ../rows.csv: too large: more rows than the disk of TAPLOG.DBF has room "
      "for (";
  EXPECT_EQ(report.substr(0, head.size()), head) << report;
  EXPECT_NE(report.find(" more records); nothing imported\nuntouched\n"), std::string::npos)
      << report;
}

// ---------------------------------------------------------------- bounds

TEST(ImportBounds, InputWithoutTheEndOfARowStopsAtOneMebibyte) {
  TempDir dir;
  const std::string why =
      "too large: more than 1 MiB without the end of a row, longer than any row of records; "
      "nothing imported\n";
  const ToolRun zero = RunTool({"import", "/dev/zero"});
  EXPECT_EQ(zero.status, 2);
  EXPECT_EQ(zero.err, "taplog-tool: /dev/zero: " + why);
  const ToolRun piped = RunTool({"import", "-"}, "TITLE\n\"" + std::string(3 << 20, 'x'));
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(piped.err, "taplog-tool: standard input: " + why);
  EXPECT_TRUE(taplog::testing::FolderSnapshot().empty());
}

// A table three records short of 2 GiB (its bytes left sparse: the
// refusal comes before it is opened) takes three rows more, not four.
TEST(ImportBounds, RowsThatWouldTakeTheTablePastTwoGibibytesAreRefusedBeforeAnythingIsAdded) {
  TempDir dir;
  const off_t size = off_t((uint64_t(1) << 31) - 3 * kRecordLength - 100);
  const int fd = open("TAPLOG.DBF", O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
  WriteWholeFile("rows.csv", ImportRows(1, 4));
  const std::string why =
      "too large: more rows than TAPLOG.DBF can take before it passes 2 GiB (3 more records); "
      "nothing imported\n";
  const ToolRun file = RunTool({"import", "rows.csv"});
  EXPECT_EQ(file.status, 2);
  EXPECT_EQ(file.err, "taplog-tool: rows.csv: " + why);
  const ToolRun piped = RunTool({"import", "-"}, ImportRows(1, 4000));
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(piped.err, "taplog-tool: standard input: " + why);
  // Nothing beside the table, and the table as it was (its bytes are not
  // read: they are 2 GiB).
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TAPLOG.DBF", "rows.csv"}));
  EXPECT_EQ(std::filesystem::file_size("TAPLOG.DBF"), uintmax_t(size));
}

TEST(ImportBounds, UnknownColumnsOfOneLineAreOneLineWithTheirCount) {
  TempDir dir;
  std::string header = "TITLE";
  for (int n = 0; n < 3000; ++n) header += ",X" + std::to_string(n);
  WriteWholeFile("wide.csv", header + "\nA" + std::string(3000, ',') + "\n");
  const ToolRun wide = RunTool({"import", "wide.csv"});
  EXPECT_EQ(wide.status, 2);
  EXPECT_EQ(wide.err,
            "taplog-tool: wide.csv: line 1: 3000 unknown columns: \"X0\", \"X1\", \"X2\", \"X3\", "
            "\"X4\" and 2995 more\ntaplog-tool: nothing imported: 3000 faults in wide.csv\n");
  WriteWholeFile("two.json", "[{\"TITLE\": \"A\", \"COLOUR\": \"red\", \"SIZE\": \"1\"}]");
  const ToolRun two = RunTool({"import", "two.json"});
  EXPECT_EQ(two.err,
            "taplog-tool: two.json: line 1: 2 unknown columns: \"COLOUR\", \"SIZE\"\n"
            "taplog-tool: nothing imported: 2 faults in two.json\n");
  // JSON as tools print it, a key a line: the unknown keys of one record are
  // one line too, at the first of them.
  std::string pretty = "[\n  {\n    \"TITLE\": \"A\"";
  for (int n = 0; n < 3000; ++n) pretty += ",\n    \"X" + std::to_string(n) + "\": \"x\"";
  WriteWholeFile("pretty.json", pretty + "\n  },\n  {\n    \"TITLE\": \"B\",\n    \"Y\": \"y\"\n  }\n]\n");
  const ToolRun tall = RunTool({"import", "pretty.json"});
  EXPECT_EQ(tall.err,
            "taplog-tool: pretty.json: line 4: 3000 unknown columns: \"X0\", \"X1\", \"X2\", "
            "\"X3\", \"X4\" and 2995 more\n"
            "taplog-tool: pretty.json: line 3007: unknown column \"Y\"\n"
            "taplog-tool: nothing imported: 3001 faults in pretty.json\n");
}

}  // namespace
}  // namespace taplog::tool
