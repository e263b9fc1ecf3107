// The sort for the bulk build: entries by key (unsigned bytes) then record
// number, in place.
//
// Keys are fixed-width byte strings side by side, so the sort is a
// most-significant-byte-first radix sort on the keys where they lie: the
// entries of a range are counted by their byte at the current depth, moved
// into their byte's part of the range by swapping (each entry goes straight
// to its part), and each part is sorted the same way on the next byte. A
// range whose entries all share the byte just goes one byte deeper; a range
// of equal keys is put in record-number order; small ranges are sorted by
// comparison. The record numbers move with their keys. No more room is
// needed than a few hundred entries' worth, and every key is moved a few
// times in all, however long the keys are.
#include <algorithm>
#include <cstring>

#include "catalogue/engine/table_engine.h"

namespace taplog {

namespace {

// Ranges at most this long are sorted by comparison.
constexpr size_t kSmallRange = 64;

struct SortJob {
  uint8_t* keys;
  uint32_t* records;
  size_t keyLength;
  // Room for sorting a small range.
  std::vector<uint32_t> order;
  std::vector<uint8_t> heldKeys;
  std::vector<uint32_t> heldRecords;
};

uint8_t* KeyOf(const SortJob& job, size_t i) { return job.keys + i * job.keyLength; }

void SwapEntries(const SortJob& job, size_t a, size_t b) {
  uint8_t* x = KeyOf(job, a);
  uint8_t* y = KeyOf(job, b);
  size_t i = 0;
  for (; i + 8 <= job.keyLength; i += 8) {
    uint64_t u, v;
    std::memcpy(&u, x + i, 8);
    std::memcpy(&v, y + i, 8);
    std::memcpy(x + i, &v, 8);
    std::memcpy(y + i, &u, 8);
  }
  for (; i < job.keyLength; ++i) std::swap(x[i], y[i]);
  std::swap(job.records[a], job.records[b]);
}

// Sorts the count entries from first, whose keys agree before depth, by
// comparing them; then moves them into their order through held room.
void SortSmallRange(SortJob& job, size_t first, size_t count, size_t depth) {
  job.order.resize(count);
  for (size_t i = 0; i < count; ++i) job.order[i] = uint32_t(first + i);
  const size_t rest = job.keyLength - depth;
  std::sort(job.order.begin(), job.order.end(), [&](uint32_t a, uint32_t b) {
    int c = std::memcmp(KeyOf(job, a) + depth, KeyOf(job, b) + depth, rest);
    return c < 0 || (c == 0 && job.records[a] < job.records[b]);
  });
  job.heldKeys.resize(count * job.keyLength);
  job.heldRecords.resize(count);
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(&job.heldKeys[i * job.keyLength], KeyOf(job, job.order[i]), job.keyLength);
    job.heldRecords[i] = job.records[job.order[i]];
  }
  std::memcpy(KeyOf(job, first), job.heldKeys.data(), count * job.keyLength);
  std::memcpy(job.records + first, job.heldRecords.data(), count * sizeof(uint32_t));
}

// Sorts the entries [first, end), whose keys agree before depth.
void SortRange(SortJob& job, size_t first, size_t end, size_t depth) {
  for (;;) {
    const size_t count = end - first;
    if (count < 2) return;
    if (depth == job.keyLength) {  // equal keys
      std::sort(job.records + first, job.records + end);
      return;
    }
    if (count <= kSmallRange) {
      SortSmallRange(job, first, count, depth);
      return;
    }
    uint32_t counts[256] = {};
    const uint8_t* byte = KeyOf(job, first) + depth;
    for (size_t i = 0; i < count; ++i) ++counts[byte[i * job.keyLength]];
    if (counts[byte[0]] == count) {  // one byte for all: it orders nothing
      ++depth;
      continue;
    }
    // Part v of the range is [start[v], start[v + 1]); next[v] is where its
    // next entry goes.
    uint32_t start[257], next[256];  // entry numbers fit 32 bits (checked at the top)
    start[0] = uint32_t(first);
    for (int v = 0; v < 256; ++v) {
      start[v + 1] = start[v] + counts[v];
      next[v] = start[v];
    }
    for (int v = 0; v < 256; ++v) {
      while (next[v] < start[v + 1]) {
        uint8_t b = KeyOf(job, next[v])[depth];
        if (b == v)
          ++next[v];
        else
          SwapEntries(job, next[v], next[b]++);
      }
    }
    for (int v = 0; v < 256; ++v)
      if (start[v + 1] - start[v] > 1) SortRange(job, start[v], start[v + 1], depth + 1);
    return;
  }
}

// How many bytes every key has in common at the front.
size_t CommonPrefix(const uint8_t* keys, size_t count, size_t keyLength) {
  size_t common = keyLength;
  for (size_t i = 1; i < count && common > 0; ++i) {
    const uint8_t* a = keys;
    const uint8_t* b = keys + i * keyLength;
    size_t m = 0;
    while (m < common && a[m] == b[m]) ++m;
    common = m;
  }
  return common;
}

}  // namespace

void SortIndexEntries(std::string& keys, std::vector<uint32_t>& recordNumbers, int keyLength) {
  const size_t n = recordNumbers.size();
  if (keyLength <= 0 || keys.size() != n * size_t(keyLength) || n < 2 || n > UINT32_MAX) return;
  SortJob job{reinterpret_cast<uint8_t*>(&keys[0]), recordNumbers.data(), size_t(keyLength),
              {}, {}, {}};
  SortRange(job, 0, n, CommonPrefix(job.keys, n, job.keyLength));
}

}  // namespace taplog
