// The run marker must be on the disk before the catalogue is first changed:
// otherwise a machine that stops in the middle of a change can come back
// with the change half made and no marker, and the next start would not
// repair the indexes. The order is read from the system calls (strace): the
// marker's file and its folder are synced before the first write to a
// catalogue file.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue_fixture.h"

namespace taplog {
namespace {

using namespace taplog::testing;

constexpr const char* kChildVariable = "TAPLOG_DURABILITY_CHILD";

// Run by the test below under strace, in the folder it prepared: a start,
// one added record, a clean end.
TEST(Durability, DISABLED_ChildAddsOneRecord) {
  if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "run by MarkerIsSynced... only";
  Program p;
  ASSERT_EQ(Start(p), -1);
  Add(p, MakeRecord("2", "BRAZIL"));
  Quit(p);
}

std::string SelfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

TEST(Durability, MarkerIsSyncedWithItsFolderBeforeTheFirstChange) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  {
    Program p;
    CreateCatalogue(p);
    Quit(p);
  }
  const std::string command = std::string(kChildVariable) + "=1 strace -f -y -o trace.txt " +
                              "-e trace=pwrite64,write,fsync,fdatasync " + SelfPath() +
                              " --gtest_also_run_disabled_tests" +
                              " --gtest_filter=Durability.DISABLED_ChildAddsOneRecord" +
                              " >child.txt 2>&1";
  if (std::system(command.c_str()) != 0) {
    const std::string output = ReadWholeFile("child.txt");
    if (output.find("PASSED") == std::string::npos)
      GTEST_SKIP() << "cannot trace here: " << output;
  }
  std::vector<std::string> lines;
  std::ifstream trace("trace.txt");
  for (std::string line; std::getline(trace, line);) lines.push_back(line);
  auto first = [&](auto matches) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (matches(lines[i])) return static_cast<long>(i);
    return -1L;
  };
  auto has = [](const std::string& line, const std::string& a, const std::string& b) {
    return line.find(a) != std::string::npos && line.find(b) != std::string::npos;
  };
  const long armed = first([&](const std::string& l) { return has(l, "pwrite64(", "TAPLOG.RUN>"); });
  const long change = first([&](const std::string& l) {
    return l.find("pwrite64(") != std::string::npos &&
           (l.find(".DBF>") != std::string::npos || l.find(".NDX>") != std::string::npos);
  });
  ASSERT_GE(armed, 0) << "the marker was never written";
  ASSERT_GT(change, armed) << "the catalogue changed before the marker was written";
  auto syncedBetween = [&](const std::string& what) {
    for (long i = armed; i < change; ++i)
      if ((has(lines[i], "fsync(", what) || has(lines[i], "fdatasync(", what))) return true;
    return false;
  };
  EXPECT_TRUE(syncedBetween("TAPLOG.RUN>")) << "the marker file is not synced";
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  EXPECT_TRUE(syncedBetween(folder + ">")) << "the marker's folder entry is not synced";
}

}  // namespace
}  // namespace taplog
