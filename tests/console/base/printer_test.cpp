/*
 * Checks PrinterWrite and PrinterReady, which reach ports 1 to 4 through the files LPT1 to LPT4.
 * The tests put a regular file, a folder, a dangling link or a FIFO in the port's place and look
 * at what arrives there. PrinterWrite sets its result to -1 when the whole text was accepted,
 * otherwise to the accepted count modulo 256; PrinterReady answers -1 or 0. Results start at the
 * value not expected, so a call that left them alone would fail.
 */
#include "console/base/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace taplog {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// Everything waiting in a non-blocking read end.
std::string Drain(int fd) {
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
  return out;
}

TEST(PrinterFile, ARegularFileCollectsTheOutput) {
  TempDir dir;
  int result = 0;
  PrinterWrite(2, "Line 1\r\n", result);
  EXPECT_EQ(result, -1);
  PrinterWrite(2, "\x1b\x0eLine 2\r\n\f", result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ReadWholeFile("LPT2"), "Line 1\r\n\x1b\x0eLine 2\r\n\f");
  EXPECT_EQ(PrinterReady(2), -1);
  EXPECT_EQ(ReadWholeFile("LPT2"), "Line 1\r\n\x1b\x0eLine 2\r\n\f");  // nothing added
}

TEST(PrinterFile, ReadyCreatesNothingButAnEmptyPortFile) {
  TempDir dir;
  EXPECT_EQ(PrinterReady(1), -1);
  EXPECT_EQ(ReadWholeFile("LPT1"), "");
}

TEST(PrinterFile, EmptyTextDoesNotTouchThePort) {
  TempDir dir;
  int result = 0;
  PrinterWrite(1, "", result);
  EXPECT_EQ(result, -1);
  EXPECT_NE(access("LPT1", F_OK), 0);
}

TEST(PrinterFile, PortsOutsideOneToFourAcceptNothing) {
  TempDir dir;
  for (int port : {0, 5, -1}) {
    int result = -1;
    PrinterWrite(port, "abc", result);
    EXPECT_EQ(result, 0) << port;
    EXPECT_EQ(PrinterReady(port), 0) << port;
  }
  EXPECT_EQ(PrinterPortFile(3), "LPT3");
  EXPECT_EQ(PrinterPortFile(5), "");
}

TEST(PrinterFile, AFolderInThePortsPlaceAcceptsNothing) {
  TempDir dir;
  mkdir("LPT1", 0755);
  int result = -1;
  PrinterWrite(1, "abc", result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PrinterReady(1), 0);
}

TEST(PrinterFile, ALinkToAMissingDeviceAcceptsNothingAndCreatesNothing) {
  // LPT1 linked to the device of a printer that is not plugged in.
  TempDir dir;
  // Opening a dangling link with O_CREAT would create its target, and output would then collect in
  // a plain file posing as the device.
  ASSERT_EQ(symlink("usb-lp0", "LPT1"), 0);
  int result = -1;
  PrinterWrite(1, "abc", result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PrinterReady(1), 0);
  EXPECT_NE(access("usb-lp0", F_OK), 0) << "the link's target was made a file";
}

TEST(PrinterFifo, WithAReaderTheBytesGoStraightThrough) {
  TempDir dir;
  ASSERT_EQ(mkfifo("LPT3", 0600), 0);
  // Non-blocking, so this open returns although no writer exists yet. It must come before the
  // printer calls, which find no reader otherwise.
  const int reader = open("LPT3", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(PrinterReady(3), -1);
  // On a FIFO the readiness check sends a blank and a backspace, which leave the print position
  // where it was. Drain also removes them before the next comparison.
  EXPECT_EQ(Drain(reader), " \b");
  int result = 0;
  PrinterWrite(3, "Hello\r\n", result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Drain(reader), "Hello\r\n");
  close(reader);
}

TEST(PrinterFifo, WithoutAReaderNothingIsAcceptedAndNothingHangs) {
  TempDir dir;
  ASSERT_EQ(mkfifo("LPT4", 0600), 0);
  // A blocking open for writing would wait here until a reader came.
  EXPECT_EQ(PrinterReady(4), 0);
  int result = -1;
  PrinterWrite(4, "Hello", result);
  EXPECT_EQ(result, 0);
}

TEST(PrinterFifo, AFullPipeStopsTheTextWithTheCountModulo256) {
  TempDir dir;
  ASSERT_EQ(mkfifo("LPT1", 0600), 0);
  const int reader = open("LPT1", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The kernel may round the size up and returns what it set, so the text below is sized from the
  // returned capacity.
  const int capacity = fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GE(capacity, 4096);
  int result = 0;
  PrinterWrite(1, std::string(100, 'x'), result);
  EXPECT_EQ(result, -1);
  // The reader reads nothing more, so the pipe fills; after the wait of the
  // second offer the text stops where the pipe was full.
  const std::string text(size_t(capacity) + 200, 'y');
  PrinterWrite(1, text, result);
  const std::string arrived = Drain(reader);
  ASSERT_GE(arrived.size(), 100u);
  // The 100 bytes of the first write are still in the pipe and come out first. If 4096 bytes
  // arrived, 3996 of the second text were accepted and the result is 3996 % 256 = 156.
  const size_t accepted = arrived.size() - 100;
  EXPECT_LT(accepted, text.size());
  EXPECT_EQ(result, int(accepted % 256));
  close(reader);
}

}  // namespace
}  // namespace taplog
