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
//
// The proxy, the limit a page-cache engine could reach. It keeps every index
// as a sorted array of fixed-width entries (key bytes + record number) in
// memory, and reads and writes records through the file system, one pread
// or pwrite of 553 bytes per record, as an engine without a record cache
// must:
//   re-index   pread every record, cut the keys into three arrays of
//              fixed-width entries, std::sort each, write each index file
//              with write() in 1 MB pieces: a header page, dense leaf pages
//              holding the sorted entries, then as many (zero-filled) branch
//              pages as a bulk-built index has, so the file is as big as the
//              engine's
//   refill     std::lower_bound on (key, record number), then 20 x (pread of
//              the record + step to the next entry)
//   walk       the title array in order, pread of each record, same test
//   add        a balanced tree per index (std::set of entries, filled from
//              the sorted arrays before the clock starts): pwrite of the
//              record at the end of the table, pwrite of the header count,
//              and per index one tree insert plus a pwrite of one 512-byte
//              page, since the engine too must get every change to the files
//              before it returns
//   erase      pwrite of the flagged record, per index a tree erase plus a
//              pwrite of one page
// Proxy writes go to files of its own beside the engine's (the table copied
// before the clock starts).
//
// Re-index, refill and walk are each run three times on both sides and the
// best run counts (the refill runs with fresh positions each time); load,
// add and erase change the catalogue and run once.
//
// Targets (engine/proxy): re-index <= 1.2, refill <= 1.5, walk <= 2,
// add with three keys <= 2.5; peak memory below 32 MB for everything but the
// re-index, which may use up to 256 MB.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "catalogue_generator.h"

namespace taplog::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr int kHeaderLength = 897;
constexpr int kPageSize = 512;
constexpr int kPageRows = 20;
constexpr int kSingleOps = 1000;
constexpr int kSyncedAdds = 100;
constexpr uint64_t kRefillSeed = 11;
// The re-index, refill and walk figures are the best of this many runs on
// both sides (the machine is shared; the best run is the least disturbed).
// Each refill run uses positions of its own, so no run finds the pages of
// the one before in the engine's cache.
constexpr int kRepeats = 3;
constexpr uint64_t kEraseSeed = 13;
const char* const kWalkText = "MURDER";
const char* const kTableName = "BENCH.DBF";
const char* const kIndexNames[kIndexCount] = {"BENCH1.NDX", "BENCH2.NDX", "BENCH3.NDX"};
const char* const kRebuiltNames[kIndexCount] = {"BENCH1.NEW", "BENCH2.NEW", "BENCH3.NEW"};
const char* const kProxyTable = "PROXY.DBF";
const char* const kProxyIndexNames[kIndexCount] = {"PROXY1.NDX", "PROXY2.NDX", "PROXY3.NDX"};

// A step's results, written by the child as "name value" lines.
using Results = std::map<std::string, double>;

void Emit(const char* name, double value) { std::printf("%s %.9g\n", name, value); }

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

// Number of refill positions: enough for a steady mean, few enough for 1M.
int RefillCount(uint32_t records) { return records >= 1000000 ? 3000 : 2000; }
int SingleOpCount(uint32_t records) {
  return static_cast<int>(std::min<uint32_t>(kSingleOps, records / 2));
}

// The record numbers the erase step flags, distinct, the same for both sides.
std::vector<uint32_t> EraseTargets(uint32_t records) {
  Random random(kEraseSeed);
  std::set<uint32_t> chosen;
  std::vector<uint32_t> order;
  while (static_cast<int>(order.size()) < SingleOpCount(records)) {
    uint32_t r = 1 + random.Below(records);
    if (chosen.insert(r).second) order.push_back(r);
  }
  return order;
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

// A generated record with its three keys cut, ready for the engine calls.
struct Prepared {
  TapeRecord record;
  std::string image;
  std::string keys[kIndexCount];
};

void Prepare(const CatalogueShape& shape, uint32_t index, Prepared& out) {
  GenerateRecord(shape, index, out.record);
  out.image = out.record.Image();
  for (int i = 0; i < kIndexCount; ++i) {
    out.keys[i].resize(kKeyLengths[i]);
    CutKey(i + 1, out.record.bytes, out.keys[i].data());
  }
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

// Same positions on both sides: the three indexes in turn, a random record.
struct RefillPosition {
  int index;
  uint32_t record;
  std::string key;
};

std::vector<RefillPosition> RefillPositions(const CatalogueShape& shape, int run) {
  Random random(kRefillSeed + run);
  std::vector<RefillPosition> positions(RefillCount(shape.records));
  TapeRecord record;
  for (size_t j = 0; j < positions.size(); ++j) {
    positions[j].index = static_cast<int>(j % kIndexCount);
    positions[j].record = 1 + random.Below(shape.records);
    GenerateRecord(shape, positions[j].record - 1, record);
    positions[j].key = KeyOf(positions[j].index + 1, record);
  }
  return positions;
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
    PositionIndex(cat.engine, handle, status, key, number, SEEK_ENTRY);
    Check(status, "refill seek");
    for (int row = 0; row < kPageRows && status == kStatusOk; ++row) {
      ReadRecord(cat.engine, cat.table, status, number, buffer);
      Check(status, "refill read");
      PositionIndex(cat.engine, handle, status, key, number, NEXT);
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
  PositionIndex(cat.engine, cat.index[1], status, key, number, FIRST);
  while (status == kStatusOk) {
    ReadRecord(cat.engine, cat.table, status, number, buffer);
    Check(status, "walk read");
    ++visited;
    if (memmem(buffer.data(), buffer.size(), kWalkText, textLength) != nullptr) ++hits;
    PositionIndex(cat.engine, cat.index[1], status, key, number, NEXT);
  }
  double seconds = Since(start);
  EmitPageCounts("walk", before, GetEngineCounters(cat.engine), std::max<uint32_t>(visited, 1));
  Emit("walk_records", visited);
  Emit("walk_hits", hits);
  return seconds * 1e6 / std::max<uint32_t>(visited, 1);
}

// The best of kRepeats runs of measure(run).
template <typename Measure>
double Best(Measure measure) {
  double best = measure(0);
  for (int run = 1; run < kRepeats; ++run) best = std::min(best, measure(run));
  return best;
}

double EngineAdds(Catalogue& cat, const CatalogueShape& shape, uint32_t firstIndex, int count) {
  Prepared p;
  double seconds = 0;
  for (int k = 0; k < count; ++k) {
    Prepare(shape, firstIndex + k, p);
    auto start = Clock::now();
    AddPrepared(cat, p);
    seconds += Since(start);
  }
  return seconds * 1e6 / count;
}

double EngineErases(Catalogue& cat, const CatalogueShape& shape) {
  std::vector<uint32_t> targets = EraseTargets(shape.records);
  Prepared p;
  double seconds = 0;
  for (uint32_t r : targets) {
    Prepare(shape, r - 1, p);
    p.image[0] = '*';
    auto start = Clock::now();
    int status = 0;
    uint32_t number = r;
    WriteRecord(cat.engine, cat.table, status, number, p.image);
    Check(status, "erase write");
    for (int i = 0; i < kIndexCount; ++i) {
      DeleteKey(cat.engine, cat.index[i], status, p.keys[i], r);
      Check(status, "delete key");
    }
    seconds += Since(start);
  }
  return seconds * 1e6 / targets.size();
}

void StepOperations(const CatalogueShape& shape) {
  Catalogue cat;
  SetSyncWrites(cat.engine, false);
  OpenCatalogue(cat);
  Emit("refill_us", Best([&](int run) { return EngineRefills(cat, shape, run); }));
  Emit("walk_us", Best([&](int) { return EngineWalk(cat); }));
  int singles = SingleOpCount(shape.records);
  Emit("add_us", EngineAdds(cat, shape, shape.records, singles));
  Emit("erase_us", EngineErases(cat, shape));
  SetSyncWrites(cat.engine, true);
  Emit("add_sync_us", EngineAdds(cat, shape, shape.records + singles, kSyncedAdds));
  SetSyncWrites(cat.engine, false);
  CloseCatalogue(cat);
}

// ----------------------------------------------------------------- proxy side

template <int L>
struct Entry {
  char key[L];
  uint32_t record;
  bool operator<(const Entry& other) const {
    int c = std::memcmp(key, other.key, L);
    return c < 0 || (c == 0 && record < other.record);
  }
};

template <int L>
struct ProxyIndex {
  std::vector<Entry<L>> sorted;
  std::set<Entry<L>> tree;
  int fd = -1;
  uint64_t pages = 0;
};

struct Proxy {
  int table = -1;  // the engine's table, read only
  int ownTable = -1;  // a copy of the table, where the proxy's adds and erases go
  uint32_t records = 0;
  ProxyIndex<50> number;
  ProxyIndex<45> title;
  ProxyIndex<22> cabinet;
  double readSeconds = 0, sortSeconds = 0;  // of the last re-index
};

void ReadImage(int fd, uint32_t record, char* image) {
  off_t at = kHeaderLength + static_cast<off_t>(record - 1) * kRecordLength;
  if (pread(fd, image, kRecordLength, at) != kRecordLength) {
    std::perror("engine_bench: proxy pread");
    std::exit(2);
  }
}

void WriteAt(int fd, const void* bytes, size_t size, off_t at) {
  if (pwrite(fd, bytes, size, at) != static_cast<ssize_t>(size)) {
    std::perror("engine_bench: proxy pwrite");
    std::exit(2);
  }
}

void Put32(unsigned char* at, uint32_t value) {
  for (int b = 0; b < 4; ++b) at[b] = static_cast<unsigned char>(value >> (8 * b));
}

// Writes the sorted entries as a bulk-built index would lay them out: a
// header page, full leaf pages, then the branch pages above them.
template <int L>
void WriteProxyIndex(ProxyIndex<L>& index, const char* name) {
  constexpr int kEntrySize = (L + 8 + 3) / 4 * 4;
  constexpr int kPerPage = (kPageSize - 4) / kEntrySize;
  index.fd = open(name, O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (index.fd < 0) {
    std::perror("engine_bench: proxy index");
    std::exit(2);
  }
  std::vector<unsigned char> out;
  out.reserve(1 << 20);
  out.assign(kPageSize, 0);
  size_t leaves = (index.sorted.size() + kPerPage - 1) / kPerPage;
  size_t branches = 0;
  for (size_t level = leaves; level > 1; level = (level + kPerPage) / (kPerPage + 1)) {
    branches += (level + kPerPage) / (kPerPage + 1);
  }
  index.pages = 1 + std::max<size_t>(leaves, 1) + branches;
  Put32(out.data(), static_cast<uint32_t>(index.pages - 1));
  Put32(out.data() + 4, static_cast<uint32_t>(index.pages));
  auto flush = [&index, &out](bool force) {
    if (out.size() >= (1 << 20) - kPageSize || (force && !out.empty())) {
      if (write(index.fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
        std::perror("engine_bench: proxy index write");
        std::exit(2);
      }
      out.clear();
    }
  };
  for (size_t first = 0; first < index.sorted.size() || first == 0; first += kPerPage) {
    size_t n = std::min<size_t>(kPerPage, index.sorted.size() - first);
    size_t page = out.size();
    out.resize(page + kPageSize, 0);
    Put32(&out[page], static_cast<uint32_t>(n));
    for (size_t k = 0; k < n; ++k) {
      unsigned char* entry = &out[page + 4 + k * kEntrySize];
      Put32(entry + 4, index.sorted[first + k].record);
      std::memcpy(entry + 8, index.sorted[first + k].key, L);
    }
    flush(false);
    if (index.sorted.empty()) break;
  }
  out.resize(out.size() + branches * kPageSize, 0);
  flush(true);
}

template <int L>
void ProxyCut(ProxyIndex<L>& index, int indexNumber, const char* image, uint32_t record) {
  index.sorted.emplace_back();
  CutKey(indexNumber, image, index.sorted.back().key);
  index.sorted.back().record = record;
}

double ProxyReindex(Proxy& proxy) {
  for (int fd : {proxy.number.fd, proxy.title.fd, proxy.cabinet.fd}) {
    if (fd >= 0) close(fd);
  }
  std::vector<Entry<50>>().swap(proxy.number.sorted);
  std::vector<Entry<45>>().swap(proxy.title.sorted);
  std::vector<Entry<22>>().swap(proxy.cabinet.sorted);
  auto start = Clock::now();
  char image[kRecordLength];
  proxy.number.sorted.reserve(proxy.records);
  proxy.title.sorted.reserve(proxy.records);
  proxy.cabinet.sorted.reserve(proxy.records);
  for (uint32_t r = 1; r <= proxy.records; ++r) {
    ReadImage(proxy.table, r, image);
    if (image[0] == '*') continue;
    ProxyCut(proxy.number, 1, image, r);
    ProxyCut(proxy.title, 2, image, r);
    ProxyCut(proxy.cabinet, 3, image, r);
  }
  proxy.readSeconds = Since(start);
  auto sortStart = Clock::now();
  std::sort(proxy.number.sorted.begin(), proxy.number.sorted.end());
  std::sort(proxy.title.sorted.begin(), proxy.title.sorted.end());
  std::sort(proxy.cabinet.sorted.begin(), proxy.cabinet.sorted.end());
  proxy.sortSeconds = Since(sortStart);
  WriteProxyIndex(proxy.number, kProxyIndexNames[0]);
  WriteProxyIndex(proxy.title, kProxyIndexNames[1]);
  WriteProxyIndex(proxy.cabinet, kProxyIndexNames[2]);
  return Since(start);
}

template <int L>
void ProxyPage(Proxy& proxy, ProxyIndex<L>& index, const RefillPosition& p, char* image) {
  Entry<L> probe;
  std::memcpy(probe.key, p.key.data(), L);
  probe.record = p.record;
  auto it = std::lower_bound(index.sorted.begin(), index.sorted.end(), probe);
  for (int row = 0; row < kPageRows && it != index.sorted.end(); ++row, ++it) {
    ReadImage(proxy.table, it->record, image);
  }
}

double ProxyRefills(Proxy& proxy, const CatalogueShape& shape, int run) {
  std::vector<RefillPosition> positions = RefillPositions(shape, run);
  char image[kRecordLength];
  auto start = Clock::now();
  for (const RefillPosition& p : positions) {
    if (p.index == 0) ProxyPage(proxy, proxy.number, p, image);
    if (p.index == 1) ProxyPage(proxy, proxy.title, p, image);
    if (p.index == 2) ProxyPage(proxy, proxy.cabinet, p, image);
  }
  return Since(start) * 1e6 / positions.size();
}

double ProxyWalk(Proxy& proxy) {
  char image[kRecordLength];
  size_t textLength = std::strlen(kWalkText);
  uint32_t hits = 0;
  auto start = Clock::now();
  for (const Entry<45>& e : proxy.title.sorted) {
    ReadImage(proxy.table, e.record, image);
    if (memmem(image, kRecordLength, kWalkText, textLength) != nullptr) ++hits;
  }
  double seconds = Since(start);
  Emit("proxy_walk_hits", hits);
  return seconds * 1e6 / std::max<size_t>(proxy.title.sorted.size(), 1);
}

// One tree change plus the write of one page of that index's file.
template <int L>
void ProxyKeyChange(ProxyIndex<L>& index, const std::string& key, uint32_t record, bool add) {
  Entry<L> entry;
  std::memcpy(entry.key, key.data(), L);
  entry.record = record;
  if (add) {
    index.tree.insert(entry);
  } else {
    index.tree.erase(entry);
  }
  unsigned char page[kPageSize] = {};
  std::memcpy(page + 12, key.data(), L);
  uint64_t pageNumber = 1 + (Random(record).Next() % std::max<uint64_t>(index.pages - 1, 1));
  WriteAt(index.fd, page, kPageSize, static_cast<off_t>(pageNumber * kPageSize));
}

void ProxyKeys(Proxy& proxy, const Prepared& p, uint32_t record, bool add) {
  ProxyKeyChange(proxy.number, p.keys[0], record, add);
  ProxyKeyChange(proxy.title, p.keys[1], record, add);
  ProxyKeyChange(proxy.cabinet, p.keys[2], record, add);
}

double ProxyAdds(Proxy& proxy, const CatalogueShape& shape, int count) {
  proxy.number.tree.insert(proxy.number.sorted.begin(), proxy.number.sorted.end());
  proxy.title.tree.insert(proxy.title.sorted.begin(), proxy.title.sorted.end());
  proxy.cabinet.tree.insert(proxy.cabinet.sorted.begin(), proxy.cabinet.sorted.end());
  Prepared p;
  double seconds = 0;
  for (int k = 0; k < count; ++k) {
    Prepare(shape, shape.records + k, p);
    auto start = Clock::now();
    uint32_t record = ++proxy.records;
    WriteAt(proxy.ownTable, p.image.data(), kRecordLength,
            kHeaderLength + static_cast<off_t>(record - 1) * kRecordLength);
    unsigned char countBytes[4];
    Put32(countBytes, record);
    WriteAt(proxy.ownTable, countBytes, 4, 4);
    ProxyKeys(proxy, p, record, true);
    seconds += Since(start);
  }
  return seconds * 1e6 / count;
}

double ProxyErases(Proxy& proxy, const CatalogueShape& shape) {
  std::vector<uint32_t> targets = EraseTargets(shape.records);
  Prepared p;
  double seconds = 0;
  for (uint32_t r : targets) {
    Prepare(shape, r - 1, p);
    p.image[0] = '*';
    auto start = Clock::now();
    WriteAt(proxy.ownTable, p.image.data(), kRecordLength,
            kHeaderLength + static_cast<off_t>(r - 1) * kRecordLength);
    ProxyKeys(proxy, p, r, false);
    seconds += Since(start);
  }
  return seconds * 1e6 / targets.size();
}

// Copies the whole table into the proxy's own file, so its writes land in
// blocks that exist, as the engine's do.
void CopyTable(int from, int to) {
  struct stat info {};
  fstat(from, &info);
  off_t left = info.st_size;
  while (left > 0) {
    ssize_t copied = copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(left), 0);
    if (copied <= 0) {
      std::perror("engine_bench: copying the table for the proxy");
      std::exit(2);
    }
    left -= copied;
  }
}

void StepProxy(const CatalogueShape& shape) {
  Proxy proxy;
  proxy.table = open(kTableName, O_RDONLY);
  proxy.ownTable = open(kProxyTable, O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (proxy.table < 0 || proxy.ownTable < 0) {
    std::perror("engine_bench: proxy open");
    std::exit(2);
  }
  proxy.records = shape.records;
  double best = 0;
  for (int run = 0; run < kRepeats; ++run) {
    double seconds = ProxyReindex(proxy);
    if (run == 0 || seconds < best) {
      best = seconds;
      Emit("proxy_reindex_read_s", proxy.readSeconds);
      Emit("proxy_reindex_sort_s", proxy.sortSeconds);
    }
  }
  Emit("proxy_reindex_s", best);
  Emit("proxy_refill_us", Best([&](int run) { return ProxyRefills(proxy, shape, run); }));
  Emit("proxy_walk_us", Best([&](int) { return ProxyWalk(proxy); }));
  CopyTable(proxy.table, proxy.ownTable);
  Emit("proxy_add_us", ProxyAdds(proxy, shape, SingleOpCount(shape.records)));
  Emit("proxy_erase_us", ProxyErases(proxy, shape));
  close(proxy.table);
  close(proxy.ownTable);
  for (int fd : {proxy.number.fd, proxy.title.fd, proxy.cabinet.fd}) close(fd);
}

// --------------------------------------------------------------------- driver

struct StepRun {
  Results results;
  double peakMegabytes = 0;
};

// Runs this program again as one step in folder, reading its results.
StepRun RunStep(const std::string& step, const std::string& folder, uint32_t records) {
  std::string count = std::to_string(records);
  int out[2];
  if (pipe(out) != 0) {
    std::perror("engine_bench: pipe");
    std::exit(2);
  }
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (chdir(folder.c_str()) != 0) _exit(3);
    const char* args[] = {"engine_bench", "--step", step.c_str(), count.c_str(), nullptr};
    execv("/proc/self/exe", const_cast<char* const*>(args));
    _exit(3);
  }
  close(out[1]);
  std::string text;
  char chunk[4096];
  ssize_t got;
  while ((got = read(out[0], chunk, sizeof chunk)) > 0) text.append(chunk, got);
  close(out[0]);
  int waitStatus = 0;
  struct rusage usage {};
  wait4(pid, &waitStatus, 0, &usage);
  if (!WIFEXITED(waitStatus) || WEXITSTATUS(waitStatus) != 0) {
    std::fprintf(stderr, "engine_bench: step %s at %u records failed\n", step.c_str(),
                 records);
    std::exit(2);
  }
  StepRun run;
  run.peakMegabytes = usage.ru_maxrss / 1024.0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    size_t blank = line.find(' ');
    if (blank != std::string::npos) {
      run.results[line.substr(0, blank)] = std::atof(line.c_str() + blank + 1);
    }
    at = end + 1;
  }
  return run;
}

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
      TimedRow("", "add with three keys, sync on", get(e, "add_sync_us") * 1e-6, 0, 0, "");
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
  if (argc == 4 && std::strcmp(argv[1], "--step") == 0) {
    return RunChildStep(argv[2], ParseSize(argv[3]));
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
    StepRun load = RunStep("load", folder, n);
    StepRun reindex = RunStep("reindex", folder, n);
    for (int run = 1; run < kRepeats; ++run) {
      StepRun again = RunStep("reindex", folder, n);
      if (again.results["reindex_s"] < reindex.results["reindex_s"]) {
        again.peakMegabytes = std::max(again.peakMegabytes, reindex.peakMegabytes);
        reindex = again;
      } else {
        reindex.peakMegabytes = std::max(again.peakMegabytes, reindex.peakMegabytes);
      }
    }
    StepRun proxy = RunStep("proxy", folder, n);  // before the erases flag records
    StepRun ops = RunStep("ops", folder, n);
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
