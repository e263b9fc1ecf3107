// The loop every printout goes through: its ends, byte for byte.
#include "reports/printout.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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
  // The link keeps a pointer to this printer, so the printer must stay alive and in place until
  // the run is over.
  PrinterLink Link() {
    return PrinterLink{[this](const std::string& text) {
      ++writes;
      // The refused write is counted too, so writes shows whether the loop tried again after a
      // failure. A result of 0 means refused, -1 taken.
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

  // Feeds RunPrintout from the script. Each good fetch moves next on by one, so next + 1 is the
  // number of the item about to be fetched, and readFailsAt and stopBefore are both compared with
  // it. One ScriptedRun serves one run, because counts is not cleared here.
  PrintEnd Go(Printout printout, FakePrinter& printer) {
    size_t next = 0;
    PrintSource source;
    source.next = [&](PrintItem& item) {
      // Tested before the end of the items, so the fetch after the last item can be made to fail
      // as well.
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

// One run: what the printer, the records and the keyboard do, how the run
// ends, and what the printer received and the run counted by then (a check
// left empty is not made for that case).
struct PrintoutRun;
struct RunCase {
  const char* name;
  int failAt;       // the printer takes nothing from this write on (0: never)
  int readFailsAt;  // the fetch of this item fails (0: none)
  int stopBefore;   // a key waits before this item (0: none)
  PrintEnd end;
  std::function<std::string(const PrintoutRun&)> received;
  std::optional<int> writes;
  std::optional<std::vector<int>> counts;
  std::optional<int> printed;
};

std::ostream& operator<<(std::ostream& out, const RunCase& c) { return out << c.name; }

struct PrintoutRun : public ::testing::TestWithParam<RunCase> {
  PrintoutRun() {
    settings.PrinterCodes = "27,64";
    for (const char* title : {"ALPHA", "BETA", "GAMMA"}) records.push_back(Record("1", title));
    full = PrintoutBytes(CataloguePrintout(settings, codes), OneRecordItems(records));
  }
  Printout Catalogue() const { return CataloguePrintout(settings, codes); }
  // The bytes of the first n records' sends, codes and heading included.
  std::string UpTo(int n) const {
    std::string bytes = PrintoutBytes(Catalogue(), OneRecordItems({records.begin(), records.begin() + n}));
    return bytes.substr(0, bytes.size() - (74 + 2 + 1));  // without the closing rule and form feed
  }
  CodeTables codes = BuiltInCodes();
  Settings settings;
  std::vector<TapeRecord> records;
  std::string full;
};

const std::string kClosing = std::string(74, '-') + "\r\n\f";

const RunCase kRunCases[] = {
    {"ACompleteRunSendsWhatThePrintoutSaysAndCountsEveryFetch", 0, 0, 0, PrintEnd::Complete,
     [](const PrintoutRun& t) { return t.full; }, {}, std::vector<int>{1, 2, 3, 4}, 3},
    // Writes: codes, 5 heading lines, 4 block lines of ALPHA, then BETA's.
    {"APrinterThatFailsMidwayStopsAtOnceWithoutTheClosing", 12, 0, 0, PrintEnd::PrinterFailed,
     [](const PrintoutRun& t) {
       return t.UpTo(1) + CatalogueRecordBlock(t.records[1], t.codes)[0] + "\r\n";
     },
     12, std::vector<int>{1, 2}, 1},
    {"APrinterThatRefusesTheCodesGetsNothingMore", 1, 0, 0, PrintEnd::PrinterFailed, nullptr, 1,
     std::vector<int>{}, {}},
    {"AKeyStopsAfterTheCurrentItemAndTheClosingFollows", 0, 0, 3, PrintEnd::StoppedByKey,
     [](const PrintoutRun& t) { return t.UpTo(2) + kClosing; }, {}, std::vector<int>{1, 2}, 2},
    {"AFailedReadEndsAsSuchAndTheClosingFollows", 0, 2, 0, PrintEnd::ReadFailed,
     [](const PrintoutRun& t) { return t.UpTo(1) + kClosing; }, {}, {}, {}},
    // The printer fails at the closing rule.
    {"AFailedClosingIsAPrinterFailure", 1 + 5 + 3 * 4 + 1, 0, 0, PrintEnd::PrinterFailed,
     [](const PrintoutRun& t) { return t.UpTo(3); }, {}, {}, {}},
};

TEST_P(PrintoutRun, EndsAsTheCaseSays) {
  const RunCase& c = GetParam();
  FakePrinter printer;
  printer.failAt = c.failAt;
  ScriptedRun run;
  run.items = OneRecordItems(records);
  run.readFailsAt = c.readFailsAt;
  run.stopBefore = c.stopBefore;
  EXPECT_EQ(run.Go(Catalogue(), printer), c.end);
  if (c.received) {
    EXPECT_EQ(printer.received, c.received(*this));
  }
  if (c.writes) {
    EXPECT_EQ(printer.writes, *c.writes);
  }
  if (c.counts) {
    EXPECT_EQ(run.counts, *c.counts);
  }
  if (c.printed) {
    EXPECT_EQ(run.printed, *c.printed);
  }
}

INSTANTIATE_TEST_SUITE_P(Run, PrintoutRun, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace taplog
