/*
 * Times index building, page reads, a full scan, appends and erases done on in-memory arrays and
 * trees with plain file calls, and emits each figure by name. StepProxy takes one Proxy through a
 * fixed order: ProxyReindex fills the sorted arrays and leaves the index files open, the refills
 * and the walk read through those arrays, ProxyAdds fills the trees from them, and ProxyErases
 * needs those trees. Adds and erases do not touch the sorted arrays, so a search of the arrays
 * belongs before them.
 */
#include "engine_proxy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine_workload.h"
#include "step_runner.h"

namespace taplog::bench {

namespace {

const char* const kProxyTable = "PROXY.DBF";
const char* const kProxyIndexNames[kIndexCount] = {"PROXY1.NDX", "PROXY2.NDX", "PROXY3.NDX"};

// Ordered by key bytes, then by record number, so records with equal keys stay distinct in the set
// and lower_bound can land on one exact record.
template <int L>
struct Entry {
  char key[L];
  uint32_t record;
  bool operator<(const Entry& other) const {
    int c = std::memcmp(key, other.key, L);
    return c < 0 || (c == 0 && record < other.record);
  }
};

// The tree stays empty until ProxyAdds fills it from sorted. The page count includes the header
// page, so the last page's number is pages - 1.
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

// Record numbers start at 1: record 1 lies at byte 897, record 3 at 897 + 2 * kRecordLength. A
// short read counts as a failure too, so image is full whenever this returns.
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
  // An entry is 8 bytes of numbers plus the key, rounded up to a multiple of 4. For L = 50 that is
  // 60 bytes, and (512 - 4) / 60 gives 8 entries a page.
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
  // Each branch page is counted as leading to kPerPage + 1 pages below it. With 1,000 entries of L
  // = 50 there are 125 leaves, then 14, 2 and 1 branch pages: branches is 17 and pages 143.
  for (size_t level = leaves; level > 1; level = (level + kPerPage) / (kPerPage + 1)) {
    branches += (level + kPerPage) / (kPerPage + 1);
  }
  index.pages = 1 + std::max<size_t>(leaves, 1) + branches;
  Put32(out.data(), static_cast<uint32_t>(index.pages - 1));
  Put32(out.data() + 4, static_cast<uint32_t>(index.pages));
  auto flush = [&index, &out](bool force) {
    // Run after each leaf, this empties the buffer before it can outgrow the reserved megabyte.
    // Page offsets are therefore offsets into out, not into the file, and restart at 0 after a
    // write.
    if (out.size() >= (1 << 20) - kPageSize || (force && !out.empty())) {
      if (write(index.fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
        std::perror("engine_bench: proxy index write");
        std::exit(2);
      }
      out.clear();
    }
  };
  // The test first == 0 gives an empty index one leaf page with a count of 0, which matches the
  // max in the page count.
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
  // Swapping with an empty vector gives the old array's memory back, which clear() would not do,
  // and it happens before the clock starts.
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
  // Lands on the entry of p itself or, when that record is not in the array, on the next greater
  // one. Near the end of the array fewer than kPageRows rows are read.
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
  // Picks a page from 1 to pages - 1 (1 to 142 for 143 pages), so the header page is never hit and
  // the write stays inside the existing file.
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
    // Generated records count from 0 and table records from 1: with 10,000 records the first add
    // prepares index 10,000 and writes record 10,001.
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
  // The image arrives already flagged, with the keys cut from the unflagged record. Key and record
  // number together pick out the one tree entry to erase, even among equal keys.
  return TimeErases(shape, [&](const Prepared& p, uint32_t r) {
    WriteAt(proxy.ownTable, p.image.data(), kRecordLength,
            kHeaderLength + static_cast<off_t>(r - 1) * kRecordLength);
    ProxyKeys(proxy, p, r, false);
  });
}

// Copies the whole table into the proxy's own file, so its writes land in
// blocks that exist, as the engine's do.
void CopyTable(int from, int to) {
  struct stat info {};
  fstat(from, &info);
  off_t left = info.st_size;
  while (left > 0) {
    // Null offsets make the call use and advance each file's own position. Both still stand at 0,
    // because pread in the earlier steps does not move it. One call may copy less than asked,
    // hence the loop.
    ssize_t copied = copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(left), 0);
    if (copied <= 0) {
      std::perror("engine_bench: copying the table for the proxy");
      std::exit(2);
    }
    left -= copied;
  }
}

}  // namespace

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
      // Emitted again whenever a run beats the earlier ones. ParseResults keeps the last value of
      // a name, so for runs of 4.0, 3.5 and 3.8 s the parts of the 3.5 s run remain.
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

}  // namespace taplog::bench
