// Index operations: create, open, close, add and delete keys, positioning.
//
// Changes are written through to the file but not forced to the disk: that
// happens at the close (CloseIndex). A program that must survive a machine
// that stops rebuilds its indexes after a run that did not close them.
//
// Positioning: the index remembers the entry it stands on (key and record
// number). NEXT and PRIOR move from that entry, or from the place it had when
// it has been deleted since; without a position NEXT acts as FIRST and PRIOR
// as LAST. A move that fails (122, 123) leaves the position as it was.
#include <cstring>

#include "catalogue/engine/engine_btree.h"
#include "catalogue/engine/engine_file.h"
#include "catalogue/engine/engine_state.h"
#include "catalogue/engine/table_engine.h"

namespace taplog {

namespace {

constexpr int kMaxKeyExpression = 100;  // dBASE's limit for a key expression

int CreateIndexFile(OpenIndexFile& index, int uniqueFlag, const std::string& expression,
                    int keyLength, int keyType) {
  if (keyLength < 1 || keyLength > ndx::kMaxKeyLength) return kStatusBadKeyLength;
  if (expression.size() > size_t(kMaxKeyExpression) ||
      expression.find('\0') != std::string::npos)
    return kStatusExpressionTooLong;
  if ((uniqueFlag != 0 && uniqueFlag != 1) || keyType != ndx::kKeyTypeCharacter)
    return kStatusBadMode;
  int status = OpenFileForEngine(index.name, true, index.fd);
  if (status != kStatusOk) return status;
  index.header = ndx::NewHeader(keyLength, expression, uniqueFlag);
  uint8_t pages[2 * ndx::kPageSize] = {};
  ndx::EncodeHeader(index.header, pages);  // page 1: an empty leaf, all zeros
  return WriteAt(index.fd, 0, pages, sizeof pages);
}

int OpenIndexFileFor(OpenIndexFile& index) {
  int status = OpenFileForEngine(index.name, false, index.fd);
  if (status != kStatusOk) return status;
  uint64_t size = 0;
  status = FileSizeOf(index.fd, size);
  if (status != kStatusOk) return status;
  if (size < uint64_t(ndx::kPageSize)) return kStatusNotNdx;
  uint8_t page[ndx::kPageSize];
  status = ReadAt(index.fd, 0, page, sizeof page);
  if (status != kStatusOk) return status;
  if (!ndx::DecodeHeader(page, index.header)) return kStatusNotNdx;
  return ndx::ValidateHeader(index.header, size).empty() ? kStatusOk : kStatusNotNdx;
}

// Sets text to the bytes (in place when it has their length already).
void SetBytes(std::string& text, const uint8_t* bytes, size_t length) {
  if (text.size() == length)
    std::memcpy(&text[0], bytes, length);
  else
    text.assign(reinterpret_cast<const char*>(bytes), length);
}

// Notes the entry stood on.
void Remember(OpenIndexFile& index, const TreePath& path, const IndexEntry& entry) {
  IndexCursor& c = index.cursor;
  c.valid = true;
  SetBytes(c.key, entry.key, entry.length);
  c.record = entry.record;
  c.leafPage = path.back().page;
  c.slot = path.back().index;
  c.generation = index.generation;
}

// Whether the way down noted with the index still leads to the remembered
// entry: nothing changed since it was noted.
bool NotedWayHolds(const OpenIndexFile& index, const IndexPosition& noted) {
  const IndexCursor& c = index.cursor;
  return c.valid && c.generation == index.generation && noted.generation == index.generation &&
         !noted.path.empty() && noted.path.back().page == c.leafPage &&
         noted.path.back().index == c.slot;
}

// Whether entry comes after (forward) or before the remembered one. In a
// sound tree each step moves on in (key, record number) order; a step that
// does not (pages out of order in a damaged file) gives 155, so that a walk
// always ends.
int CheckMovedOn(const IndexCursor& c, const IndexEntry& entry, bool forward) {
  int order = entry.CompareWith(c.key, c.record);
  return (forward ? order > 0 : order < 0) ? kStatusOk : kStatusIndexCorrupt;
}

// NEXT (forward) or PRIOR to a neighbour in the leaf the index stands in,
// read in place from the cache. Gives false, doing nothing, when the step
// would leave the leaf or the leaf may have moved in the cache; the general
// way then takes it.
bool StepWithinLeaf(EngineState& state, OpenIndexFile& index, IndexPosition& noted,
                    bool forward, std::string& key, uint32_t& recordNumber, int& status) {
  if (noted.leaf == nullptr || noted.leafChanges != state.cache.changes) return false;
  IndexCursor& c = index.cursor;
  const uint32_t count = ndx::NodeCount(noted.leaf);
  if (forward ? c.slot + 1 >= count : c.slot == 0 || c.slot > count) return false;
  const uint32_t to = forward ? c.slot + 1 : c.slot - 1;
  const size_t keyLength = size_t(index.layout.keyLength);
  const uint8_t* entryKey = ndx::EntryKey(noted.leaf, index.layout, to);
  const uint32_t record = ndx::EntryRecord(noted.leaf, index.layout, to);
  ++state.counters.cacheHits;
  int order = std::memcmp(entryKey, c.key.data(), keyLength);
  if (order == 0) order = record < c.record ? -1 : record > c.record ? 1 : 0;
  if (forward ? order <= 0 : order >= 0) {  // entries out of order: a damaged leaf
    noted.path.clear();
    noted.leaf = nullptr;
    status = kStatusIndexCorrupt;
    return true;
  }
  std::memcpy(&c.key[0], entryKey, keyLength);
  c.record = record;
  c.slot = to;
  noted.path.back().index = to;
  SetBytes(key, entryKey, keyLength);
  recordNumber = record;
  status = kStatusOk;
  return true;
}

// NEXT (forward) or PRIOR from the remembered entry, found again by a search:
// the entry after it, or the last one before it (the remembered entry may
// have been deleted since).
int StepBySearch(EngineState& state, OpenIndexFile& index, bool forward, TreePath& path,
                 IndexEntry& entry) {
  const IndexCursor& c = index.cursor;
  KeyTarget target{reinterpret_cast<const uint8_t*>(c.key.data()), c.key.size(), true, c.record,
                   forward};
  int status = SeekAtOrAfter(state, index, target, path, entry);
  if (!forward) {
    if (status == kStatusEndOfIndex)
      status = SeekLast(state, index, path, entry);
    else if (status == kStatusOk)
      status = StepPrior(state, index, path, entry);
  }
  if (status != kStatusOk) return status;
  return CheckMovedOn(c, entry, forward);
}

// The positionings that search from the root: fill path and entry, or give
// the status.
int Search(EngineState& state, OpenIndexFile& index, const std::string& key, uint32_t recordNumber,
           PositionMode mode, TreePath& path, IndexEntry& entry) {
  const size_t keyLength = size_t(index.layout.keyLength);
  switch (mode) {
    case PositionMode::FIRST:
      return SeekFirst(state, index, path, entry);
    case PositionMode::LAST:
      return SeekLast(state, index, path, entry);
    case PositionMode::NEXT:
    case PositionMode::PRIOR:
      if (!index.cursor.valid)
        return mode == PositionMode::NEXT ? SeekFirst(state, index, path, entry)
                                          : SeekLast(state, index, path, entry);
      return StepBySearch(state, index, mode == PositionMode::NEXT, path, entry);
    case PositionMode::SEEK: {
      if (key.size() > keyLength) return kStatusBadKeyLength;
      if (key.empty()) return SeekFirst(state, index, path, entry);
      KeyTarget target{reinterpret_cast<const uint8_t*>(key.data()), key.size(), false, 0, false};
      int result = SeekAtOrAfter(state, index, target, path, entry);
      if (result == kStatusEndOfIndex ||
          (result == kStatusOk && std::memcmp(entry.key, key.data(), key.size()) != 0))
        return kStatusKeyNotFound;
      return result;
    }
    case PositionMode::SEEK_ENTRY: {
      if (key.size() != keyLength) return kStatusBadKeyLength;
      KeyTarget target{reinterpret_cast<const uint8_t*>(key.data()), key.size(), true,
                       recordNumber, false};
      return SeekAtOrAfter(state, index, target, path, entry);
    }
    default:
      return kStatusBadMode;
  }
}

}  // namespace

void OpenIndex(TableEngine& engine, int& handle, int& status, const std::string& fileName,
               int fileType, int& uniqueFlag, std::string& keyExpression, int& keyLength,
               int& keyType, int mode) {
  handle = 0;
  if (fileType != 3) {
    status = kStatusBadFileType;
    return;
  }
  if (mode != kOpenIndexExisting && mode != kCreateIndex) {
    status = kStatusBadMode;
    return;
  }
  EngineState& state = *engine.state;
  auto index = std::make_unique<OpenIndexFile>();
  index->name = fileName;
  if (mode == kCreateIndex) {
    status = CreateIndexFile(*index, uniqueFlag, keyExpression, keyLength, keyType);
    if (status == kStatusOk) status = SyncNewFile(state, index->fd, index->name);
  } else {
    status = OpenIndexFileFor(*index);
  }
  if (status != kStatusOk) {
    CloseFileForEngine(index->fd);
    return;
  }
  index->layout = ndx::LayoutOf(index->header);
  index->cacheId = state.nextCacheId++;
  uniqueFlag = index->header.unique;
  keyExpression = index->header.expression;
  keyLength = index->header.keyLength;
  keyType = index->header.keyType;
  handle = NewHandle(state);
  state.slots[handle - 1].index = std::move(index);
}

void CloseIndex(TableEngine& engine, int& handle, int& status) {
  OpenIndexFile* index = IndexOf(engine, handle);
  if (index == nullptr) {
    status = kStatusBadHandle;
    handle = 0;
    return;
  }
  EngineState& state = *engine.state;
  status = kStatusOk;
  if (index->changed) {
    // A file longer than its page count (pages written ahead of an
    // interrupted change) is cut back.
    uint64_t size = 0;
    uint64_t wanted = uint64_t(index->header.pageCount) * ndx::kPageSize;
    status = FileSizeOf(index->fd, size);
    if (status == kStatusOk && size > wanted) status = TruncateAt(index->fd, wanted);
    if (status == kStatusOk) status = SyncNewFile(state, index->fd, index->name);
  }
  ForgetFile(state.cache, index->cacheId);
  CloseFileForEngine(index->fd);
  ReleaseHandle(state, handle);
  handle = 0;
}

namespace {

// The open index a key operation works on, or nullptr with status set when
// the handle names none or the key is not as long as its keys.
OpenIndexFile* IndexForKey(TableEngine& engine, int handle, const std::string& key,
                           int& status) {
  OpenIndexFile* index = IndexOf(engine, handle);
  if (index == nullptr) {
    status = kStatusBadHandle;
  } else if (key.size() != size_t(index->layout.keyLength)) {
    status = kStatusBadKeyLength;
    index = nullptr;
  }
  return index;
}

}  // namespace

void AddKey(TableEngine& engine, int handle, int& status, const std::string& key,
            uint32_t recordNumber) {
  OpenIndexFile* index = IndexForKey(engine, handle, key, status);
  if (index == nullptr) return;
  if (recordNumber == 0) {
    status = kStatusBadRecordNumber;
    return;
  }
  status = InsertEntry(*engine.state, *index, key, recordNumber);
}

void DeleteKey(TableEngine& engine, int handle, int& status, const std::string& key,
               uint32_t recordNumber) {
  OpenIndexFile* index = IndexForKey(engine, handle, key, status);
  if (index == nullptr) return;
  status = RemoveEntry(*engine.state, *index, key, recordNumber);
}

void PositionIndex(TableEngine& engine, int handle, int& status, std::string& key,
                   uint32_t& recordNumber, PositionMode mode) {
  OpenIndexFile* index = IndexOf(engine, handle);
  if (index == nullptr) {
    status = kStatusBadHandle;
    return;
  }
  EngineState& state = *engine.state;
  IndexPosition& noted = PositionOf(state.cache, index->cacheId);
  IndexEntry entry;
  const bool stepping =
      (mode == PositionMode::NEXT || mode == PositionMode::PRIOR) && NotedWayHolds(*index, noted);
  if (stepping &&
      StepWithinLeaf(state, *index, noted, mode == PositionMode::NEXT, key, recordNumber, status))
    return;
  if (stepping) {
    // Nothing changed since the last positioning: go on along its way down,
    // in place. A move that fails leaves the remembered entry as it was but
    // not the way to it, so the next move searches for it.
    bool forward = mode == PositionMode::NEXT;
    status = forward ? StepNext(state, *index, noted.path, entry)
                     : StepPrior(state, *index, noted.path, entry);
    if (status == kStatusOk) status = CheckMovedOn(index->cursor, entry, forward);
    if (status != kStatusOk) {
      noted.path.clear();
      noted.leaf = nullptr;
      return;
    }
  } else {
    // The search works in the spare path, so that a failure leaves the noted
    // way as it was.
    status = Search(state, *index, key, recordNumber, mode, noted.spare, entry);
    if (status != kStatusOk) return;
    noted.path.swap(noted.spare);
    noted.generation = index->generation;
  }
  Remember(*index, noted.path, entry);
  noted.leaf = FindPage(state.cache, index->cacheId, noted.path.back().page);
  noted.leafChanges = state.cache.changes;
  SetBytes(key, entry.key, entry.length);
  recordNumber = entry.record;
}

}  // namespace taplog
