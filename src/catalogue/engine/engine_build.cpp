// Bulk build of an index from sorted entries (the sort is in engine_sort.cpp).
//
// The build lays the tree out level by level, as dBASE's own INDEX ON does:
// the leaves in key order from page 1, then each branch level from the pages
// below it, the root last, then the header. Entries are shared evenly over
// the pages of a level, so every page is nearly full and every branch has at
// least two children. Pages are written in increasing order and each branch
// only after its children, so the file is a sound tree at every instant.
#include <algorithm>
#include <cstring>

#include "catalogue/engine/engine_btree.h"
#include "catalogue/engine/engine_file.h"
#include "catalogue/engine/engine_state.h"
#include "catalogue/engine/table_engine.h"

namespace taplog {

namespace {

constexpr uint32_t kBuildChunkPages = 256;  // pages written per call

// Collects consecutive pages and writes them in large pieces.
struct PageWriter {
  int fd;
  uint32_t firstPage;  // page number of chunk[0]
  std::vector<uint8_t> chunk;
  uint32_t pagesInChunk = 0;
  int status = kStatusOk;

  uint8_t* Next() {
    if (pagesInChunk == kBuildChunkPages) Flush();
    return &chunk[size_t(pagesInChunk++) * ndx::kPageSize];
  }
  void Flush() {
    if (pagesInChunk > 0 && status == kStatusOk)
      status = WriteAt(fd, uint64_t(firstPage) * ndx::kPageSize, chunk.data(),
                       size_t(pagesInChunk) * ndx::kPageSize);
    firstPage += pagesInChunk;
    pagesInChunk = 0;
  }
};

// Size of part i when total things are shared evenly over parts.
uint32_t ShareOf(uint64_t total, uint64_t parts, uint64_t i) {
  return uint32_t(total / parts + (i < total % parts ? 1 : 0));
}

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

int CheckEntries(const OpenIndexFile& index, const std::string& keys,
                 const std::vector<uint32_t>& records) {
  const size_t keyLength = size_t(index.layout.keyLength);
  if (keys.size() != records.size() * keyLength) return kStatusBadKeyLength;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i] == 0) return kStatusBadRecordNumber;
    if (i == 0) continue;
    int c = std::memcmp(keys.data() + (i - 1) * keyLength, keys.data() + i * keyLength, keyLength);
    if (c == 0 && (index.header.unique || records[i - 1] == records[i]))
      return kStatusDuplicateKey;
    if (c > 0 || (c == 0 && records[i - 1] > records[i])) return kStatusNotReady;
  }
  return kStatusOk;
}

int CheckEmpty(EngineState& state, OpenIndexFile& index) {
  uint8_t page[ndx::kPageSize];
  int status = ReadIndexPage(state, index, index.header.rootPage, page);
  if (status != kStatusOk) return status;
  return ndx::NodeCount(page) == 0 ? kStatusOk : kStatusNotReady;
}

int WriteTree(EngineState& state, OpenIndexFile& index, const std::string& keys,
              const std::vector<uint32_t>& records) {
  const ndx::Layout& layout = index.layout;
  const uint64_t n = records.size();
  const uint32_t maxKeys = layout.maxKeys;
  PageWriter writer{index.fd, 1, std::vector<uint8_t>(size_t(kBuildChunkPages) * ndx::kPageSize)};

  // Leaves; lastEntry[i] is the entry number of page i's highest entry.
  uint64_t pages = CeilDiv(n, maxKeys);
  std::vector<uint32_t> lastEntry(pages);
  uint64_t at = 0;
  for (uint64_t i = 0; i < pages; ++i) {
    uint32_t count = ShareOf(n, pages, i);
    ndx::EncodeLeaf(count, keys.data() + at * layout.keyLength, records.data() + at, layout,
                    writer.Next());
    at += count;
    lastEntry[i] = uint32_t(at - 1);
  }
  uint32_t levelFirst = 1;
  std::vector<const char*> keyPointers(maxKeys);
  std::vector<uint32_t> children(maxKeys + 1);
  while (pages > 1) {
    uint64_t parents = CeilDiv(pages, maxKeys + 1);
    std::vector<uint32_t> parentLast(parents);
    uint64_t child = 0;
    for (uint64_t j = 0; j < parents; ++j) {
      uint32_t count = ShareOf(pages, parents, j);  // children of this branch
      for (uint32_t c = 0; c < count; ++c) {
        children[c] = uint32_t(levelFirst + child + c);
        if (c + 1 < count)
          keyPointers[c] = keys.data() + size_t(lastEntry[child + c]) * layout.keyLength;
      }
      ndx::EncodeBranch(count - 1, keyPointers.data(), children.data(), layout, writer.Next());
      child += count;
      parentLast[j] = lastEntry[child - 1];
    }
    levelFirst = uint32_t(levelFirst + pages);
    pages = parents;
    lastEntry.swap(parentLast);
  }
  writer.Flush();
  if (writer.status != kStatusOk) return writer.status;
  uint32_t oldCount = index.header.pageCount;
  index.header.rootPage = levelFirst;
  index.header.pageCount = levelFirst + 1;
  int status = WriteIndexCounts(state, index);
  if (status == kStatusOk && index.header.pageCount < oldCount)
    status = TruncateAt(index.fd, uint64_t(index.header.pageCount) * ndx::kPageSize);
  return status;
}

}  // namespace

void BuildIndex(TableEngine& engine, int handle, int& status, const std::string& keys,
                const std::vector<uint32_t>& recordNumbers) {
  OpenIndexFile* index = IndexOf(engine, handle);
  if (index == nullptr) {
    status = kStatusBadHandle;
    return;
  }
  EngineState& state = *engine.state;
  status = CheckEntries(*index, keys, recordNumbers);
  if (status == kStatusOk) status = CheckEmpty(state, *index);
  if (status != kStatusOk || recordNumbers.empty()) return;
  // 1 + leaves + branches must fit 32-bit page numbers.
  if (recordNumbers.size() / index->layout.maxKeys > (UINT32_MAX / 2)) {
    status = kStatusWriteFault;
    return;
  }
  ForgetFile(state.cache, index->cacheId);
  ++index->generation;
  index->changed = true;
  status = WriteTree(state, *index, keys, recordNumbers);
  ForgetFile(state.cache, index->cacheId);  // the pages reach the disk at the close
}

}  // namespace taplog
