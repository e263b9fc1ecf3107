// Table engine benchmark: the catalogue's everyday operations on generated
// catalogues of 10,000, 100,000 and 1,000,000 records, each beside a limit
// proxy doing the same work with plain in-memory structures and plain file
// calls. Prints one table: engine figure, proxy figure, engine/proxy ratio,
// the target ratio and whether it is met.
//
//   engine_bench                 all three sizes
//   engine_bench 10k 100000 1M   the sizes given (k and M suffixes allowed)
//   engine_bench --keep ...      leave the generated files in the temp folder
//
// Each size is built in a fresh folder under $TMPDIR (or /tmp), and every
// step runs in a process of its own (the program runs itself again), so the
// peak memory (ru_maxrss from wait4) of each step is honest: the loader and
// the everyday operations never see the re-index's key arrays or the proxy's
// in-memory copies.
//
// What is measured through the engine (fdatasync off unless a row says so):
//   load       a new catalogue, records appended one at a time, each with
//              WriteRecord (append) + AddKey on index 1, 2, 3; whole load
//              (closing included) and per record
//   re-index   open the table, ReadRecord every record, cut the three keys,
//              then per index SortIndexEntries + BuildIndex into a new index
//              file and CloseIndex
//   refill     a browser page refill: PositionIndex SEEK_ENTRY at the key and
//              record number of a random record (the three indexes in turn),
//              then 20 x (ReadRecord + NEXT); mean over many positions
//   walk       title order from FIRST to the end: NEXT + ReadRecord and a
//              substring test on the record image; per record
//   add        1,000 adds with three keys: WriteRecord append + AddKey x3
//   erase      1,000 erases: WriteRecord of the '*'-flagged record +
//              DeleteKey x3
//   add, sync on  100 more adds with fdatasync on, once the files are on the
//              disk; the median add (the first sync of a file otherwise
//              writes out every page the load and the steps before left in
//              the system's cache, a cost of the set-up, not of one add)
//
// The proxy (engine_proxy.h), the limit a page-cache engine could reach,
// does the same work with sorted in-memory arrays and one pread or pwrite per
// record.
//
// Re-index, refill and walk are each run three times on both sides and the
// best run counts (the refill runs with fresh positions each time); load,
// add and erase change the catalogue and run once.
//
// Targets (engine/proxy): re-index <= 1.2, refill <= 1.5, walk <= 2,
// add with three keys <= 2.5; peak memory below 32 MB for everything but the
// re-index, which may use up to 256 MB.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "catalogue_generator.h"
#include "engine_proxy.h"
#include "engine_workload.h"
#include "step_runner.h"

namespace taplog::bench {
namespace {

constexpr int kSyncedAdds = 100;
const char* const kRebuiltNames[kIndexCount] = {"BENCH1.NEW", "BENCH2.NEW", "BENCH3.NEW"};

[[noreturn]] void Fail(const std::string& what, int status) {
  std::string text;
  ErrorText(status, text);
  std::fprintf(stderr, "engine_bench: %s: status %d (%s)\n", what.c_str(), status,
               text.c_str());
  std::exit(2);
}

void Check(int status, const std::string& what) {
  if (status != kStatusOk) Fail(what, status);
}

// ---------------------------------------------------------------- engine side

struct Catalogue {
  TableEngine engine;
  int table = 0;
  int index[kIndexCount] = {0, 0, 0};
};

void CreateIndexes(Catalogue& cat, const char* const names[kIndexCount]) {
  for (int i = 0; i < kIndexCount; ++i) {
    int status = 0, unique = 0, keyLength = kKeyLengths[i], keyType = 0;
    std::string expression = kKeyExpressions[i];
    OpenIndex(cat.engine, cat.index[i], status, names[i], 3, unique, expression, keyLength,
              keyType, kCreateIndex);
    Check(status, std::string("create ") + names[i]);
  }
}

void CreateCatalogue(Catalogue& cat) {
  CreateIndexes(cat, kIndexNames);
  int status = 0;
  OpenTable(cat.engine, cat.table, status, kTableName, 3, kCreateTable);
  Check(status, "create table");
  for (const FieldLayout& field : kFields) {
    int number = 0;
    DefineField(cat.engine, cat.table, status, number, field.name, "C", field.width, 0);
    Check(status, std::string("define ") + field.name);
  }
  EndDefinition(cat.engine, cat.table, status);
  Check(status, "end definition");
}

void OpenCatalogue(Catalogue& cat) {
  for (int i = 0; i < kIndexCount; ++i) {
    int status = 0, unique = 0, keyLength = 0, keyType = 0;
    std::string expression;
    OpenIndex(cat.engine, cat.index[i], status, kIndexNames[i], 3, unique, expression,
              keyLength, keyType, kOpenIndexExisting);
    Check(status, std::string("open ") + kIndexNames[i]);
  }
  int status = 0;
  OpenTable(cat.engine, cat.table, status, kTableName, 3, kOpenExisting);
  Check(status, "open table");
}

void CloseCatalogue(Catalogue& cat) {
  int status = 0;
  for (int& handle : cat.index) {
    CloseIndex(cat.engine, handle, status);
    Check(status, "close index");
  }
  CloseTable(cat.engine, cat.table, status, kCloseStopOnError);
  Check(status, "close table");
}

void AddPrepared(Catalogue& cat, const Prepared& p) {
  int status = 0;
  uint32_t number = 0;
  WriteRecord(cat.engine, cat.table, status, number, p.image);
  Check(status, "append record");
  for (int i = 0; i < kIndexCount; ++i) {
    AddKey(cat.engine, cat.index[i], status, p.keys[i], number);
    Check(status, "add key");
  }
}

void StepLoad(const CatalogueShape& shape) {
  Catalogue cat;
  SetSyncWrites(cat.engine, false);  // on by default in the engine
  CreateCatalogue(cat);
  constexpr uint32_t kBatch = 1000;
  std::vector<Prepared> batch(kBatch);
  double seconds = 0;
  for (uint32_t first = 0; first < shape.records; first += kBatch) {
    uint32_t count = std::min(kBatch, shape.records - first);
    for (uint32_t k = 0; k < count; ++k) Prepare(shape, first + k, batch[k]);
    auto start = Clock::now();
    for (uint32_t k = 0; k < count; ++k) AddPrepared(cat, batch[k]);
    seconds += Since(start);
  }
  auto start = Clock::now();
  CloseCatalogue(cat);
  seconds += Since(start);
  Emit("load_s", seconds);
  Emit("load_us", seconds * 1e6 / shape.records);
}

void StepReindex() {
  Catalogue cat;
  SetSyncWrites(cat.engine, false);
  auto start = Clock::now();
  int status = 0;
  OpenTable(cat.engine, cat.table, status, kTableName, 3, kOpenExisting);
  Check(status, "open table");
  uint32_t count = RecordCount(cat.engine, cat.table);
  CreateIndexes(cat, kRebuiltNames);
  std::string keys[kIndexCount];
  std::vector<uint32_t> numbers[kIndexCount];
  for (int i = 0; i < kIndexCount; ++i) {
    keys[i].reserve(static_cast<size_t>(count) * kKeyLengths[i]);
    numbers[i].reserve(count);
  }
  std::string buffer;
  for (uint32_t r = 1; r <= count; ++r) {
    ReadRecord(cat.engine, cat.table, status, r, buffer);
    Check(status, "read record");
    if (buffer[0] == '*') continue;
    for (int i = 0; i < kIndexCount; ++i) {
      size_t at = keys[i].size();
      keys[i].resize(at + kKeyLengths[i]);
      CutKey(i + 1, buffer.data(), keys[i].data() + at);
      numbers[i].push_back(r);
    }
  }
  double readSeconds = Since(start), sortSeconds = 0;
  for (int i = 0; i < kIndexCount; ++i) {
    auto sortStart = Clock::now();
    SortIndexEntries(keys[i], numbers[i], kKeyLengths[i]);
    sortSeconds += Since(sortStart);
    BuildIndex(cat.engine, cat.index[i], status, keys[i], numbers[i]);
    Check(status, "build index");
    CloseIndex(cat.engine, cat.index[i], status);
    Check(status, "close rebuilt index");
    std::string().swap(keys[i]);
    std::vector<uint32_t>().swap(numbers[i]);
  }
  CloseTable(cat.engine, cat.table, status, kCloseStopOnError);
  Check(status, "close table");
  double seconds = Since(start);
  Emit("reindex_s", seconds);
  Emit("reindex_read_s", readSeconds);
  Emit("reindex_sort_s", sortSeconds);
}

// Index pages the engine read from the files and found in its cache, per
// operation, for telling where the time goes.
void EmitPageCounts(const std::string& what, const EngineCounters& before,
                    const EngineCounters& after, size_t operations) {
  Emit((what + "_page_reads").c_str(),
       static_cast<double>(after.pageReads - before.pageReads) / operations);
  Emit((what + "_cache_hits").c_str(),
       static_cast<double>(after.cacheHits - before.cacheHits) / operations);
}

double EngineRefills(Catalogue& cat, const CatalogueShape& shape, int run) {
  std::vector<RefillPosition> positions = RefillPositions(shape, run);
  std::string buffer, key;
  EngineCounters before = GetEngineCounters(cat.engine);
  auto start = Clock::now();
  for (const RefillPosition& p : positions) {
    int status = 0;
    int handle = cat.index[p.index];
    key = p.key;
    uint32_t number = p.record;
    PositionIndex(cat.engine, handle, status, key, number, PositionMode::SEEK_ENTRY);
    Check(status, "refill seek");
    for (int row = 0; row < kPageRows && status == kStatusOk; ++row) {
      ReadRecord(cat.engine, cat.table, status, number, buffer);
      Check(status, "refill read");
      PositionIndex(cat.engine, handle, status, key, number, PositionMode::NEXT);
    }
  }
  double micros = Since(start) * 1e6 / positions.size();
  EmitPageCounts("refill", before, GetEngineCounters(cat.engine), positions.size());
  return micros;
}

double EngineWalk(Catalogue& cat) {
  std::string buffer, key;
  uint32_t number = 0, visited = 0, hits = 0;
  size_t textLength = std::strlen(kWalkText);
  int status = 0;
  EngineCounters before = GetEngineCounters(cat.engine);
  auto start = Clock::now();
  PositionIndex(cat.engine, cat.index[1], status, key, number, PositionMode::FIRST);
  while (status == kStatusOk) {
    ReadRecord(cat.engine, cat.table, status, number, buffer);
    Check(status, "walk read");
    ++visited;
    if (memmem(buffer.data(), buffer.size(), kWalkText, textLength) != nullptr) ++hits;
    PositionIndex(cat.engine, cat.index[1], status, key, number, PositionMode::NEXT);
  }
  double seconds = Since(start);
  EmitPageCounts("walk", before, GetEngineCounters(cat.engine), std::max<uint32_t>(visited, 1));
  Emit("walk_records", visited);
  Emit("walk_hits", hits);
  return seconds * 1e6 / std::max<uint32_t>(visited, 1);
}

// The time of each of count adds, in microseconds.
std::vector<double> EngineAdds(Catalogue& cat, const CatalogueShape& shape, uint32_t firstIndex,
                               int count) {
  Prepared p;
  std::vector<double> micros;
  for (int k = 0; k < count; ++k) {
    Prepare(shape, firstIndex + k, p);
    auto start = Clock::now();
    AddPrepared(cat, p);
    micros.push_back(Since(start) * 1e6);
  }
  return micros;
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / values.size();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  if (values.size() % 2 == 1) return values[middle];
  const double above = values[middle];
  return (above + *std::max_element(values.begin(), values.begin() + middle)) / 2;
}

// Forces what is written to the catalogue's files so far to the disk.
void SyncCatalogueFiles() {
  std::vector<const char*> names{kTableName};
  names.insert(names.end(), std::begin(kIndexNames), std::end(kIndexNames));
  for (const char* name : names) {
    const int fd = open(name, O_RDONLY);
    if (fd < 0 || fdatasync(fd) != 0) {
      std::perror((std::string("engine_bench: syncing ") + name).c_str());
      std::exit(2);
    }
    close(fd);
  }
}

double EngineErases(Catalogue& cat, const CatalogueShape& shape) {
  return TimeErases(shape, [&](const Prepared& p, uint32_t r) {
    int status = 0;
    uint32_t number = r;
    WriteRecord(cat.engine, cat.table, status, number, p.image);
    Check(status, "erase write");
    for (int i = 0; i < kIndexCount; ++i) {
      DeleteKey(cat.engine, cat.index[i], status, p.keys[i], r);
      Check(status, "delete key");
    }
  });
}

void StepOperations(const CatalogueShape& shape) {
  Catalogue cat;
  SetSyncWrites(cat.engine, false);
  OpenCatalogue(cat);
  Emit("refill_us", Best([&](int run) { return EngineRefills(cat, shape, run); }));
  Emit("walk_us", Best([&](int) { return EngineWalk(cat); }));
  int singles = SingleOpCount(shape.records);
  Emit("add_us", Mean(EngineAdds(cat, shape, shape.records, singles)));
  Emit("erase_us", EngineErases(cat, shape));
  SyncCatalogueFiles();
  SetSyncWrites(cat.engine, true);
  Emit("add_sync_us", Median(EngineAdds(cat, shape, shape.records + singles, kSyncedAdds)));
  SetSyncWrites(cat.engine, false);
  CloseCatalogue(cat);
}

// --------------------------------------------------------------------- driver

int RunChildStep(const std::string& step, uint32_t records) {
  CatalogueShape shape;
  shape.records = records;
  if (step == "load") StepLoad(shape);
  else if (step == "reindex") StepReindex();
  else if (step == "ops") StepOperations(shape);
  else if (step == "proxy") StepProxy(shape);
  else return 2;
  return 0;
}

struct SizeReport {
  uint32_t records;
  Results engine, proxy;
  double loadPeak, reindexPeak, opsPeak;
};

std::string Duration(double seconds) {
  char text[32];
  if (seconds >= 1) std::snprintf(text, sizeof text, "%.2f s", seconds);
  else if (seconds >= 1e-3) std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  else std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
  return text;
}

void Row(const std::string& size, const char* what, const std::string& engine,
         const std::string& proxy, double ratio, const char* target, bool met) {
  char ratioText[16] = "";
  if (ratio > 0) std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
  std::printf("%-9s %-34s %11s %11s %6s  %-9s %s\n", size.c_str(), what, engine.c_str(),
              proxy.c_str(), ratioText, target, *target ? (met ? "ok" : "MISSED") : "");
}

void TimedRow(const std::string& size, const char* what, double engine, double proxy,
              double limit, const char* target) {
  double ratio = proxy > 0 ? engine / proxy : 0;
  Row(size, what, Duration(engine), proxy > 0 ? Duration(proxy) : "", ratio, target,
      limit <= 0 || ratio <= limit);
}

void PagesRow(const char* what, double reads, double hits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f / %.2f", reads, hits);
  Row("", what, text, "", 0, "", true);
}

void MemoryRow(const char* what, double megabytes, double limit, const char* target) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", megabytes);
  Row("", what, text, "", 0, target, megabytes <= limit);
}

void PrintReport(const std::vector<SizeReport>& reports) {
  std::printf("\nTable engine vs. limit proxy (engine fdatasync OFF except the 'sync on' row; "
              "proxy: sorted in-memory arrays, one pread/pwrite per record, no fsync)\n");
  std::printf("%-9s %-34s %11s %11s %6s  %-9s %s\n", "records", "measure", "engine", "proxy",
              "ratio", "target", "");
  std::printf("%s\n", std::string(92, '-').c_str());
  for (const SizeReport& r : reports) {
    const Results& e = r.engine;
    const Results& p = r.proxy;
    std::string size = std::to_string(r.records);
    auto get = [](const Results& m, const char* key) {
      auto it = m.find(key);
      return it == m.end() ? 0.0 : it->second;
    };
    TimedRow(size, "load, append + 3 keys (whole)", get(e, "load_s"), 0, 0, "");
    TimedRow("", "load, per record", get(e, "load_us") * 1e-6, 0, 0, "");
    TimedRow("", "re-index, 3 indexes", get(e, "reindex_s"), get(p, "proxy_reindex_s"), 1.2,
             "<= 1.2x");
    TimedRow("", "  of which read + cut keys", get(e, "reindex_read_s"),
             get(p, "proxy_reindex_read_s"), 0, "");
    TimedRow("", "  of which sort (SortIndexEntries)", get(e, "reindex_sort_s"),
             get(p, "proxy_reindex_sort_s"), 0, "");
    TimedRow("", "page refill (seek + 20 rows)", get(e, "refill_us") * 1e-6,
             get(p, "proxy_refill_us") * 1e-6, 1.5, "<= 1.5x");
    PagesRow("  index pages read / cached", get(e, "refill_page_reads"),
             get(e, "refill_cache_hits"));
    TimedRow("", "walk title order, per record", get(e, "walk_us") * 1e-6,
             get(p, "proxy_walk_us") * 1e-6, 2.0, "<= 2x");
    PagesRow("  index pages read / cached", get(e, "walk_page_reads"), get(e, "walk_cache_hits"));
    TimedRow("", "add with three keys", get(e, "add_us") * 1e-6, get(p, "proxy_add_us") * 1e-6,
             2.5, "<= 2.5x");
    if (e.count("add_sync_us")) {
      TimedRow("", "add with 3 keys, sync on, median", get(e, "add_sync_us") * 1e-6, 0, 0, "");
    }
    TimedRow("", "erase (flag + 3 key deletes)", get(e, "erase_us") * 1e-6,
             get(p, "proxy_erase_us") * 1e-6, 0, "");
    MemoryRow("peak memory, load", r.loadPeak, 32, "< 32 MB");
    MemoryRow("peak memory, refill/walk/add/erase", r.opsPeak, 32, "< 32 MB");
    MemoryRow("peak memory, re-index", r.reindexPeak, 256, "<= 256 MB");
    if (get(e, "walk_records") != r.records || get(e, "walk_hits") != get(p, "proxy_walk_hits")) {
      std::printf("%-9s !! walk saw %.0f records, %.0f matches (proxy %.0f)\n", "",
                  get(e, "walk_records"), get(e, "walk_hits"), get(p, "proxy_walk_hits"));
    }
  }
}

uint32_t ParseSize(const char* text) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end != nullptr && (*end == 'k' || *end == 'K')) value *= 1e3;
  if (end != nullptr && *end == 'M') value *= 1e6;
  return value < 1 ? 0 : static_cast<uint32_t>(value);
}

int Main(int argc, char** argv) {
  if (std::vector<std::string> step = StepArguments(argc, argv); !step.empty()) {
    return step.size() == 2 ? RunChildStep(step[0], ParseSize(step[1].c_str())) : 2;
  }
  bool keep = false;
  std::vector<uint32_t> sizes;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--keep") == 0) {
      keep = true;
    } else if (uint32_t n = ParseSize(argv[a]); n >= 10) {
      sizes.push_back(n);
    } else {
      std::fprintf(stderr, "usage: engine_bench [--keep] [records ...] (at least 10 each)\n");
      return 2;
    }
  }
  if (sizes.empty()) sizes = {10000, 100000, 1000000};
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/taplog-bench-XXXXXX";
  std::vector<SizeReport> reports;
  for (uint32_t n : sizes) {
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
      std::perror("engine_bench: mkdtemp");
      return 2;
    }
    std::string folder = name.data();
    std::fprintf(stderr, "engine_bench: %u records in %s\n", n, folder.c_str());
    SizeReport report{n, {}, {}, 0, 0, 0};
    auto step = [&](const char* name) {
      return RunStep("engine_bench", folder, {name, std::to_string(n)});
    };
    StepRun load = step("load");
    StepRun reindex = step("reindex");
    for (int run = 1; run < kRepeats; ++run) {
      StepRun again = step("reindex");
      if (again.results["reindex_s"] < reindex.results["reindex_s"]) {
        again.peakMegabytes = std::max(again.peakMegabytes, reindex.peakMegabytes);
        reindex = again;
      } else {
        reindex.peakMegabytes = std::max(again.peakMegabytes, reindex.peakMegabytes);
      }
    }
    StepRun proxy = step("proxy");  // before the erases flag records
    StepRun ops = step("ops");
    report.engine = load.results;
    report.engine.insert(reindex.results.begin(), reindex.results.end());
    report.engine.insert(ops.results.begin(), ops.results.end());
    report.proxy = proxy.results;
    report.loadPeak = load.peakMegabytes;
    report.reindexPeak = reindex.peakMegabytes;
    report.opsPeak = ops.peakMegabytes;
    reports.push_back(report);
    if (keep) {
      std::fprintf(stderr, "engine_bench: kept %s\n", folder.c_str());
    } else {
      std::filesystem::remove_all(folder);
    }
  }
  PrintReport(reports);
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace taplog::bench

int main(int argc, char** argv) { return taplog::bench::Main(argc, argv); }
