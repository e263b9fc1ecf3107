// The Print menu through the whole program: what reaches the printer port
// (LPT1 in the catalogue's folder) byte for byte, the dialog and its end
// reports.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "catalogue/record_storage.h"
#include "config/configuration.h"
#include "records/code_tables.h"
#include "reports/catalogue_printout.h"
#include "reports/insurance_report.h"
#include "reports/label_layouts.h"
#include "screen_helpers.h"

namespace taplog::testing {
namespace {

// Reaches the port as the two bytes 27 and 64, the "\x1b@" that the expected printouts below begin
// with.
const std::string kCodes = "27,64";

// Each test writes its catalogue and starts the program with Start, types keys, and waits for idle
// before it looks at the screen or at LPT1. The expected bytes mostly come from the program's own
// printout classes, run here over stored, so those comparisons check which records are sent, in
// what order and with which codes, not the layout itself.
class Printing : public ProgramTest {
 protected:
  // SAMPLE with printer codes 27,64 and label codes 27,15 (COMPRESSED).
  void Start(const std::vector<TapeRecord>& records) {
    CodeTables tables;
    LoadBuiltInCodeTables(tables);
    settings.PrinterCodes = kCodes;
    settings.LabelCodes = "27,15";
    settings.ColourOn = true;
    WriteWholeFile("SAMPLE.CFG", "");
    SaveConfiguration("SAMPLE", settings, tables);
    CreateCatalogue("SAMPLE", records);
    stored = records;
    // Expected printouts are built from stored, so it is normalised here, while CreateCatalogue
    // gets the records as the test passed them.
    for (TapeRecord& r : stored) NormaliseRecord(r);
    // The configuration and the catalogue must be on disk before the program starts.
    driver = std::make_unique<ProgramDriver>(RunTaplog);
    driver->Type("d");
    ASSERT_TRUE(driver->WaitIdle());
    mainScreen = screen().cells;
  }
  // The stored records in the order of an index (1 number, 2 title).
  std::vector<PrintItem> InOrder(int index) {
    // Sorts positions rather than records, so stored keeps its table order and tests can still
    // pick records from it by number.
    std::vector<size_t> order(stored.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stable, so records with equal keys stay in table order. IndexKey counts from 0: title order,
    // index 2 here, asks it for key 1.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return IndexKey(stored[a], index - 1) < IndexKey(stored[b], index - 1);
    });
    std::vector<PrintItem> items;
    // One record to an item, as lists and cards need; a label's item holds all the recordings of a
    // tape instead.
    for (size_t i : order) items.push_back({stored[i]});
    return items;
  }
  // The same built-in tables that Start saves, so the expected printout and the program work from
  // equal codes.
  CodeTables Codes() {
    CodeTables codes;
    LoadBuiltInCodeTables(codes);
    return codes;
  }
  // Columns 31 to 53 of row 11, between the frame's sides at 30 and 54. The text keeps its
  // padding, so expected reports must be 23 characters long, blanks included.
  std::string EndReport() { return RowText(screen(), 11).substr(30, 23); }

  Settings settings;
  // In the order passed to Start, which is not sorted.
  std::vector<TapeRecord> stored;
  // The screen before any menu was opened, to compare with once a dialog has closed.
  std::vector<Cell> mainScreen;
};

// Stored as 3, 1, 2, so a printout in plain table order would not match the expected ALPHA, BRAVO,
// CHARLIE.
std::vector<TapeRecord> ThreeTitles() {
  return {Record("3", "CHARLIE").Filled("CAB", "S1"), Record("1", "ALPHA").Filled("CAB", "S1"),
          Record("2", "BRAVO").Filled("CAB", "S2")};
}

TEST_F(Printing, TheCatalogueGoesToThePortInTitleOrder) {
  Start(ThreeTitles());
  d().Type("o").Type("n");  // number order in the browser
  ASSERT_TRUE(d().WaitIdle());
  const std::vector<Cell> numberOrder = screen().cells;
  d().Type("p").Type("c");
  ASSERT_TRUE(d().WaitIdle());
  const Console& con = screen();
  ExpectCell(con, 7, 30, 218, Attr(7, 1));
  ExpectText(con, 8, 31, "     CATALOG (full)    ", Attr(14, 1));
  ExpectText(con, 9, 31, std::string(23, '\xc4'), Attr(7, 1));
  ExpectText(con, 10, 31, "      Printer On?      ", Attr(12, 1));
  ExpectText(con, 11, 31, "      Paper ready?     ", Attr(12, 1));
  ExpectText(con, 13, 31, "     Begin? (Y/N): ", Attr(15, 1));
  // The frame is 25 cells wide, columns 30 to 54; its shadow is as wide but starts two columns
  // further right.
  ExpectAttr(con, 15, 32, 8, 25);  // the shadow
  // 195 and 180 are the line-drawing tees that join a rule to the frame's sides. Once printing
  // starts, row 9 holds text and its side must be the plain bar, 179.
  for (int row : {9, 12}) {         // the rules meet the frame
    ExpectCell(con, row, 30, 195, Attr(7, 1));
    ExpectCell(con, row, 54, 180, Attr(7, 1));
  }
  d().Type("y");
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 9, 31, "      Printing ...     ", Attr(7, 1));
  ExpectCell(screen(), 9, 30, 179, Attr(7, 1));  // no rule there now
  ExpectText(screen(), 11, 31, "Print Finished!        ", Attr(7, 1));
  ExpectText(screen(), 13, 31, "   3 records printed   ", Attr(7, 1));
  const Settings codes = settings;
  EXPECT_EQ(ReadWholeFile("LPT1"), PrintoutBytes(CataloguePrintout(codes, Codes()), InOrder(2)));
  d().Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, numberOrder));  // the browser keeps its order
}

TEST_F(Printing, AnyAnswerButYesClosesTheDialogAndSendsNothing) {
  Start(ThreeTitles());
  d().Type("p").Type("c").Type("n");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, mainScreen));
  // The port's file is not even created unless the answer is yes.
  EXPECT_NE(access("LPT1", F_OK), 0);
}

TEST_F(Printing, AnEmptyCatalogueSendsTheCodesTheRuleAndAFormFeed) {
  Start({});
  d().Type("p").Type("c").Type("y");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(EndReport(), "Print Finished!        ");
  // The escape ends at the @, which is no hex digit. With no records, 2 + 74 + 3 = 79 bytes are
  // left.
  EXPECT_EQ(ReadWholeFile("LPT1"), "\x1b@" + std::string(74, '-') + "\r\n\f");
}

TEST_F(Printing, APrinterThatDoesNotAnswerIsAFailureAndGetsNothing) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to stand for a failing printer";
  // /dev/full can be opened, but every write to it fails as if the disk were full.
  ASSERT_EQ(symlink("/dev/full", "LPT1"), 0);
  Start(ThreeTitles());
  d().Type("p").Type("c").Type("y");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(EndReport(), "Printer Failure        ");
  ASSERT_FALSE(d().backend().sounds.empty());
  EXPECT_EQ(d().backend().sounds.back().tune, 6);
  d().Press(kKeyEnter);
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_TRUE(SameCells(screen().cells, mainScreen));
}

TEST_F(Printing, AKeyStopsThePrintoutAndSaysSo) {
  Start(ThreeTitles());
  d().Type("p").Type("c");
  ASSERT_TRUE(d().WaitIdle());
  // Sent separately, the x could arrive after three short records had already been printed.
  d().Type("yx");  // in one go, so the x is there before printing starts
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(EndReport(), "Print Stopped by Key!  ");
  const std::string bytes = ReadWholeFile("LPT1");
  EXPECT_EQ(bytes.substr(0, 2), "\x1b@");
  // 77 is the 74 dashes, CR, LF and form feed: a stopped printout still ends its page. The shorter
  // total below shows that records were left out.
  EXPECT_EQ(bytes.substr(bytes.size() - 77), std::string(74, '-') + "\r\n\f");
  EXPECT_LT(bytes.size(), PrintoutBytes(CataloguePrintout(settings, Codes()), InOrder(2)).size());
}

// Tape 5 holds three recordings, made out of counter order; tape 6 one.
std::vector<TapeRecord> TwoTapes() {
  std::vector<TapeRecord> records = {Record("5", "ALPHA").Filled("CAB", "S1"),
                                     Record("5", "BRAVO").Filled("CAB", "S1"),
                                     Record("5", "CHARLIE").Filled("CAB", "S1"),
                                     Record("6", "DELTA").Filled("CAB", "S2")};
  // By counter, tape 5 runs BRAVO (100), ALPHA (2000), CHARLIE (4000), hence stored[1], stored[0],
  // stored[2] in the tests.
  records[0].Set(FieldId::START, "02000");
  records[1].Set(FieldId::START, "00100");
  records[2].Set(FieldId::START, "04000");
  return records;
}

TEST_F(Printing, ASpineLabelForTheHighlightedTapeHoldsItsRecordingsInCounterOrder) {
  Start(TwoTapes());
  d().Press(kKeyDown);  // ALPHA, BRAVO, CHARLIE, DELTA: BRAVO is on tape 5
  d().Type("p").Type("s");
  ASSERT_TRUE(d().WaitIdle());
  ExpectText(screen(), 8, 31, "      SPINE LABEL      ", Attr(14, 1));
  ExpectText(screen(), 11, 31, "    Labels loaded?     ", Attr(12, 1));
  ExpectText(screen(), 13, 31, " (T)his tape or (A)ll: ", Attr(15, 1));
  d().Type("t");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(EndReport(), "Print Finished!        ");
  ExpectText(screen(), 13, 31, "    1 label printed    ");
  const std::vector<TapeRecord> tape5 = {stored[1], stored[0], stored[2]};
  EXPECT_EQ(ReadWholeFile("LPT1"),
            PrintoutBytes(LabelPrintout(LabelKind::Spine, settings, Codes()), {tape5}));
  EXPECT_EQ(ReadWholeFile("LPT1").substr(0, 4), "\x1b@\x1b\x0f");  // COMPRESSED: label codes
}

TEST_F(Printing, FaceLabelsForAllTapesAndCardsForEveryRecording) {
  Start(TwoTapes());
  const std::vector<PrintItem> tapes = {{stored[1], stored[0], stored[2]}, {stored[3]}};
  d().Type("p").Type("f").Type("a");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(EndReport(), "Print Finished!        ");
  EXPECT_EQ(ReadWholeFile("LPT1"),
            PrintoutBytes(LabelPrintout(LabelKind::Face, settings, Codes()), tapes));
  // Removed so that the next read finds the cards alone, without the labels' bytes.
  unlink("LPT1");
  d().Press(kKeyEnter).Type("p").Type("4").Type("a");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(ReadWholeFile("LPT1"),
            PrintoutBytes(LabelPrintout(LabelKind::Card4x6, settings, Codes()), InOrder(1)));
}

TEST_F(Printing, ThisTapeOnAnEmptyListPrintsNothing) {
  Start({});
  d().Type("p").Type("3").Type("t");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(EndReport(), "  No tape highlighted  ");
  EXPECT_NE(access("LPT1", F_OK), 0);
}

TEST_F(Printing, TheInsuranceReportListsTheCollectionInTapeOrder) {
  Start(TwoTapes());
  d().Type("p").Type("i").Type("y");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(EndReport(), "Print Finished!        ");
  EXPECT_EQ(ReadWholeFile("LPT1"), PrintoutBytes(InsurancePrintout(settings, Codes()), InOrder(1)));
}

// A spooler's end of a FIFO: everything written from the first writer's
// open to its close.
class FifoReader {
 public:
  explicit FifoReader(const std::string& name) {
    // Without O_NONBLOCK this open would wait for a writer, and the program that writes is started
    // only later.
    fd_ = open(name.c_str(), O_RDONLY | O_NONBLOCK);
    thread_ = std::thread([this] { Read(); });
  }
  ~FifoReader() {
    // The order matters: the thread sees the flag within one poll timeout, and the descriptor is
    // closed only after the join, when nothing polls it.
    done_ = true;
    thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  bool ended() const { return ended_; }
  // Waits until the writer has closed (bounded), then gives what came.
  std::string Received() {
    // At most 1000 waits of 10 ms, about ten seconds. ended_ is set after the last append, so once
    // it is seen the text no longer changes.
    for (int i = 0; i < 1000 && !ended_; ++i) usleep(10000);
    return received_;
  }

 private:
  void Read() {
    char buffer[4096];
    while (!done_ && !ended_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) received_.append(buffer, size_t(n));
      // A read of 0 bytes means that no writer has the FIFO open. Before any data that is just a
      // writer yet to come; after data it is the end.
      if (n == 0 && !received_.empty()) ended_ = true;  // the writer closed
      // Keeps the loop from spinning if poll returns at once while nothing has been received.
      if (n == 0 && received_.empty()) usleep(1000);
    }
  }
  int fd_ = -1;
  std::string received_;
  std::atomic<bool> done_{false};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

TEST_F(Printing, AReaderOnAFifoReceivesExactlyWhatThePrintoutSends) {
  ASSERT_EQ(mkfifo("LPT1", 0600), 0);
  // Opened before the program starts, so the port finds a reader; the last test shows the failure
  // without one.
  FifoReader reader("LPT1");
  ASSERT_TRUE(reader.ok());
  Start(ThreeTitles());
  d().Type("p").Type("c").Type("y");
  ASSERT_TRUE(d().WaitIdle());
  EXPECT_EQ(EndReport(), "Print Finished!        ");
  // The printer test's blank and backspace, then the printout, as one stream.
  EXPECT_EQ(reader.Received(),
            " \b" + PrintoutBytes(CataloguePrintout(settings, Codes()), InOrder(2)));
  EXPECT_TRUE(reader.ended());  // the port closed before the report waits for its key
}

TEST_F(Printing, AFifoWithoutAReaderFailsThePrinterTest) {
  ASSERT_EQ(mkfifo("LPT1", 0600), 0);
  Start(ThreeTitles());
  d().Type("p").Type("c").Type("y");
  ASSERT_TRUE(d().WaitIdle());
  // The report appears at all only because the program does not wait for a reader to open the
  // other end.
  EXPECT_EQ(EndReport(), "Printer Failure        ");
}

}  // namespace
}  // namespace taplog::testing
