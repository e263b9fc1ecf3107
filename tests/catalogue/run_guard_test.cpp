/*
 * Checks the lock and the marker that one run leaves in TAPLOG.RUN for the next. Take plays the
 * part of a program start; ArmRunMarker then writes the "1" that makes a later Take report
 * unclean, and EndRun with true removes the file. A guard that goes out of scope gives up the lock
 * but leaves an armed marker where it is.
 */
#include "catalogue/run_guard.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace taplog {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;

RunLockResult Take(RunGuard& guard, bool& unclean) {
  int error = 0;
  return TakeRunLock(guard, "TAPLOG.RUN", unclean, error);
}

TEST(RunGuard, ASecondHolderIsRefusedAndTouchesNothing) {
  TempDir dir;
  // Starts true so that the check below proves Take cleared it.
  bool unclean = true;
  RunGuard first;
  ASSERT_EQ(Take(first, unclean), kRunLockTaken);
  EXPECT_FALSE(unclean);
  EXPECT_TRUE(first.createdFile);
  ASSERT_TRUE(ArmRunMarker(first));
  const auto before = std::filesystem::last_write_time("TAPLOG.RUN");

  RunGuard second;
  EXPECT_EQ(Take(second, unclean), kRunLockInUse);
  EXPECT_FALSE(RunLockHeld(second));
  EXPECT_EQ(ReadWholeFile("TAPLOG.RUN"), "1");
  EXPECT_EQ(std::filesystem::last_write_time("TAPLOG.RUN"), before);

  // Another process is refused as well.
  pid_t child = fork();
  // The child leaves by _exit, which skips destructors, so its copy of first cannot touch the file
  // on the way out.
  if (child == 0) {
    RunGuard other;
    bool u = false;
    _exit(Take(other, u) == kRunLockInUse ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(RunGuard, ACleanEndRemovesTheFileAndADeadRunLeavesItArmed) {
  TempDir dir;
  bool unclean = false;
  {
    RunGuard run;
    ASSERT_EQ(Take(run, unclean), kRunLockTaken);
    ASSERT_TRUE(ArmRunMarker(run));
    EndRun(run, true);
    EXPECT_FALSE(std::filesystem::exists("TAPLOG.RUN"));
  }
  {
    RunGuard run;  // dies armed: the guard's end releases the lock only
    ASSERT_EQ(Take(run, unclean), kRunLockTaken);
    EXPECT_FALSE(unclean);
    ASSERT_TRUE(ArmRunMarker(run));
  }
  {
    RunGuard run;
    ASSERT_EQ(Take(run, unclean), kRunLockTaken);
    EXPECT_TRUE(unclean);
    EXPECT_FALSE(run.createdFile);
    EndRun(run, true);
  }
  {
    RunGuard run;  // dies before changing anything
    ASSERT_EQ(Take(run, unclean), kRunLockTaken);
  }
  // The run before took the lock but never armed the marker, so this one must not see an unclean
  // end.
  RunGuard run;
  ASSERT_EQ(Take(run, unclean), kRunLockTaken);
  EXPECT_FALSE(unclean);
}

TEST(RunGuard, ALockOnAFileDeletedMeanwhileIsNotTrusted) {
  TempDir dir;
  bool unclean = false;
  RunGuard first;
  ASSERT_EQ(Take(first, unclean), kRunLockTaken);
  EndRun(first, true);
  // The lock moved to a fresh file; holding it keeps the next one out.
  RunGuard second;
  ASSERT_EQ(Take(second, unclean), kRunLockTaken);
  RunGuard third;
  EXPECT_EQ(Take(third, unclean), kRunLockInUse);
  EXPECT_TRUE(std::filesystem::exists("TAPLOG.RUN"));
}

}  // namespace
}  // namespace taplog
