// Printing a document, byte for byte.
#include "reports/document_printer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "console/base/files.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using testing::TempDir;
using testing::WriteWholeFile;

// Stands in for the printer and records what one run sends and counts. Link's function holds a
// pointer to this object, so the Capture has to stay in place until the run is over.
struct Capture {
  std::string received;
  int failAt = 0;  // write number (from 1) that fails; 0 never
  int writes = 0;
  std::vector<int> counts;
  PrinterLink Link() {
    return PrinterLink{[this](const std::string& text) {
      // 0 tells the caller the write failed and -1 that it succeeded. The test on failAt comes
      // first, so writes stays 0 unless a failure is set; only then can a test check it.
      if (failAt != 0 && ++writes >= failAt) return 0;
      received += text;
      return -1;
    }};
  }
  DocumentPrintEnd Print(const std::string& name, bool plain, int& openError,
                         std::function<bool()> stop = [] { return false; }) {
    // The code list "27,64" is why every expected text begins with "\x1b@".
    return PrintDocumentFile(name, "27,64", plain, Link(), stop,
                             [this](int n) { counts.push_back(n); }, openError);
  }
};

TEST(DocumentPrinter, SendsTheCodesEveryLineAndAFormFeed) {
  TempDir dir;
  // One line each for box characters, a tab, nothing at all, and a missing CR LF. Only the box
  // characters differ in plain mode, as "+=+"; the last line gains a CR LF, and the empty line
  // counts too, giving 1 to 4.
  WriteWholeFile("TAPLOG.LBL", "\xc9\xcd\xbb\r\nA\tB\r\n\r\nlast");
  for (bool plain : {false, true}) {
    Capture capture;
    // Starts at -1 so that the 0 expected below can only have been set by the call.
    int openError = -1;
    EXPECT_EQ(capture.Print("TAPLOG.LBL", plain, openError), DocumentPrintEnd::Complete);
    EXPECT_EQ(openError, 0);
    EXPECT_EQ(capture.received, plain ? "\x1b@+=+\r\nA\tB\r\n\r\nlast\r\n\f"
                                      : "\x1b@\xc9\xcd\xbb\r\nA\tB\r\n\r\nlast\r\n\f");
    EXPECT_EQ(capture.counts, (std::vector<int>{1, 2, 3, 4}));
  }
}

TEST(DocumentPrinter, ALineLongerThanFiveHundredCharactersIsPrintedWhole) {
  TempDir dir;
  const std::string longLine(1300, 'x');
  WriteWholeFile("TAPLOG.DOC", "one\r\n" + longLine + "\r\ntwo\r\n");
  Capture capture;
  int openError = 0;
  EXPECT_EQ(capture.Print("TAPLOG.DOC", false, openError), DocumentPrintEnd::Complete);
  EXPECT_EQ(capture.received, "\x1b@one\r\n" + longLine + "\r\ntwo\r\n\f");
}

TEST(DocumentPrinter, AWriteProtectedDocumentIsPrinted) {
  TempDir dir;
  WriteWholeFile("TAPLOG.SUP", "read only\r\n");
  ASSERT_EQ(chmod("TAPLOG.SUP", 0444), 0);
  Capture capture;
  int openError = 0;
  EXPECT_EQ(capture.Print("TAPLOG.SUP", false, openError), DocumentPrintEnd::Complete);
  EXPECT_EQ(capture.received, "\x1b@read only\r\n\f");
}

TEST(DocumentPrinter, AMissingDocumentSendsOnlyTheCodesAndTheFormFeed) {
  TempDir dir;
  Capture capture;
  int openError = 0;
  EXPECT_EQ(capture.Print("TAPLOG.FEA", false, openError), DocumentPrintEnd::ReadFailed);
  EXPECT_EQ(openError, kErrorFileNotFound);
  EXPECT_EQ(capture.received, "\x1b@\f");
}

TEST(DocumentPrinter, APrinterThatStopsEndsThePrintoutAndIsReported) {
  TempDir dir;
  WriteWholeFile("TAPLOG.DOC", "1\r\n2\r\n3\r\n");
  Capture capture;
  capture.failAt = 3;  // codes, line 1, then line 2 fails
  int openError = 0;
  EXPECT_EQ(capture.Print("TAPLOG.DOC", false, openError), DocumentPrintEnd::PrinterFailed);
  EXPECT_EQ(capture.received, "\x1b@1\r\n");
  EXPECT_EQ(capture.writes, 3);  // no form feed after the failure
}

TEST(DocumentPrinter, AKeyStopsAfterTheCurrentLine) {
  TempDir dir;
  WriteWholeFile("TAPLOG.DOC", "1\r\n2\r\n3\r\n");
  Capture capture;
  int openError = 0;
  int asked = 0;
  EXPECT_EQ(capture.Print("TAPLOG.DOC", false, openError, [&] { return ++asked == 2; }),
            DocumentPrintEnd::StoppedByKey);
  EXPECT_EQ(capture.received, "\x1b@1\r\n2\r\n\f");
}

}  // namespace
}  // namespace taplog
