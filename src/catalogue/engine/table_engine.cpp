// The engine object, handles, settings and the message table.
#include "catalogue/engine/table_engine.h"

#include <cstdio>

#include "catalogue/engine/engine_file.h"
#include "catalogue/engine/engine_state.h"

namespace taplog {

// The cache needs its capacity set before the first index page is stored, so it is sized here;
// SetPageCacheSize can change it later.
TableEngine::TableEngine() : state(std::make_unique<EngineState>()) {
  ResetPageCache(state->cache, kDefaultCachePages);
}

// Runs while state is still alive, because members are destroyed only after this body; the close
// calls need its slots and page cache. Statuses are dropped, as a destructor has no caller to give
// them to.
TableEngine::~TableEngine() {
  for (size_t i = 0; i < state->slots.size(); ++i) {
    int handle = int(i + 1);
    int status = 0;
    if (state->slots[i].index) CloseIndex(*this, handle, status);
    // CloseIndex set handle to 0, so it is worked out again from the slot number.
    handle = int(i + 1);
    if (state->slots[i].table) CloseTable(*this, handle, status, kCloseCarryOn);
  }
}

// Gives nullptr for 0, for a number past the slots, for a closed handle and for one that holds an
// index. The pointer is good until ReleaseHandle.
OpenTableFile* TableOf(TableEngine& engine, int handle) {
  EngineState& state = *engine.state;
  if (handle < 1 || size_t(handle) > state.slots.size()) return nullptr;
  return state.slots[handle - 1].table.get();
}

OpenIndexFile* IndexOf(TableEngine& engine, int handle) {
  EngineState& state = *engine.state;
  if (handle < 1 || size_t(handle) > state.slots.size()) return nullptr;
  return state.slots[handle - 1].index.get();
}

// Hands out the lowest free slot, so numbers are reused: with 1 and 3 open, the next handle is 2.
// The slot is not reserved; the caller must fill it before asking for another.
int NewHandle(EngineState& state) {
  for (size_t i = 0; i < state.slots.size(); ++i)
    if (state.slots[i].Free()) return int(i + 1);
  state.slots.emplace_back();
  return int(state.slots.size());
}

// Destroys the open file object but keeps the slot, so the other handles keep their numbers.
// CloseIndex calls this last, since it still needs the object's descriptor and cache id before
// that.
void ReleaseHandle(EngineState& state, int handle) {
  if (handle < 1 || size_t(handle) > state.slots.size()) return;
  state.slots[handle - 1].table.reset();
  state.slots[handle - 1].index.reset();
}

int SyncIfWanted(EngineState& state, int fd) {
  if (!state.syncWrites) return kStatusOk;
  // Counted before the call, so a sync that fails is counted too.
  ++state.counters.syncs;
  return SyncData(fd);
}

int SyncNewFile(EngineState& state, int fd, const std::string& name) {
  int status = SyncIfWanted(state, fd);
  // SyncIfWanted also gives success when syncing is off, hence the second look at the setting
  // before the folder is synced.
  if (status != kStatusOk || !state.syncWrites) return status;
  return SyncFolderOf(name);
}

void SetSyncWrites(TableEngine& engine, bool on) { engine.state->syncWrites = on; }

// Drops all cached pages and noted positions, and any pointer into the cache goes stale. No data
// is lost, since the cache is write-through.
void SetPageCacheSize(TableEngine& engine, std::size_t pages) {
  ResetPageCache(engine.state->cache, pages);
}

EngineCounters GetEngineCounters(const TableEngine& engine) { return engine.state->counters; }

namespace {

struct Message {
  int code;
  const char* text;
};

const Message kMessages[] = {
    {0, "Successful completion of library call"},
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "Access to file or record denied by another process"},
    {15, "Invalid drive was specified"},
    {18, "No more files of this type"},
    {19, "Attempt to write on write-protected diskette"},
    {20, "Unknown unit"},
    {21, "Drive not ready"},
    {23, "Data error"},
    {25, "Seek error"},
    {26, "Unknown media type"},
    {27, "Sector not found"},
    {29, "Write fault"},
    {30, "Read fault"},
    {31, "Write permission denied or general failure"},
    {32, "File or record sharing error"},
    {33, "File or record locking error"},
    {36, "Sharing buffer overflow, too many locks"},
    {39, "The disk is full"},
    {80, "File already exists"},
    {100, "Internal Error - Too many segments requested"},
    {101, "Internal Error - Pool segments depleted"},
    {102, "Error in file name"},
    {103, "Erroneous file type"},
    {104, "Invalid file handle"},
    {105, "File not in proper state to perform request"},
    {106, "Error in field name"},
    {107, "No fields have been defined"},
    {108, "Too many fields have been defined"},
    {109, "Field name has already been used"},
    {110, "Error in field length"},
    {111, "Too many decimal places requested"},
    {112, "Total record length is too large for file type"},
    {113, "Erroneous record number or sector address"},
    {114, "Erroneous record string length"},
    {115, "File is not a valid DBF file"},
    {116, "Field number is not valid for file type"},
    {117, "Erroneous value requested for mode"},
    {118, "Internal Error - Bad buffer"},
    {119, "Field not found in database"},
    {120, "File is not a valid NDX file"},
    {121, "Key expression is too long"},
    {122, "Key not found in index"},
    {123, "End of index encountered"},
    {124, "Duplicate key not allowed"},
    {125, "Key or key length is too long or too short"},
    {126, "Insuffient memory"},
    {155, "System error has corrupted the index file"},
};

}  // namespace

void ErrorText(int status, std::string& text) {
  for (const Message& m : kMessages) {
    if (m.code == status) {
      text = m.text;
      return;
    }
  }
  // "Unknown error -" and five blanks; the code goes right-aligned into them.
  char number[16];
  // Status 42 gives three blanks and 42. A longer number widens the field, and even the longest
  // 32-bit int, 11 characters with its sign, fits in 16.
  std::snprintf(number, sizeof number, "%5d", status);
  text = std::string("Unknown error -") + number;
}

}  // namespace taplog
