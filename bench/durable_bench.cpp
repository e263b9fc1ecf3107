// Durable writes benchmark: what a record stored with syncing on (the
// program's default) costs, beside SQLite's default durable insert, measured
// in the same run on the same disk.
//
//   durable_bench               10,000 records loaded first, 200 timed operations
//   durable_bench 100k 500      another catalogue size and operation count
//
// Both sides work in a fresh folder under $TMPDIR (or /tmp), on a catalogue
// of the same size generated first (catalogue_generator.h), unsynced:
//   TAPLOG   the catalogue layer as the program uses it (AddRecord,
//            RewriteRecord, EraseRecord on the four files opened by the
//            start-up's own calls), the engine syncing: an add is the record
//            and end-of-file byte, then the count, each synced; a change or an
//            erase the journal entry, then the record, each synced; index pages
//            are not forced until the close. The first change of a run also
//            arms the run marker (one sync), outside the timed operations.
//   SQLite   one table of the 27 fields as TEXT and the three indexes of the
//            catalogue ((TAPENO, START, TITLE), (TITLE, TAPENO), (CABINET,
//            SHELF, TAPENO)); journal_mode DELETE, synchronous FULL (the
//            defaults); each INSERT its own transaction through a prepared
//            statement. Left out when the benchmark was built without
//            libsqlite3-dev.
// The two sides take turns in rounds of a tenth of the operations each, so
// that both meet the disk in the same mood; the figure is the median and the
// 90th percentile of the single operations, in microseconds. The syncs per
// operation are the engine's fdatasync count.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#if TAPLOG_BENCH_SQLITE
#include <sqlite3.h>
#endif

#include "catalogue/catalogue_files.h"
#include "catalogue/record_storage.h"
#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "catalogue_generator.h"

namespace taplog::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr uint64_t kSeed = 20240801;

struct BenchFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1,
                         static_cast<size_t>(fraction * double(values.size() - 1) + 0.5))];
}

// ------------------------------------------------------------------ TAPLOG

struct Taplog {
  CatalogueUser user;  // answers the first-run question yes
  TableEngine engine;
  CatalogueFiles files;
  uint32_t records = 0;
  uint64_t adds = 0, changes = 0, erases = 0;  // engine syncs of each kind
  std::vector<double> addUs, changeUs, eraseUs;
};

void OpenTaplog(Taplog& t, uint32_t preload) {
  NameCatalogueFiles(t.files, "TAPLOG");
  if (!CheckDatabaseFiles(t.user, t.engine, t.files))
    throw std::runtime_error("the catalogue was not created");
  OpenDatabaseFiles(t.user, t.engine, t.files);
  SetSyncWrites(t.engine, false);  // the load is not what is measured
  const CatalogueShape shape{preload, kSeed};
  TapeRecord record;
  for (uint32_t i = 0; i < preload; ++i) {
    GenerateRecord(shape, i, record);
    AddRecord(t.engine, t.files, record);
  }
  t.records = preload;
  SetSyncWrites(t.engine, true);
}

uint64_t Syncs(const Taplog& t) { return GetEngineCounters(t.engine).syncs; }

TapeRecord ReadStored(Taplog& t, uint32_t number) {
  std::string image;
  int status = 0;
  ReadRecord(t.engine, t.files.tableHandle, status, number, image);
  if (status != kStatusOk) throw BenchFailure("read record " + std::to_string(number));
  TapeRecord record;
  record.SetImage(image);
  return record;
}

// count adds, then as many changes of a title (two keys move) and erases.
void TaplogRound(Taplog& t, uint32_t& next, int count, Random& random) {
  const CatalogueShape shape{t.records, kSeed};
  TapeRecord record, previous;
  for (int i = 0; i < count; ++i) {
    GenerateRecord(shape, next++, record);
    const uint64_t before = Syncs(t);
    const Clock::time_point start = Clock::now();
    AddRecord(t.engine, t.files, record);
    t.addUs.push_back(MicrosecondsSince(start));
    t.adds += Syncs(t) - before;
  }
  for (int i = 0; i < count; ++i) {
    const uint32_t number = random.Below(t.records) + 1;
    previous = ReadStored(t, number);
    if (previous.Deleted()) continue;  // an erased record has no keys to move
    record = previous;
    record.Set(FieldId::TITLE, "CHANGED " + std::to_string(next + i));
    const uint64_t before = Syncs(t);
    const Clock::time_point start = Clock::now();
    RewriteRecord(t.engine, t.files, record, previous, number);
    t.changeUs.push_back(MicrosecondsSince(start));
    t.changes += Syncs(t) - before;
  }
  for (int i = 0; i < count; ++i) {
    uint32_t number = random.Below(t.records) + 1;
    record = ReadStored(t, number);
    if (record.Deleted()) continue;
    const uint64_t before = Syncs(t);
    const Clock::time_point start = Clock::now();
    EraseRecord(t.engine, t.files, record, number);
    t.eraseUs.push_back(MicrosecondsSince(start));
    t.erases += Syncs(t) - before;
  }
}

// ------------------------------------------------------------------ SQLite

#if TAPLOG_BENCH_SQLITE
struct Sqlite {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  std::vector<double> insertUs;
  ~Sqlite() {
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }
};

void Exec(Sqlite& s, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(s.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "?";
    sqlite3_free(error);
    throw BenchFailure("sqlite: " + sql.substr(0, 40) + ": " + message);
  }
}

void InsertRow(Sqlite& s, const TapeRecord& record) {
  sqlite3_reset(s.insert);
  for (int f = 0; f < kFieldCount; ++f) {
    const std::string value = record.Get(FieldAt(f));
    sqlite3_bind_text(s.insert, f + 1, value.data(), int(value.size()), SQLITE_TRANSIENT);
  }
  if (sqlite3_step(s.insert) != SQLITE_DONE)
    throw BenchFailure(std::string("sqlite insert: ") + sqlite3_errmsg(s.db));
}

void OpenSqlite(Sqlite& s, uint32_t preload) {
  if (sqlite3_open("catalogue.sqlite", &s.db) != SQLITE_OK) throw BenchFailure("sqlite open");
  Exec(s, "PRAGMA journal_mode=DELETE");
  Exec(s, "PRAGMA synchronous=FULL");
  std::string columns, marks;
  for (int f = 0; f < kFieldCount; ++f) {
    columns += std::string(f ? ", " : "") + kFields[f].name + " TEXT";
    marks += f ? ", ?" : "?";
  }
  Exec(s, "CREATE TABLE tapes (" + columns + ")");
  Exec(s, "CREATE INDEX number_order ON tapes (TAPENO, START, TITLE)");
  Exec(s, "CREATE INDEX title_order ON tapes (TITLE, TAPENO)");
  Exec(s, "CREATE INDEX place_order ON tapes (CABINET, SHELF, TAPENO)");
  const std::string sql = "INSERT INTO tapes VALUES (" + marks + ")";
  if (sqlite3_prepare_v2(s.db, sql.c_str(), -1, &s.insert, nullptr) != SQLITE_OK)
    throw BenchFailure("sqlite prepare");
  Exec(s, "BEGIN");
  const CatalogueShape shape{preload, kSeed};
  TapeRecord record;
  for (uint32_t i = 0; i < preload; ++i) {
    GenerateRecord(shape, i, record);
    NormaliseRecord(record);
    InsertRow(s, record);
  }
  Exec(s, "COMMIT");
}

void SqliteRound(Sqlite& s, uint32_t preload, uint32_t& next, int count) {
  const CatalogueShape shape{preload, kSeed};
  TapeRecord record;
  for (int i = 0; i < count; ++i) {
    GenerateRecord(shape, next++, record);
    NormaliseRecord(record);
    const Clock::time_point start = Clock::now();
    InsertRow(s, record);  // autocommit: one durable transaction
    s.insertUs.push_back(MicrosecondsSince(start));
  }
}
#endif

// ------------------------------------------------------------------ driver

uint32_t ParseCount(const char* text) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text) return 0;
  if (*end == 'k' || *end == 'K') value *= 1e3, ++end;
  if (*end == 'm' || *end == 'M') value *= 1e6, ++end;
  if (*end != '\0' || value < 1 || value > 4e9) return 0;
  return static_cast<uint32_t>(value);
}

void PrintRow(const char* what, const std::vector<double>& us, double syncs) {
  std::printf("%-58s %9.0f %9.0f %6zu", what, Percentile(us, 0.5), Percentile(us, 0.9),
              us.size());
  if (syncs >= 0) std::printf(" %6.2f", syncs);
  std::printf("\n");
}

int Main(int argc, char** argv) {
  uint32_t preload = 10000, operations = 200;
  if (argc > 1) preload = ParseCount(argv[1]);
  if (argc > 2) operations = ParseCount(argv[2]);
  if (argc > 3 || preload == 0 || operations < 10) {
    std::fprintf(stderr, "usage: durable_bench [records] [operations] (at least 10)\n");
    return 2;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                        "/taplog-durable-bench-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr || chdir(name.data()) != 0) {
    std::fprintf(stderr, "durable_bench: cannot make a folder from %s\n", pattern.c_str());
    return 1;
  }
  const std::string folder = name.data();
  int result = 0;
  try {
    Taplog t;
    OpenTaplog(t, preload);
    MarkCatalogueChanging(t.files);  // the run's one arming, untimed
#if TAPLOG_BENCH_SQLITE
    Sqlite s;
    OpenSqlite(s, preload);
    uint32_t sqliteNext = preload;
#endif
    uint32_t next = preload;
    Random random(kSeed);
    const int perRound = std::max<int>(1, int(operations / 10));
    for (uint32_t done = 0; done < operations; done += uint32_t(perRound)) {
      TaplogRound(t, next, perRound, random);
#if TAPLOG_BENCH_SQLITE
      SqliteRound(s, preload, sqliteNext, perRound);
#endif
    }
    CloseDatabaseFiles(t.engine, t.files);
    std::printf("\nDurable writes on a catalogue of %u records, in %s (us per operation)\n",
                preload, folder.c_str());
    std::printf("%-58s %9s %9s %6s %6s\n", "operation", "median", "p90", "ops", "syncs");
    PrintRow("TAPLOG add, three keys (AddRecord, syncing on)", t.addUs,
             double(t.adds) / double(t.addUs.size()));
    PrintRow("TAPLOG change of the title, two keys move (RewriteRecord)", t.changeUs,
             double(t.changes) / double(t.changeUs.size()));
    PrintRow("TAPLOG erase, three keys go (EraseRecord)", t.eraseUs,
             double(t.erases) / double(t.eraseUs.size()));
#if TAPLOG_BENCH_SQLITE
    PrintRow("SQLite INSERT, three indexes (journal DELETE, sync FULL)", s.insertUs, -1);
    const double ratio = Percentile(t.addUs, 0.5) / Percentile(s.insertUs, 0.5);
    std::printf("TAPLOG add / SQLite insert (medians): %.2f (target <= 1: %s)\n", ratio,
                ratio <= 1.0 ? "met" : "MISSED");
#else
    std::printf("SQLite INSERT: not measured (built without libsqlite3-dev)\n");
#endif
  } catch (const std::exception& e) {
    std::fprintf(stderr, "durable_bench: %s\n", e.what());
    result = 1;
  } catch (const CatalogueFailure& failure) {
    for (const std::string& line : failure.lines) std::fprintf(stderr, "durable_bench: %s\n", line.c_str());
    result = 1;
  }
  if (chdir("/") == 0) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  return result;
}

}  // namespace
}  // namespace taplog::bench

int main(int argc, char** argv) { return taplog::bench::Main(argc, argv); }
