// Arbitrary bytes as an index file: open it and walk it every way the
// browser does (FIRST..NEXT, LAST..PRIOR, SEEK with whole keys, prefixes,
// the empty key and keys of the wrong length, SEEK_ENTRY), then apply a few
// AddKey and DeleteKey calls to the file, close it, open it again and walk
// it once more. Nothing may crash or hang, and no walk may return more
// entries than the file has room for (that would be a walk in circles).
#include <string>
#include <utility>
#include <vector>

#include "catalogue/engine/table_engine.h"
#include "fuzz_support.h"

namespace {

using namespace taplog;

struct Opened {
  int handle = 0;
  int keyLength = 0;
};

Opened Open(TableEngine& engine, const std::string& path) {
  Opened index;
  int status = 0, unique = 0, keyType = 0;
  std::string expression;
  OpenIndex(engine, index.handle, status, path, 3, unique, expression, index.keyLength, keyType,
            kOpenIndexExisting);
  if (status != kStatusOk) {
    if (index.handle != 0) fuzz::Broken("failed open left a handle", status);
    index.handle = 0;
  }
  return index;
}

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// Walks from start (FIRST or LAST) in direction step; keeps a sample of the
// entries seen.
Entries Walk(TableEngine& engine, const Opened& index, PositionMode start, PositionMode step,
             uint64_t bound) {
  Entries sample;
  std::string key;
  uint32_t number = 0;
  int status = 0;
  uint64_t steps = 0;
  PositionIndex(engine, index.handle, status, key, number, start);
  while (status == kStatusOk) {
    if (++steps > bound) {
      fuzz::Broken(step == PositionMode::NEXT
                       ? "forward walk returned more entries than the file holds"
                       : "backward walk returned more entries than the file holds",
                   status);
    }
    if (sample.size() < 16 || steps % 97 == 0) sample.emplace_back(key, number);
    PositionIndex(engine, index.handle, status, key, number, step);
  }
  return sample;
}

void Seeks(TableEngine& engine, const Opened& index, const Entries& sample) {
  int status = 0;
  uint32_t number = 0;
  std::vector<std::string> keys = {"", std::string(index.keyLength + 1, 'A'),
                                   std::string(1, '\xff')};
  for (const auto& [key, record] : sample) {
    keys.push_back(key);
    keys.push_back(key.substr(0, key.size() / 2));
    std::string entryKey = key;
    uint32_t entryNumber = record;
    PositionIndex(engine, index.handle, status, entryKey, entryNumber, PositionMode::SEEK_ENTRY);
    entryKey = key;
    entryNumber = record + 1;
    PositionIndex(engine, index.handle, status, entryKey, entryNumber, PositionMode::SEEK_ENTRY);
  }
  for (std::string key : keys) {
    PositionIndex(engine, index.handle, status, key, number, PositionMode::SEEK);
    for (int row = 0; row < 20 && status == kStatusOk; ++row) {
      PositionIndex(engine, index.handle, status, key, number,
                    row % 5 == 4 ? PositionMode::PRIOR : PositionMode::NEXT);
    }
  }
}

void Explore(TableEngine& engine, const Opened& index, const std::string& path) {
  uint64_t bound = fuzz::EntryBound(fuzz::FileSize(path), index.keyLength);
  Entries forward = Walk(engine, index, PositionMode::FIRST, PositionMode::NEXT, bound);
  Entries backward = Walk(engine, index, PositionMode::LAST, PositionMode::PRIOR, bound);
  forward.insert(forward.end(), backward.begin(), backward.end());
  Seeks(engine, index, forward);
}

void Edit(TableEngine& engine, const Opened& index, const std::string& path,
          const uint8_t* data, size_t size) {
  uint64_t bound = fuzz::EntryBound(fuzz::FileSize(path), index.keyLength);
  Entries sample = Walk(engine, index, PositionMode::FIRST, PositionMode::NEXT, bound);
  int status = 0;
  std::string made(index.keyLength, ' ');
  for (size_t i = 0; i < made.size() && i < size; ++i) made[i] = static_cast<char>(data[i]);
  for (uint32_t k = 0; k < 24; ++k) {
    AddKey(engine, index.handle, status, made, 1000 + k);
    if (k < sample.size()) AddKey(engine, index.handle, status, sample[k].first, 2000 + k);
  }
  AddKey(engine, index.handle, status, made + "x", 1);
  for (const auto& [key, record] : sample) DeleteKey(engine, index.handle, status, key, record);
  DeleteKey(engine, index.handle, status, made, 1003);
  DeleteKey(engine, index.handle, status, made, 999999);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::TempPath("FUZZ.NDX");
  fuzz::WriteBytes(path, data, size);
  TableEngine engine;
  SetSyncWrites(engine, false);  // the file is a throwaway copy
  Opened index = Open(engine, path);
  if (index.handle == 0) return 0;
  Explore(engine, index, path);
  Edit(engine, index, path, data, size);
  Explore(engine, index, path);
  int status = 0;
  CloseIndex(engine, index.handle, status);
  index = Open(engine, path);
  if (index.handle == 0) return 0;
  Explore(engine, index, path);
  CloseIndex(engine, index.handle, status);
  return 0;
}
