// Record browser benchmark: what the user waits for on the main screen of a
// large catalogue, in microseconds per action (median and 90th percentile
// over many repetitions at random places).
//
//   browser_bench                 a catalogue of 1,000,000 records
//   browser_bench 250000          another size (k and M suffixes allowed)
//   browser_bench --keep 1M       leave the generated folders in $TMPDIR
//
// Each catalogue is generated (demo_catalogue.h) into a fresh folder under
// $TMPDIR (or /tmp) as the demonstration catalogue SAMPLE; the program under
// measurement runs with its own engine as it always does.
//
// What is measured (the OS file cache is warm, the files were just written,
// except on the "cold" row):
//   first start   the same, once, on the catalogue just generated: it has
//                 no record of a clean close by TAPLOG, so the start rebuilds
//                 the three indexes from the table, as after a change by
//                 another program; its quit records the close
//   start-up      the whole program (RunTaplog) on the in-memory console,
//                 typed "d": from the call until it first waits for a key
//                 with the main screen painted (the page filled, the status
//                 row and the highlight bar shown); then "q" ends it, which
//                 closes the catalogue cleanly. At 1,000 records too, for
//                 comparison, and once more with the catalogue's pages
//                 dropped from the OS file cache (posix_fadvise) before
//                 each run. Target below 50 ms.
//   refill        RefillPage in each order from the entry of a random
//                 record, filling forward or backward at random
//   scroll        ScrollDown (ScrollUp) on a page refilled at a random place:
//                 brings in the entry after row 20 (before row 1)
//   redraw        RedrawPage and the highlight bar: the painting the next
//                 pass of the main loop does after a scroll or a refill
//   OrderBy       ChangeOrder (PositionIndex FIRST on the new order) and
//                 RefillPage, from a random page in another order; and the
//                 same through the main loop: the keys "o" and the item's
//                 letter, then the passes until the page is painted again
// The operations are called on an App set up by StartUp, as the main loop
// calls them.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_layout.h"
#include "catalogue/record_storage.h"
#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "catalogue_generator.h"
#include "demo_catalogue.h"
#include "config/configuration.h"
#include "console/screen/console.h"
#include "console/screen/memory_backend.h"
#include "records/code_tables.h"
#include "shell/app.h"
#include "shell/browser.h"
#include "shell/main_loop.h"
#include "shell/program.h"

namespace taplog::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kStartUpTargetUs = 50000;

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// --------------------------------------------------------------- statistics

struct Row {
  std::string what;
  std::vector<double> us;
  double target = 0;  // 0: none
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void PrintTable(uint32_t records, const std::vector<Row>& rows) {
  std::printf("\nRecord browser on a catalogue of %u records (us per action)\n", records);
  std::printf("%-52s %10s %10s %6s  %s\n", "action", "median", "p90", "reps", "target");
  for (const Row& row : rows) {
    const double median = Percentile(row.us, 0.5);
    const double p90 = Percentile(row.us, 0.9);
    std::string target;
    if (row.target > 0) {
      char text[64];
      std::snprintf(text, sizeof text, "< %.0f us: %s", row.target,
                    p90 < row.target ? "met" : "MISSED");
      target = text;
    }
    std::printf("%-52s %10.1f %10.1f %6zu  %s\n", row.what.c_str(), median, p90, row.us.size(),
                target.c_str());
  }
  std::fflush(stdout);
}

// ----------------------------------------------------------------- start-up

std::string ShownText(const MemoryBackend& backend, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    text += static_cast<char>(backend.shown[(row - 1) * kScreenColumns + (c - 1)].ch);
  }
  return text;
}

// The main screen as the program shows it while it waits: the key summary
// on row 24, a record on row 3 under the highlight bar.
bool MainScreenShown(const MemoryBackend& backend) {
  const bool status = ShownText(backend, 24, 2, 16) == " Cursor arrows (";
  const bool bar = backend.shown[2 * kScreenColumns + 1].attr == kHighlightAttribute;
  const bool record = ShownText(backend, 3, 2, 35) != std::string(35, ' ');
  return status && bar && record;
}

// One run of the whole program on the catalogue in the current folder: the
// time from the start to the first wait for a key on the painted main
// screen. The program is then ended with "q", which closes the catalogue.
double TimeStartUp() {
  Console con;
  MemoryBackend backend;
  AttachBackend(con, backend);
  backend.Type("d");
  Clock::time_point idle{};
  int waits = 0;
  bool shown = false;
  backend.whenScriptUsedUp = [&] {
    if (++waits == 1) {
      idle = Clock::now();
      shown = MainScreenShown(backend);
    }
    if (waits > 3) throw BenchFailure("the program does not end on \"q\"");
    backend.Type("q");
  };
  const Clock::time_point start = Clock::now();
  const int exitCode = RunTaplog(con);
  if (waits == 0) throw BenchFailure("the program ended before it waited for a key");
  if (!shown) throw BenchFailure("the first wait for a key is not on the painted main screen");
  if (exitCode != 0) throw BenchFailure("the program ended with " + std::to_string(exitCode));
  return std::chrono::duration<double, std::micro>(idle - start).count();
}

// Asks the kernel to drop its cached pages of the catalogue's files, so the
// next start-up reads from the disk what it reads at all.
void DropCachedFiles() {
  CatalogueFiles names;
  NameCatalogueFiles(names, kDemoBaseName);
  std::vector<std::string> paths = {names.tableName, ConfigurationFileName(kDemoBaseName)};
  for (const std::string& name : names.indexNames) paths.push_back(name);
  for (const std::string& path : paths) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) throw BenchFailure("cannot open " + path);
    fdatasync(fd);  // dirty pages stay cached otherwise
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
}

Row MeasureStartUp(uint32_t records, int runs, bool cold) {
  Row row{"start-up to painted main screen, " + std::to_string(records) + " records" +
              (cold ? ", cold" : ""),
          {}, kStartUpTargetUs};
  for (int run = 0; run < runs; ++run) {
    if (cold) DropCachedFiles();
    row.us.push_back(TimeStartUp());
  }
  return row;
}

// --------------------------------------------------------- browser actions

// The program after its start-up, on the in-memory console, for calling the
// browser's operations directly.
struct Session : DemoSession {
  uint32_t records = 0;
  Random random{kDemoSeed};

  explicit Session(uint32_t recordCount) : records(recordCount) {
    if (!MainScreenShown(backend)) throw BenchFailure("no main screen after the start-up");
  }

  std::string KeyOfRecord(uint32_t recordNumber, int order) {
    std::string buffer;
    int status = 0;
    ReadRecord(app->engine, app->files.tableHandle, status, recordNumber, buffer);
    Check(status, "read record " + std::to_string(recordNumber));
    TapeRecord record;
    record.SetImage(buffer);
    return IndexKey(record, order - 1);
  }

  // Record number of the first (mode FIRST) or last (LAST) entry of order.
  uint32_t EndEntry(int order, PositionMode mode) {
    std::string key;
    uint32_t recordNumber = 0;
    int status = 0;
    PositionIndex(app->engine, app->files.indexHandles[order - 1], status, key, recordNumber,
                  mode);
    Check(status, "end entry");
    return recordNumber;
  }

  // The page refilled at record recordNumber's entry in order (untimed).
  void AnchorAt(int order, uint32_t recordNumber, bool forward) {
    BrowserState& b = app->browser;
    b.order = order;
    b.anchorKey = KeyOfRecord(recordNumber, order);
    b.anchorRecord = recordNumber;
    b.fillForward = forward;
    b.refill = true;
  }

  // Any record; in an order it may stand near either end.
  uint32_t RandomRecord() { return random.Below(records) + 1; }
  int RandomOrder() { return static_cast<int>(random.Below(3)) + 1; }
};

const char* OrderName(int order) {
  return order == kTitleOrder ? "title" : order == kNumberOrder ? "number" : "cabinet";
}

Row MeasureRefill(Session& s, int order, int reps) {
  Row row{std::string("refill, ") + OrderName(order) + " order, random anchor", {}, 0};
  BrowserState& b = s.app->browser;
  for (int rep = 0; rep < reps; ++rep) {
    const uint32_t recordNumber = s.RandomRecord();
    const bool forward = s.random.Below(2) == 0;
    s.AnchorAt(order, recordNumber, forward);
    const Clock::time_point start = Clock::now();
    RefillPage(*s.app);
    row.us.push_back(MicrosecondsSince(start));
    if (b.recordNumbers[forward ? 0 : kPageRows - 1] != recordNumber || b.listEmpty) {
      throw BenchFailure("the refill does not stand on its anchor");
    }
  }
  return row;
}

Row MeasureScroll(Session& s, bool down, int reps) {
  Row row{down ? "scroll down one line (ScrollDown), random page"
               : "scroll up one line (ScrollUp), random page",
          {}, 0};
  BrowserState& b = s.app->browser;
  for (int rep = 0; rep < reps; ++rep) {
    // A page with an entry after row 20 (before row 1): random record
    // numbers can stand near either end of an order.
    do {
      const int order = s.RandomOrder();
      s.AnchorAt(order, s.RandomRecord(), true);
      RefillPage(*s.app);
      const uint32_t edge = b.recordNumbers[down ? kPageRows - 1 : 0];
      if (edge != 0 && edge != s.EndEntry(order, down ? PositionMode::LAST : PositionMode::FIRST))
        break;
    } while (true);
    RedrawPage(*s.app);
    const uint32_t expected = down ? b.recordNumbers[1] : b.recordNumbers[0];
    const Clock::time_point start = Clock::now();
    if (down) {
      ScrollDown(*s.app);
    } else {
      ScrollUp(*s.app);
    }
    row.us.push_back(MicrosecondsSince(start));
    if (b.recordNumbers[down ? 0 : 1] != expected || !b.redraw) {
      throw BenchFailure("the scroll did not move the page by one line");
    }
  }
  return row;
}

Row MeasureRedraw(Session& s, int reps) {
  Row row{"redraw page + highlight bar (after scroll/refill)", {}, 0};
  for (int rep = 0; rep < reps; ++rep) {
    if (rep % 50 == 0) {
      s.AnchorAt(s.RandomOrder(), s.RandomRecord(), true);
      RefillPage(*s.app);
    }
    s.app->browser.stopIndex = static_cast<int>(s.random.Below(13));
    const Clock::time_point start = Clock::now();
    RedrawPage(*s.app);
    ShowHighlightBar(*s.app);
    row.us.push_back(MicrosecondsSince(start));
  }
  return row;
}

// A random page in one order, then another order.
int PrepareOrderSwitch(Session& s) {
  const int from = s.RandomOrder();
  s.AnchorAt(from, s.RandomRecord(), true);
  RefillPage(*s.app);
  RedrawPage(*s.app);
  ShowHighlightBar(*s.app);
  return (from + static_cast<int>(s.random.Below(2))) % 3 + 1;
}

void CheckOnFirstEntry(Session& s, int order) {
  const BrowserState& b = s.app->browser;
  if (b.order != order || b.refill ||
      b.recordNumbers[0] != s.EndEntry(order, PositionMode::FIRST)) {
    throw BenchFailure("the OrderBy switch did not fill the page from the new order's start");
  }
}

Row MeasureOrderBy(Session& s, int reps) {
  Row row{"OrderBy switch (ChangeOrder + RefillPage)", {}, 0};
  for (int rep = 0; rep < reps; ++rep) {
    const int to = PrepareOrderSwitch(s);
    const Clock::time_point start = Clock::now();
    ChangeOrder(*s.app, to);
    RefillPage(*s.app);
    row.us.push_back(MicrosecondsSince(start));
    CheckOnFirstEntry(s, to);
  }
  return row;
}

// The keys "o" and the item's first letter through the main loop, until the
// pass that has painted the new page and waits for the next key.
Row MeasureOrderByKeys(Session& s, int reps) {
  Row row{"OrderBy switch, keys o+letter through the main loop", {}, 0};
  const char letters[] = {'n', 't', 'c'};  // items for index 1, 2, 3
  App& app = *s.app;
  for (int rep = 0; rep < reps; ++rep) {
    const int to = PrepareOrderSwitch(s);
    MainLoopPass(app);  // settles the status row and the bar before the clock starts
    s.backend.Type(std::string(1, 'o') + letters[to - 1]);
    const Clock::time_point start = Clock::now();
    int passes = 0;
    do {
      MainLoopPass(app);
      if (++passes > 10) throw BenchFailure("the OrderBy keys do not reach the page");
    } while (s.backend.ScriptLeft() || app.browser.refill || app.browser.redraw ||
             !app.browser.barShown || app.browser.order != to);
    row.us.push_back(MicrosecondsSince(start));
    CheckOnFirstEntry(s, to);
  }
  return row;
}

// ------------------------------------------------------------------- driver

int Main(int argc, char** argv) {
  uint32_t records = 0;
  bool keep = false;
  if (!ReadDemoArguments(argc, argv, "browser_bench", records, keep)) return 2;
  const std::filesystem::path home = std::filesystem::current_path();
  return RunDemoBench("browser_bench", [&] {
    std::vector<Row> rows;
    constexpr uint32_t kSmall = 1000;
    constexpr int kStartUpRuns = 100;
    constexpr int kColdStartUpRuns = 20;
    constexpr int kReps = 5000;
    constexpr int kOrderByReps = 2000;
    if (records != kSmall) {
      BenchFolder small{"browser_bench", "", keep};
      PrepareDemoFolder(small, kSmall);
      TimeStartUp();  // records the clean close the generated catalogue lacks
      rows.push_back(MeasureStartUp(kSmall, kStartUpRuns, false));
      ChangeFolder(home.string());
    }
    BenchFolder large{"browser_bench", "", keep};
    PrepareDemoFolder(large, records);
    Row first{"first start (no close record: rebuilds), " + std::to_string(records) + " records",
              {TimeStartUp()}, 0};
    rows.push_back(first);
    rows.push_back(MeasureStartUp(records, kStartUpRuns, false));
    std::vector<Row> actions;
    {
      Session session(records);
      for (int order : {kTitleOrder, kNumberOrder, kCabinetOrder}) {
        actions.push_back(MeasureRefill(session, order, kReps));
      }
      actions.push_back(MeasureScroll(session, true, kReps));
      actions.push_back(MeasureScroll(session, false, kReps));
      actions.push_back(MeasureRedraw(session, kReps));
      actions.push_back(MeasureOrderBy(session, kOrderByReps));
      actions.push_back(MeasureOrderByKeys(session, kOrderByReps));
    }
    // After the actions, as it leaves the catalogue's pages out of the file
    // cache.
    rows.push_back(MeasureStartUp(records, kColdStartUpRuns, true));
    rows.insert(rows.end(), actions.begin(), actions.end());
    ChangeFolder(home.string());
    PrintTable(records, rows);
    return 0;
  });
}

}  // namespace
}  // namespace taplog::bench

int main(int argc, char** argv) { return taplog::bench::Main(argc, argv); }
