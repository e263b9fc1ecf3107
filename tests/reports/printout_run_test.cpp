// The loop every printout goes through: its ends, byte for byte.
#include "reports/printout.h"

#include <gtest/gtest.h>

#include "catalogue/engine/table_engine.h"
#include "report_fixtures.h"
#include "reports/catalogue_printout.h"

namespace taplog {
namespace {

using testing::BuiltInCodes;
using testing::OneRecordItems;
using testing::Record;

// A printer that takes writes until failAt (counted from 1; 0 never fails)
// and then takes nothing more.
struct FakePrinter {
  int failAt = 0;
  int writes = 0;
  std::string received;
  PrinterLink Link() {
    return PrinterLink{[this](const std::string& text) {
      ++writes;
      if (failAt != 0 && writes >= failAt) return 0;
      received += text;
      return -1;
    }};
  }
};

struct ScriptedRun {
  std::vector<PrintItem> items;
  int readFailsAt = 0;   // item number (from 1) whose fetch fails
  int stopBefore = 0;    // item number before which a key is waiting
  std::vector<int> counts;
  int printed = -1;

  PrintEnd Go(Printout printout, FakePrinter& printer) {
    size_t next = 0;
    PrintSource source;
    source.next = [&](PrintItem& item) {
      if (readFailsAt != 0 && int(next) + 1 == readFailsAt) return kStatusBadRecordNumber;
      if (next == items.size()) return kStatusEndOfIndex;
      item = items[next++];
      return kStatusOk;
    };
    source.stopRequested = [&] { return stopBefore != 0 && int(next) + 1 == stopBefore; };
    source.showCount = [&](int n) { counts.push_back(n); };
    return RunPrintout(printout, source, printer.Link(), &printed);
  }
};

class PrintoutRun : public ::testing::Test {
 protected:
  PrintoutRun() {
    settings.PrinterCodes = "27,64";
    for (const char* title : {"ALPHA", "BETA", "GAMMA"}) records.push_back(Record("1", title));
    full = PrintoutBytes(CataloguePrintout(settings, codes), OneRecordItems(records));
  }
  Printout Catalogue() { return CataloguePrintout(settings, codes); }
  // The bytes of the first n records' sends, codes and heading included.
  std::string UpTo(int n) {
    std::string bytes = PrintoutBytes(Catalogue(), OneRecordItems({records.begin(), records.begin() + n}));
    return bytes.substr(0, bytes.size() - (74 + 2 + 1));  // without the closing rule and form feed
  }
  CodeTables codes = BuiltInCodes();
  Settings settings;
  std::vector<TapeRecord> records;
  std::string full;
};

TEST_F(PrintoutRun, ACompleteRunSendsWhatThePrintoutSaysAndCountsEveryFetch) {
  FakePrinter printer;
  ScriptedRun run;
  run.items = OneRecordItems(records);
  EXPECT_EQ(run.Go(Catalogue(), printer), PrintEnd::Complete);
  EXPECT_EQ(printer.received, full);
  EXPECT_EQ(run.counts, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(run.printed, 3);
}

TEST_F(PrintoutRun, APrinterThatFailsMidwayStopsAtOnceWithoutTheClosing) {
  // Writes: codes, 5 heading lines, 4 block lines of ALPHA, then BETA's.
  FakePrinter printer;
  printer.failAt = 12;
  ScriptedRun run;
  run.items = OneRecordItems(records);
  EXPECT_EQ(run.Go(Catalogue(), printer), PrintEnd::PrinterFailed);
  EXPECT_EQ(printer.writes, 12);
  EXPECT_EQ(printer.received, UpTo(1) + CatalogueRecordBlock(records[1], codes)[0] + "\r\n");
  EXPECT_EQ(run.counts, (std::vector<int>{1, 2}));
  EXPECT_EQ(run.printed, 1);
}

TEST_F(PrintoutRun, APrinterThatRefusesTheCodesGetsNothingMore) {
  FakePrinter printer;
  printer.failAt = 1;
  ScriptedRun run;
  run.items = OneRecordItems(records);
  EXPECT_EQ(run.Go(Catalogue(), printer), PrintEnd::PrinterFailed);
  EXPECT_EQ(printer.writes, 1);
  EXPECT_TRUE(run.counts.empty());
}

TEST_F(PrintoutRun, AKeyStopsAfterTheCurrentItemAndTheClosingFollows) {
  FakePrinter printer;
  ScriptedRun run;
  run.items = OneRecordItems(records);
  run.stopBefore = 3;
  EXPECT_EQ(run.Go(Catalogue(), printer), PrintEnd::StoppedByKey);
  EXPECT_EQ(printer.received, UpTo(2) + std::string(74, '-') + "\r\n\f");
  EXPECT_EQ(run.counts, (std::vector<int>{1, 2}));
  EXPECT_EQ(run.printed, 2);
}

TEST_F(PrintoutRun, AFailedReadEndsAsSuchAndTheClosingFollows) {
  FakePrinter printer;
  ScriptedRun run;
  run.items = OneRecordItems(records);
  run.readFailsAt = 2;
  EXPECT_EQ(run.Go(Catalogue(), printer), PrintEnd::ReadFailed);
  EXPECT_EQ(printer.received, UpTo(1) + std::string(74, '-') + "\r\n\f");
}

TEST_F(PrintoutRun, AFailedClosingIsAPrinterFailure) {
  FakePrinter printer;
  ScriptedRun run;
  run.items = OneRecordItems(records);
  printer.failAt = 1 + 5 + 3 * 4 + 1;  // the closing rule
  EXPECT_EQ(run.Go(Catalogue(), printer), PrintEnd::PrinterFailed);
  EXPECT_EQ(printer.received, UpTo(3));
}

}  // namespace
}  // namespace taplog
