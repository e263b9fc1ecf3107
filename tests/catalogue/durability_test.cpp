// What reaches the disk when, read from the system calls (strace) of a child
// run with syncing on:
//   - the run marker is synced before the first write to a catalogue file,
//     or a machine that stops in the middle of a change could come back with
//     the change half made and no marker, and the next start would not
//     repair the indexes;
//   - a run that only reads writes and syncs nothing;
//   - a change costs the syncs the table's order of writes needs and no
//     more: the indexes are rebuilt after an unclean run anyway.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/catalogue_fixture.h"
#include "support/strace.h"

namespace taplog {
namespace {

using namespace taplog::testing;

constexpr const char* kChildVariable = "TAPLOG_DURABILITY_CHILD";

// Notes in the trace where the child is: a write of the step's name to MARK.
void Mark(const std::string& step) {
  const int fd = open("MARK", O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0 || write(fd, step.data(), step.size()) != ssize_t(step.size())) std::abort();
  close(fd);
}

// Run by the tests below under strace, in the folder they prepared.
TEST(Durability, DISABLED_Child) {
  const char* what = std::getenv(kChildVariable);
  if (what == nullptr) GTEST_SKIP() << "run by the traced tests only";
  Program p;
  SetSyncWrites(p.engine, true);
  ASSERT_EQ(Start(p), -1);
  if (std::string(what) == "browse") {
    WalkIndex(p, 1);
    Mark("quit");
    Quit(p);
    return;
  }
  Mark("add1");
  const uint32_t first = Add(p, Record("2", "BRAZIL").At("0", "A", "1"));
  Mark("add2");
  const uint32_t second = Add(p, Record("3", "CASABLANCA").At("0", "A", "1"));
  for (const char* step : {"change1", "change2"}) {
    Mark(step);
    p.previous = Read(p, first);
    p.current = p.previous;
    p.current.Set(FieldId::TITLE, step);
    ASSERT_EQ(ExitCodeOf(p, [&] {
                RewriteRecord(p.engine, p.files, p.current, p.previous, first);
              }),
              -1);
  }
  for (uint32_t number : {first, second}) {
    Mark(number == first ? "erase1" : "erase2");
    p.current = Read(p, number);
    ASSERT_EQ(ExitCodeOf(p, [&] { EraseRecord(p.engine, p.files, p.current, number); }), -1);
  }
  Mark("quit");
  Quit(p);
}

std::string SelfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// The traced lines of a child run, or empty when it cannot be traced here.
std::vector<std::string> TraceChild(const std::string& what) {
  const std::string command = std::string(kChildVariable) + "=" + what + " " + kStraceCommand +
                              " -f -y -o trace.txt " +
                              "-e trace=pwrite64,write,fsync,fdatasync,ftruncate " + SelfPath() +
                              " --gtest_also_run_disabled_tests" +
                              " --gtest_filter=Durability.DISABLED_Child >child.txt 2>&1";
  if (std::system(command.c_str()) != 0 &&
      ReadWholeFile("child.txt").find("PASSED") == std::string::npos)
    return {};
  std::vector<std::string> lines;
  std::ifstream trace("trace.txt");
  for (std::string line; std::getline(trace, line);) lines.push_back(line);
  return lines;
}

bool Has(const std::string& line, const std::string& a, const std::string& b = "") {
  return line.find(a) != std::string::npos && line.find(b) != std::string::npos;
}

bool IsSync(const std::string& line) {
  return Has(line, "fsync(") || Has(line, "fdatasync(");
}

bool IsCatalogueWrite(const std::string& line) {
  return (Has(line, "pwrite64(") || Has(line, "write(") || Has(line, "ftruncate(")) &&
         (Has(line, ".DBF") || Has(line, ".NDX"));
}

// A closed catalogue of one record, for the child to start on.
void PrepareCatalogue() {
  Program p;
  CreateCatalogue(p);
  Add(p, Record("1", "ALIEN").At("0", "A", "1"));
  Quit(p);
}

TEST(Durability, TheMarkerIsSyncedBeforeTheFirstChangeAndNothingElseIsBeforeIt) {
  if (!StraceAvailable()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  PrepareCatalogue();
  const std::vector<std::string> lines = TraceChild("change");
  if (lines.empty()) GTEST_SKIP() << "cannot trace here: " << ReadWholeFile("child.txt");
  long armed = -1, change = -1;
  for (long i = 0; i < long(lines.size()); ++i) {
    if (armed < 0 && Has(lines[i], "pwrite64(", "TAPLOG.RUN>")) armed = i;
    if (change < 0 && IsCatalogueWrite(lines[i])) change = i;
  }
  ASSERT_GE(armed, 0) << "the marker was never written";
  ASSERT_GT(change, armed) << "the catalogue changed before the marker was written";
  bool synced = false;
  for (long i = armed; i < change; ++i) synced |= Has(lines[i], "fdatasync(", "TAPLOG.RUN>");
  EXPECT_TRUE(synced) << "the marker file is not synced";
  for (long i = 0; i < armed; ++i) EXPECT_FALSE(IsSync(lines[i])) << lines[i];
}

TEST(Durability, SyncsPerChangeAndNoneForARunThatOnlyReads) {
  if (!StraceAvailable()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  PrepareCatalogue();
  const std::vector<std::string> reading = TraceChild("browse");
  if (reading.empty()) GTEST_SKIP() << "cannot trace here: " << ReadWholeFile("child.txt");
  for (const std::string& line : reading) {
    EXPECT_FALSE(IsSync(line)) << line;
    EXPECT_FALSE(IsCatalogueWrite(line) || Has(line, "TAPLOG.RUN>")) << line;
  }

  const std::vector<std::string> lines = TraceChild("change");
  std::map<std::string, int> syncs;  // by step
  std::string step;
  for (const std::string& line : lines) {
    if (Has(line, "MARK>")) {
      const std::size_t quote = line.find('"');
      step = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
    } else if (IsSync(line) && !step.empty()) {
      ++syncs[step];
    }
  }
  // The first add arms the marker; the first overwrite makes the journal's
  // name last (its folder). Then: the record and end-of-file byte before the
  // count, and the count (an add); the journal entry before the record, and
  // the record (a change or an erase). The index pages reach the disk at
  // the close.
  const std::map<std::string, int> expected = {{"add1", 3},    {"add2", 2},   {"change1", 3},
                                               {"change2", 2}, {"erase1", 2}, {"erase2", 2}};
  for (const auto& [name, count] : expected) EXPECT_EQ(syncs[name], count) << name;
}

}  // namespace
}  // namespace taplog
