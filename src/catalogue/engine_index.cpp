// Index operations: create, open, close, add and delete keys, positioning.
//
// Positioning: the index remembers the entry it stands on (key and record
// number). NEXT and PRIOR move from that entry, or from the place it had when
// it has been deleted since; without a position NEXT acts as FIRST and PRIOR
// as LAST. A move that fails (122, 123) leaves the position as it was.
#include "catalogue/engine_btree.h"
#include "catalogue/engine_file.h"
#include "catalogue/engine_state.h"
#include "catalogue/table_engine.h"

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

void Remember(OpenIndexFile& index, const TreePath& path, const IndexEntry& entry) {
  IndexCursor& c = index.cursor;
  c.valid = true;
  c.key = entry.key;
  c.record = entry.record;
  c.leafPage = path.back().page;
  c.slot = path.back().index;
  c.generation = index.generation;
}

// The entry after (forward) or before the remembered one.
int StepFromCursor(EngineState& state, OpenIndexFile& index, bool forward, TreePath& path,
                   IndexEntry& entry) {
  const IndexCursor& c = index.cursor;
  if (c.generation == index.generation) {
    // Nothing changed since: step within the page it was found in.
    path.assign(1, TreeStep{c.leafPage, c.slot});
    uint8_t page[ndx::kPageSize];
    if (ReadIndexPage(state, index, c.leafPage, page) == kStatusOk &&
        !ndx::IsBranch(page, index.layout)) {
      uint32_t n = ndx::NodeCount(page);
      uint32_t to = forward ? c.slot + 1 : c.slot - 1;
      if ((forward && to < n) || (!forward && c.slot > 0 && to < n)) {
        entry.key.assign(reinterpret_cast<const char*>(ndx::EntryKey(page, index.layout, to)),
                         index.layout.keyLength);
        entry.record = ndx::EntryRecord(page, index.layout, to);
        path.back().index = to;
        return kStatusOk;
      }
    }
  }
  KeyTarget target{reinterpret_cast<const uint8_t*>(c.key.data()), c.key.size(), true, c.record,
                   forward};
  if (forward) return SeekAtOrAfter(state, index, target, path, entry);
  // The last entry before the remembered one: find its place, step back.
  int status = SeekAtOrAfter(state, index, target, path, entry);
  if (status == kStatusEndOfIndex) return SeekLast(state, index, path, entry);
  if (status != kStatusOk) return status;
  return StepPrior(state, index, path, entry);
}

// Whether entry comes after (forward) or before the remembered one.
bool BeyondCursor(const IndexCursor& c, const IndexEntry& entry, bool forward) {
  int order = entry.key.compare(c.key);
  if (order == 0) order = entry.record < c.record ? -1 : entry.record > c.record ? 1 : 0;
  return forward ? order > 0 : order < 0;
}

// NEXT (forward) or PRIOR from the remembered entry. In a sound tree each
// step moves on in (key, record number) order; a step that does not (pages
// out of order in a damaged file) gives 155, so that a walk always ends.
int MoveFromCursor(EngineState& state, OpenIndexFile& index, bool forward, TreePath& path,
                   IndexEntry& entry) {
  int status = StepFromCursor(state, index, forward, path, entry);
  if (status == kStatusOk && !BeyondCursor(index.cursor, entry, forward))
    return kStatusIndexCorrupt;
  return status;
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

void AddKey(TableEngine& engine, int handle, int& status, const std::string& key,
            uint32_t recordNumber) {
  OpenIndexFile* index = IndexOf(engine, handle);
  if (index == nullptr) {
    status = kStatusBadHandle;
    return;
  }
  if (key.size() != size_t(index->layout.keyLength)) {
    status = kStatusBadKeyLength;
    return;
  }
  if (recordNumber == 0) {
    status = kStatusBadRecordNumber;
    return;
  }
  uint64_t before = index->generation;
  status = InsertEntry(*engine.state, *index, key, recordNumber);
  if (index->generation != before) {
    int synced = SyncIfWanted(*engine.state, index->fd);
    if (status == kStatusOk) status = synced;
  }
}

void DeleteKey(TableEngine& engine, int handle, int& status, const std::string& key,
               uint32_t recordNumber) {
  OpenIndexFile* index = IndexOf(engine, handle);
  if (index == nullptr) {
    status = kStatusBadHandle;
    return;
  }
  if (key.size() != size_t(index->layout.keyLength)) {
    status = kStatusBadKeyLength;
    return;
  }
  uint64_t before = index->generation;
  status = RemoveEntry(*engine.state, *index, key, recordNumber);
  if (index->generation != before) {
    int synced = SyncIfWanted(*engine.state, index->fd);
    if (status == kStatusOk) status = synced;
  }
}

void PositionIndex(TableEngine& engine, int handle, int& status, std::string& key,
                   uint32_t& recordNumber, int mode) {
  OpenIndexFile* index = IndexOf(engine, handle);
  if (index == nullptr) {
    status = kStatusBadHandle;
    return;
  }
  EngineState& state = *engine.state;
  const size_t keyLength = size_t(index->layout.keyLength);
  TreePath path;
  IndexEntry entry;
  int result;
  switch (mode) {
    case FIRST:
      result = SeekFirst(state, *index, path, entry);
      break;
    case LAST:
      result = SeekLast(state, *index, path, entry);
      break;
    case NEXT:
    case PRIOR:
      if (!index->cursor.valid)
        result = mode == NEXT ? SeekFirst(state, *index, path, entry)
                              : SeekLast(state, *index, path, entry);
      else
        result = MoveFromCursor(state, *index, mode == NEXT, path, entry);
      break;
    case SEEK:
      if (key.size() > keyLength) {
        result = kStatusBadKeyLength;
      } else if (key.empty()) {
        result = SeekFirst(state, *index, path, entry);
      } else {
        KeyTarget target{reinterpret_cast<const uint8_t*>(key.data()), key.size(), false, 0,
                         false};
        result = SeekAtOrAfter(state, *index, target, path, entry);
        if (result == kStatusEndOfIndex ||
            (result == kStatusOk && entry.key.compare(0, key.size(), key) != 0))
          result = kStatusKeyNotFound;
      }
      break;
    case SEEK_ENTRY:
      if (key.size() != keyLength) {
        result = kStatusBadKeyLength;
      } else {
        KeyTarget target{reinterpret_cast<const uint8_t*>(key.data()), key.size(), true,
                         recordNumber, false};
        result = SeekAtOrAfter(state, *index, target, path, entry);
      }
      break;
    default:
      result = kStatusBadMode;
      break;
  }
  status = result;
  if (result != kStatusOk) return;
  Remember(*index, path, entry);
  key = entry.key;
  recordNumber = entry.record;
}

}  // namespace taplog
