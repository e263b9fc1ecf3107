// Walk benchmark: the commands that walk a whole order of a large catalogue
// (the statistics count, a search that finds nothing), in microseconds per
// record, beside the engine benchmark's title walk on the same catalogue.
//
//   walk_bench                 a catalogue of 1,000,000 records
//   walk_bench 250000          another size (k and M suffixes allowed)
//   walk_bench --keep 1M       leave the generated folder in $TMPDIR
//
// The catalogue is the demonstration catalogue at benchmark size
// (demo_catalogue.h); the OS file cache is warm. The program's first start
// on it rebuilds the indexes (a generated catalogue has no record of a clean
// close), before anything is timed. Each figure is the best of three runs:
//   title walk   the engine benchmark's walk: title order from FIRST to the
//                end, NEXT + ReadRecord and a substring test (memmem) on the
//                record image; through the program's open catalogue
//   statistics   ShowStatistics on the in-memory console, "c" (category)
//                chosen and the result table closed with Esc: the choice,
//                the walk with its working window and progress row, the
//                table; per record of the catalogue
//   search       Search from the first row of the title order with a text
//                no record holds, Enter and the key that takes the "End of
//                File!" message: every entry after the first is read and
//                tested; per record tested. Once with a plain text, once
//                with ? in it
// Target: each command at most 1.3 times the title walk.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/engine/table_engine.h"
#include "console/screen/console.h"
#include "console/screen/memory_backend.h"
#include "demo_catalogue.h"
#include "reports/statistics.h"
#include "shell/app.h"
#include "shell/search.h"

namespace taplog::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRepeats = 3;
constexpr double kTargetRatio = 1.3;
const char* const kWalkText = "MURDER";  // as the engine benchmark's walk
const char* const kMissingText = "NO SUCH TEXT ANYWHERE";
const char* const kMissingWildText = "NO?SUCH?TEXT?ANYWHERE";

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

template <typename Measure>
double Best(Measure measure) {
  double best = measure();
  for (int run = 1; run < kRepeats; ++run) best = std::min(best, measure());
  return best;
}

// The program after its start-up on the in-memory console.
struct Session : DemoSession {
  int TitleIndex() { return app->files.indexHandles[1]; }
  uint32_t LastTitleRecord() {
    std::string key;
    uint32_t number = 0;
    int status = 0;
    PositionIndex(app->engine, TitleIndex(), status, key, number, PositionMode::LAST);
    Check(status, "last title");
    return number;
  }
};

// Per record; visited gives the number of records walked.
double TitleWalk(Session& s, uint32_t& visited) {
  std::string buffer, key;
  uint32_t number = 0, hits = 0;
  visited = 0;
  const size_t textLength = std::strlen(kWalkText);
  int status = 0;
  const Clock::time_point start = Clock::now();
  PositionIndex(s.app->engine, s.TitleIndex(), status, key, number, PositionMode::FIRST);
  while (status == kStatusOk) {
    ReadRecord(s.app->engine, s.app->files.tableHandle, status, number, buffer);
    Check(status, "walk read");
    ++visited;
    if (memmem(buffer.data(), buffer.size(), kWalkText, textLength) != nullptr) ++hits;
    PositionIndex(s.app->engine, s.TitleIndex(), status, key, number, PositionMode::NEXT);
  }
  const double seconds = SecondsSince(start);
  if (hits == 0) throw BenchFailure("the title walk found no " + std::string(kWalkText));
  return seconds * 1e6 / std::max<uint32_t>(visited, 1);
}

double StatisticsWalk(Session& s, uint32_t records) {
  App& app = *s.app;
  app.browser.order = 2;
  app.currentRecord.Blank();
  s.backend.Type("c");
  s.backend.Press(27);
  const Clock::time_point start = Clock::now();
  ShowStatistics(app.con, app.engine, app.files, app.browser.order, app.currentRecord,
                 app.codes, app.colours);
  const double seconds = SecondsSince(start);
  if (s.backend.ScriptLeft()) throw BenchFailure("the statistics did not take their keys");
  std::string last;
  int status = 0;
  ReadRecord(app.engine, app.files.tableHandle, status, s.LastTitleRecord(), last);
  if (app.currentRecord.Image() != last) throw BenchFailure("the statistics walk stopped early");
  return seconds * 1e6 / records;
}

double SearchWalk(Session& s, const char* text, uint32_t records) {
  App& app = *s.app;
  FirstPage(app);
  RefillPage(app);
  app.searchText = text;
  s.backend.Press(13);  // Enter: search
  s.backend.Press(13);  // the key that takes the message
  const Clock::time_point start = Clock::now();
  Search(app);
  const double seconds = SecondsSince(start);
  if (app.browser.refill || s.backend.ScriptLeft()) {
    throw BenchFailure(std::string("the search for ") + text + " did not end as not found");
  }
  return seconds * 1e6 / std::max<uint32_t>(records - 1, 1);
}

struct Row {
  std::string what;
  double us = 0;
};

void PrintTable(uint32_t records, double walkUs, const std::vector<Row>& rows) {
  std::printf("\nWalks over a catalogue of %u records (us per record, best of %d)\n", records,
              kRepeats);
  std::printf("%-44s %10s %8s  %s\n", "walk", "us/record", "x walk", "target");
  std::printf("%-44s %10.3f %8s  %s\n", "title walk (engine benchmark's)", walkUs, "1.00", "");
  for (const Row& row : rows) {
    const double ratio = row.us / walkUs;
    std::printf("%-44s %10.3f %8.2f  <= %.1fx: %s\n", row.what.c_str(), row.us, ratio,
                kTargetRatio, ratio <= kTargetRatio ? "met" : "MISSED");
  }
  std::fflush(stdout);
}

int Main(int argc, char** argv) {
  uint32_t records = 0;
  bool keep = false;
  if (!ReadDemoArguments(argc, argv, "walk_bench", records, keep)) return 2;
  const std::filesystem::path home = std::filesystem::current_path();
  return RunDemoBench("walk_bench", [&] {
    double walkUs = 0;
    std::vector<Row> rows;
    BenchFolder folder{"walk_bench", "", keep};
    PrepareDemoFolder(folder, records);
    {
      Session session;
      uint32_t visited = 0;
      walkUs = Best([&] { return TitleWalk(session, visited); });
      if (visited != records) throw BenchFailure("the title walk missed records");
      rows.push_back({"statistics (category), whole command",
                      Best([&] { return StatisticsWalk(session, records); })});
      rows.push_back({"search finding nothing, plain text",
                      Best([&] { return SearchWalk(session, kMissingText, records); })});
      rows.push_back({"search finding nothing, text with ?",
                      Best([&] { return SearchWalk(session, kMissingWildText, records); })});
    }
    ChangeFolder(home.string());
    PrintTable(records, walkUs, rows);
    return 0;
  });
}

}  // namespace
}  // namespace taplog::bench

int main(int argc, char** argv) { return taplog::bench::Main(argc, argv); }
