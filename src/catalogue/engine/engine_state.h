// What the engine holds for its open files: one slot per handle, each a table
// or an index, and the page cache the indexes share. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/engine/dbf_format.h"
#include "catalogue/engine/ndx_format.h"
#include "catalogue/engine/page_cache.h"
#include "catalogue/engine/table_engine.h"

namespace taplog {

struct OpenTableFile {
  int fd = -1;
  std::string name;
  bool defining = false;  // created, accepting DefineField until EndDefinition
  bool changed = false;   // header date, count and end-of-file byte due at close
  dbf::FileHeader header;
  std::vector<dbf::FieldDescriptor> fields;
  std::string readScratch;  // ReadRecord reads here, so a failed read leaves the caller's buffer
  // The redo journal of in-place overwrites (engine_journal.h).
  uint32_t headerSum = 0;      // HeaderSum of the header as it is on the disk
  int journalFd = -1;          // open from the first overwrite to the close
  bool journalHolds = false;   // an entry was written since it was last emptied
  uint32_t pendingRecord = 0;  // an entry whose in-place write failed, 0 for none
  std::string pendingImage;
};

// The entry an index stands on. leafPage and slot say where it was found;
// they are trusted only while generation matches the index's.
struct IndexCursor {
  bool valid = false;
  std::string key;
  uint32_t record = 0;
  uint32_t leafPage = 0;
  uint32_t slot = 0;
  uint64_t generation = 0;
};

struct OpenIndexFile {
  int fd = -1;
  std::string name;
  uint32_t cacheId = 0;    // this open file's pages in the page cache
  ndx::Header header;
  ndx::Layout layout;
  bool changed = false;
  uint64_t generation = 0;  // counts the changes, for the cursor
  IndexCursor cursor;
};

struct EngineSlot {
  std::unique_ptr<OpenTableFile> table;
  std::unique_ptr<OpenIndexFile> index;
  bool Free() const { return !table && !index; }
};

struct EngineState {
  std::vector<EngineSlot> slots;  // handle h is slots[h - 1]
  PageCache cache;
  bool syncWrites = true;
  uint32_t nextCacheId = 1;
  EngineCounters counters;
};

// The open table or index behind a handle, or nullptr.
OpenTableFile* TableOf(TableEngine& engine, int handle);
OpenIndexFile* IndexOf(TableEngine& engine, int handle);
// A free handle (slots grow as needed).
int NewHandle(EngineState& state);
void ReleaseHandle(EngineState& state, int handle);
// fdatasync when the engine is set to, counting it.
int SyncIfWanted(EngineState& state, int fd);
// After a file was created: its data and the folder entry, when set to.
int SyncNewFile(EngineState& state, int fd, const std::string& name);

}  // namespace taplog
