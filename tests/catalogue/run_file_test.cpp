#include "catalogue/run_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace taplog {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

RunLockResult Take(RunFile& runFile) {
  int error = 0;
  return TakeRunLock(runFile, "TAPLOG.RUN", error);
}

TEST(RunFile, ASecondHolderIsRefusedAndTouchesNothing) {
  TempDir dir;
  RunFile first;
  ASSERT_EQ(Take(first), RunLockResult::kTaken);
  EXPECT_FALSE(first.armed);
  EXPECT_TRUE(first.createdFile);
  ASSERT_TRUE(ArmRunMarker(first));
  const auto before = std::filesystem::last_write_time("TAPLOG.RUN");

  RunFile second;
  EXPECT_EQ(Take(second), RunLockResult::kInUse);
  EXPECT_FALSE(RunLockHeld(second));
  EXPECT_EQ(ReadWholeFile("TAPLOG.RUN"), "1");
  EXPECT_EQ(std::filesystem::last_write_time("TAPLOG.RUN"), before);

  // Another process is refused as well.
  pid_t child = fork();
  if (child == 0) {
    RunFile other;
    _exit(Take(other) == RunLockResult::kInUse ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// What each way of ending leaves for the next holder.
TEST(RunFile, WhatARunLeavesIsWhatTheNextOneFinds) {
  TempDir dir;
  {
    RunFile run;  // ends before writing anything: the new file goes
    ASSERT_EQ(Take(run), RunLockResult::kTaken);
  }
  EXPECT_FALSE(std::filesystem::exists("TAPLOG.RUN"));
  {
    RunFile run;  // dies armed: the run file's end releases the lock only
    ASSERT_EQ(Take(run), RunLockResult::kTaken);
    ASSERT_TRUE(ArmRunMarker(run));
  }
  {
    RunFile run;
    ASSERT_EQ(Take(run), RunLockResult::kTaken);
    EXPECT_TRUE(run.armed);
    EXPECT_EQ(run.found, "1");
    EXPECT_FALSE(run.createdFile);
    ASSERT_TRUE(WriteCleanCloseNote(run, "closed\n"));
    EXPECT_FALSE(run.armed);
  }
  EXPECT_EQ(ReadWholeFile("TAPLOG.RUN"), "closed\n");
  {
    RunFile run;  // only looks: the record stays as it is
    ASSERT_EQ(Take(run), RunLockResult::kTaken);
    EXPECT_FALSE(run.armed);
    EXPECT_EQ(run.found, "closed\n");
  }
  {
    RunFile run;  // arming replaces the record whole
    ASSERT_EQ(Take(run), RunLockResult::kTaken);
    ASSERT_TRUE(ArmRunMarker(run));
    EXPECT_EQ(ReadWholeFile("TAPLOG.RUN"), "1");
    EndRun(run);
  }
  RunFile run;
  ASSERT_EQ(Take(run), RunLockResult::kTaken);
  EXPECT_TRUE(run.armed);
}

TEST(RunFile, ALockOnAFileDeletedMeanwhileIsNotTrusted) {
  TempDir dir;
  RunFile first;
  ASSERT_EQ(Take(first), RunLockResult::kTaken);
  ASSERT_TRUE(WriteCleanCloseNote(first, "closed\n"));
  std::filesystem::remove("TAPLOG.RUN");  // as an older TAPLOG did at a clean close
  EndRun(first);
  // The lock moved to a fresh file; holding it keeps the next one out.
  RunFile second;
  ASSERT_EQ(Take(second), RunLockResult::kTaken);
  EXPECT_EQ(second.found, "");
  RunFile third;
  EXPECT_EQ(Take(third), RunLockResult::kInUse);
  EXPECT_TRUE(std::filesystem::exists("TAPLOG.RUN"));
}

TEST(RunFile, WaitingPastAFileTimeEndsWithTheRunFileNewer) {
  TempDir dir;
  RunFile run;
  ASSERT_EQ(Take(run), RunLockResult::kTaken);
  WriteWholeFile("TAPLOG.DBF", "x");
  struct stat table {};
  ASSERT_EQ(stat("TAPLOG.DBF", &table), 0);
  ASSERT_TRUE(WaitPastFileTime(run, table.st_mtim));
  struct stat marker {};
  ASSERT_EQ(stat("TAPLOG.RUN", &marker), 0);
  EXPECT_TRUE(marker.st_mtim.tv_sec > table.st_mtim.tv_sec ||
              (marker.st_mtim.tv_sec == table.st_mtim.tv_sec &&
               marker.st_mtim.tv_nsec > table.st_mtim.tv_nsec));
}

}  // namespace
}  // namespace taplog
