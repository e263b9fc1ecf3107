/*
 * Checks the file calls of console/base/files.h against real files, pipes and descriptors. The
 * calls share a FileState: FileErrorCode reads the number the latest call left there, 0 after
 * success, and FileError turns it into -1 or 0. So a check of the number stands right after the
 * call it belongs to, before another call replaces it. Tests that make files declare a TempDir
 * first and then use bare relative names.
 */
#include "console/base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace taplog {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// An open handle on a file with the given bytes.
int OpenWith(FileState& fs, const std::string& name, const std::string& bytes) {
  WriteWholeFile(name, bytes);
  int handle = -1;
  OpenFile(fs, name, handle);
  // A fatal ASSERT can't stand in a function that returns a value, so a failed open is only
  // recorded here and the test runs on with the handle it got.
  EXPECT_EQ(FileErrorCode(fs), 0);
  return handle;
}

TEST(FileErrors, MessagesAndTheErrnoMapping) {
  EXPECT_EQ(FileErrorText(53), "File not found");
  EXPECT_EQ(FileErrorText(62), "Input past end");
  EXPECT_EQ(FileErrorText(100), "Insufficient number of elements");
  // 127 has the same text as numbers that stand for nothing, such as 300. It is also where an
  // errno without a number of its own ends up, as ELOOP does below.
  EXPECT_EQ(FileErrorText(127), "Undefined error");
  EXPECT_EQ(FileErrorText(300), "Undefined error");
  EXPECT_EQ(FileErrorText(0), "Undefined error");
  struct Case { int err, number; } cases[] = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EMFILE, 78}, {ENFILE, 78}, {EACCES, 75}, {EPERM, 75},
      {EBADF, 52},  {EXDEV, 74},   {EEXIST, 58}, {ENOSPC, 61}, {EROFS, 70},  {EIO, 57},
      {ENXIO, 68},  {ENODEV, 68},  {ELOOP, 127}, {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileErrorNumberFor(c.err), c.number) << c.err;
}

TEST(FileOpen, MissingFileBadNamesAndSuccessClearTheNumber) {
  TempDir dir;
  FileState fs;
  // Starts at a value no failed open leaves, so the -1 below proves that OpenFile overwrote it.
  int handle = 7;
  OpenFile(fs, "MISSING.CFG", handle);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(FileError(fs), -1);
  EXPECT_EQ(FileErrorCode(fs), 53);
  // An empty name and one of 65 characters get 64, the number for a bad name, not 53 for a missing
  // file.
  OpenFile(fs, "", handle);
  EXPECT_EQ(FileErrorCode(fs), 64);
  OpenFile(fs, std::string(65, 'A'), handle);
  EXPECT_EQ(FileErrorCode(fs), 64);
  // A missing folder in the path is ENOENT to the system, just like a missing file, so it gives
  // 53. Number 76 needs ENOTDIR, which takes a path that runs through a plain file.
  OpenFile(fs, "NOFOLDER/X", handle);
  EXPECT_EQ(FileErrorCode(fs), 53);
  mkdir("FOLDER", 0755);
  OpenFile(fs, "FOLDER", handle);
  EXPECT_EQ(FileErrorCode(fs), 75);
  // Linux lets a folder be opened read-only, so the open alone would succeed here; the call must
  // still answer 75 and leave no handle.
  OpenFileForReading(fs, "FOLDER", handle);
  EXPECT_EQ(FileErrorCode(fs), 75);
  EXPECT_EQ(handle, -1);
  handle = OpenWith(fs, "A.TXT", "x");
  // Handles 0 to 4 count as the standard ones and are not given out. The 0 on the next line shows
  // that success clears the 75 left above.
  EXPECT_GE(handle, 5);
  EXPECT_EQ(FileError(fs), 0);
  CloseFile(fs, handle);
  EXPECT_EQ(FileError(fs), 0);
}

TEST(FileOpen, NeverGivesOutTheStandardHandles) {
  TempDir dir;
  WriteWholeFile("A.TXT", "x");
  // In a child, so the test program's own descriptors stay as they are.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With 3 and 4 closed, a plain open would return the lowest free descriptor and so one of
    // these. The handle must still be 5 or higher.
    close(3);
    close(4);
    FileState fs;
    int handle = -1;
    OpenFile(fs, "A.TXT", handle);
    // _exit skips the exit handlers and buffered output the child copied from the test program;
    // the exit status is the only thing it hands back.
    _exit(handle >= 5 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no valid exit status, so WIFEXITED is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FileClose, StandardHandlesAreRefusedAndStayOpen) {
  FileState fs;
  CloseFile(fs, 2);
  EXPECT_EQ(FileErrorCode(fs), 52);
  EXPECT_NE(fcntl(2, F_GETFD), -1);  // still open
  CloseFile(fs, -1);
  EXPECT_EQ(FileErrorCode(fs), 52);
  CloseFile(fs, 999);
  EXPECT_EQ(FileErrorCode(fs), 52);
}

TEST(FileExistence, MatchesFilesButNotFoldersWithWildcards) {
  TempDir dir;
  FileState fs;
  WriteWholeFile("TAPLOG.DBF", "");
  // A folder whose name also fits *.DBF. SAM* matches nothing but this folder and gives 0, while
  // *.DBF gives -1 because of the file TAPLOG.DBF.
  mkdir("SAMPLE.DBF", 0755);
  struct Case { const char* name; int expected; } cases[] = {
      {"TAPLOG.DBF", -1}, {"TAPLOG.NDX", 0}, {"SAMPLE.DBF", 0}, {"*.DBF", -1},
      {"TAP???.DBF", -1}, {"SAM*", 0},       {"X*", 0},         {"NOFOLDER/*.DBF", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(fs, c.name), c.expected) << c.name;
    EXPECT_EQ(FileErrorCode(fs), 0) << c.name;  // not found is no error
  }
  EXPECT_EQ(FileExists(fs, ""), 0);
  EXPECT_EQ(FileErrorCode(fs), 64);
  // Here a plain file stands where a folder should be, which is an error (76); the missing folder
  // in the table above is simply "not found" with number 0.
  EXPECT_EQ(FileExists(fs, "TAPLOG.DBF/X"), 0);
  EXPECT_EQ(FileErrorCode(fs), 76);
}

TEST(FileCreate, CutsAnExistingFileToNothing) {
  TempDir dir;
  FileState fs;
  WriteWholeFile("OLD.TXT", "old contents");
  CreateEmptyFile(fs, "OLD.TXT");
  EXPECT_EQ(FileError(fs), 0);
  EXPECT_EQ(ReadWholeFile("OLD.TXT"), "");
  CreateEmptyFile(fs, "NEW.TXT");
  EXPECT_EQ(FileExists(fs, "NEW.TXT"), -1);
  CreateEmptyFile(fs, "NOFOLDER/NEW.TXT");
  EXPECT_EQ(FileErrorCode(fs), 53);
}

TEST(FileRead, ReadLineSplitsAtCarriageReturns) {
  TempDir dir;
  FileState fs;
  const int handle = OpenWith(fs, "A.TXT", "A\r\nB");
  EXPECT_EQ(ReadLine(fs, handle), "A");
  EXPECT_EQ(FileErrorCode(fs), 0);
  // The last line has no carriage return but still reads without error. Only the next call gives
  // 62, so a loop that stops at 62 loses nothing.
  EXPECT_EQ(ReadLine(fs, handle), "B");
  EXPECT_EQ(FileErrorCode(fs), 0);
  EXPECT_EQ(ReadLine(fs, handle), "");
  EXPECT_EQ(FileErrorCode(fs), 62);
  CloseFile(fs, handle);
}

TEST(FileRead, ReadLineEdges) {
  TempDir dir;
  FileState fs;
  // The byte after a CR is skipped whatever it is; a final Ctrl-Z goes.
  int handle = OpenWith(fs, "A.TXT", "one\rXtwo\x1a\r\n\r\nlast\x1a");
  EXPECT_EQ(ReadLine(fs, handle), "one");
  EXPECT_EQ(ReadLine(fs, handle), "two");
  // An empty line and the end of the file both return empty text; only the number, 0 here and 62
  // at the end, tells them apart.
  EXPECT_EQ(ReadLine(fs, handle), "");
  EXPECT_EQ(FileErrorCode(fs), 0);
  EXPECT_EQ(ReadLine(fs, handle), "last");
  EXPECT_EQ(ReadLine(fs, handle), "");
  EXPECT_EQ(FileErrorCode(fs), 62);
  CloseFile(fs, handle);
  // A line longer than the buffer: its first part with error 83, then on.
  handle = OpenWith(fs, "B.TXT", "abcdefg\r\nh\r\n");
  // With room for 5 of the 7 characters, the first call gives "abcde" and 83. The rest stays in
  // the file and comes as "fg".
  EXPECT_EQ(ReadLine(fs, handle, 5), "abcde");
  EXPECT_EQ(FileErrorCode(fs), 83);
  EXPECT_EQ(ReadLine(fs, handle, 5), "fg");
  EXPECT_EQ(ReadLine(fs, handle, 5), "h");
  EXPECT_EQ(ReadLine(fs, handle, 0), "");
  EXPECT_EQ(FileErrorCode(fs), 83);
  CloseFile(fs, handle);
  EXPECT_EQ(ReadLine(fs, handle), "");  // closed handle
  EXPECT_EQ(FileErrorCode(fs), 52);
}

TEST(FileRead, ReadBlockNeedsTheWholeBuffer) {
  TempDir dir;
  FileState fs;
  const int handle = OpenWith(fs, "A.TXT", "12345");
  // The length of the string is the number of bytes asked for.
  std::string buffer(3, ' ');
  ReadBlock(fs, handle, buffer);
  EXPECT_EQ(buffer, "123");
  EXPECT_EQ(FileErrorCode(fs), 0);
  ReadBlock(fs, handle, buffer);
  // Only "45" was left. It overwrites the first two characters, and the "3" of the earlier read
  // stays in the third, so after 62 the end of the buffer is old data.
  EXPECT_EQ(buffer, "453");
  EXPECT_EQ(FileErrorCode(fs), 62);
  std::string empty;
  ReadBlock(fs, handle, empty);
  EXPECT_EQ(FileErrorCode(fs), 83);
  // Positions count from 0, so 1 is the second byte and the block read next is "234".
  SeekFile(fs, handle, 1);
  EXPECT_EQ(FileErrorCode(fs), 0);
  ReadBlock(fs, handle, buffer);
  EXPECT_EQ(buffer, "234");
  CloseFile(fs, handle);
}

TEST(FileWrite, WritesAtThePositionAndKeepsTheSize) {
  TempDir dir;
  FileState fs;
  const int handle = OpenWith(fs, "A.TXT", "abcdef");
  SeekFile(fs, handle, 2);
  // Four bytes written at position 2 replace "cdef" exactly, so the size stays 6.
  WriteText(fs, handle, "XY\r\n");
  EXPECT_EQ(FileErrorCode(fs), 0);
  EXPECT_EQ(FileSize(fs, handle), 6);
  WriteText(fs, handle, "");
  EXPECT_EQ(FileErrorCode(fs), 83);
  SeekFile(fs, 0, 0);
  EXPECT_EQ(FileErrorCode(fs), 52);
  SeekFile(fs, handle, -5);
  // Only the failure is checked here, not which number a negative position gives.
  EXPECT_EQ(FileError(fs), -1);
  CloseFile(fs, handle);
  EXPECT_EQ(ReadWholeFile("A.TXT"), "abXY\r\n");
  EXPECT_EQ(FileSize(fs, handle), -1);
  EXPECT_EQ(FileErrorCode(fs), 52);
  WriteText(fs, handle, "x");
  EXPECT_EQ(FileErrorCode(fs), 52);
}

TEST(FileWrite, FileSizeLeavesThePosition) {
  TempDir dir;
  FileState fs;
  const int handle = OpenWith(fs, "A.TXT", "A\r\nB");
  EXPECT_EQ(ReadLine(fs, handle), "A");
  // Asked between two reads: if finding the size moved the position, the next ReadLine would not
  // give "B".
  EXPECT_EQ(FileSize(fs, handle), 4);
  EXPECT_EQ(ReadLine(fs, handle), "B");
  CloseFile(fs, handle);
}

TEST(FileWrite, APipeWithoutReaderIsAnErrorNotASignal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // With the read end closed, a write raises SIGPIPE, whose default action ends the process.
  close(fds[0]);
  FileState fs;
  WriteText(fs, fds[1], "lost");
  EXPECT_EQ(FileError(fs), -1);  // still running: SIGPIPE did not end the test
  close(fds[1]);
}

TEST(FileReplace, NewContentsArriveWholeAndTheModeIsKept) {
  TempDir dir;
  FileState fs;
  // Longer than the new contents, so a file merely overwritten from the start would show an old
  // tail.
  WriteWholeFile("A.CFG", "old old old old");
  chmod("A.CFG", 0640);
  ReplaceFileContents(fs, "A.CFG", "new");
  EXPECT_EQ(FileErrorCode(fs), 0);
  EXPECT_EQ(ReadWholeFile("A.CFG"), "new");
  struct stat st;
  ASSERT_EQ(stat("A.CFG", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ReplaceFileContents(fs, "NOFOLDER/A.CFG", "new");
  EXPECT_EQ(FileErrorCode(fs), 53);
  EXPECT_EQ(FileExists(fs, "A.CFG.*"), 0);  // no temporary file left behind
}

}  // namespace
}  // namespace taplog
