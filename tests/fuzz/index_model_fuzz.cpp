// The index checked against a model: the input is a script of AddKey,
// DeleteKey, SEEK, SEEK_ENTRY, close-and-reopen and full walks on a fresh
// index (optionally filled first by SortIndexEntries + BuildIndex), run
// side by side on a std::set of (key, record number). Any disagreement in a
// status, a walk or a position is a bug and stops with the script position.
//
// Script bytes: [key length choice] [bulk count] then operations of three
// bytes each: operation, key byte, record byte. Keys come from a small
// alphabet so duplicates and shared prefixes are common, and short keys or
// long keys make pages fill and split after few operations.
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/table_engine.h"
#include "fuzz_support.h"

namespace {

using namespace taplog;

using Entry = std::pair<std::string, uint32_t>;

struct Run {
  TableEngine engine;
  std::string path;
  int handle = 0;
  int keyLength = 0;
  std::set<Entry> model;
  uint32_t nextRecord = 1;
  size_t step = 0;  // operation number, for the report
};

[[noreturn]] void Disagree(const Run& run, const char* what, int status) {
  std::fprintf(stderr, "index disagrees with the model at operation %zu (%zu entries, key "
               "length %d): %s\n", run.step, run.model.size(), run.keyLength, what);
  fuzz::Broken(what, status);
}

std::string MakeKey(const Run& run, uint8_t a, uint8_t b) {
  std::string key(run.keyLength, ' ');
  key[0] = static_cast<char>('A' + a % 6);
  if (run.keyLength > 1) key[1] = static_cast<char>('0' + (a / 6) % 4);
  if (run.keyLength > 2 && b % 3 == 0) key[run.keyLength - 1] = static_cast<char>('a' + b % 5);
  if (b % 7 == 0) key[0] = static_cast<char>(0xC0 + b % 4);  // bytes above 127 sort last
  return key;
}

// Gives the status of a creation; a failing open of the index made is a bug.
int Open(Run& run, int mode) {
  int status = 0, unique = 0, keyType = 0, keyLength = run.keyLength;
  std::string expression = "FUZZ";
  OpenIndex(run.engine, run.handle, status, run.path, 3, unique, expression, keyLength, keyType,
            mode);
  if (mode == kCreateIndex) return status;
  if (status != kStatusOk) Disagree(run, "the index does not open again", status);
  if (keyLength != run.keyLength) Disagree(run, "the key length came back changed", status);
  return status;
}

void CheckWalks(Run& run) {
  std::string key;
  uint32_t number = 0;
  int status = 0;
  PositionIndex(run.engine, run.handle, status, key, number, FIRST);
  for (const Entry& e : run.model) {
    if (status != kStatusOk) Disagree(run, "forward walk ended early", status);
    if (key != e.first || number != e.second) Disagree(run, "forward walk out of step", status);
    PositionIndex(run.engine, run.handle, status, key, number, NEXT);
  }
  if (status != kStatusEndOfIndex) Disagree(run, "forward walk did not end with 123", status);
  PositionIndex(run.engine, run.handle, status, key, number, LAST);
  for (auto it = run.model.rbegin(); it != run.model.rend(); ++it) {
    if (status != kStatusOk) Disagree(run, "backward walk ended early", status);
    if (key != it->first || number != it->second) {
      Disagree(run, "backward walk out of step", status);
    }
    PositionIndex(run.engine, run.handle, status, key, number, PRIOR);
  }
  if (status != kStatusEndOfIndex) Disagree(run, "backward walk did not end with 123", status);
}

void CheckSeek(Run& run, const std::string& full, size_t prefixLength) {
  std::string key = full.substr(0, prefixLength);
  uint32_t number = 0;
  int status = 0;
  PositionIndex(run.engine, run.handle, status, key, number, SEEK);
  auto it = run.model.lower_bound(Entry(full.substr(0, prefixLength), 0));
  bool found = it != run.model.end() && it->first.compare(0, prefixLength, full, 0,
                                                          prefixLength) == 0;
  if (!found) {
    // The empty key acts as FIRST, which gives 123 on an empty index.
    bool emptyFirst = prefixLength == 0 && status == kStatusEndOfIndex;
    if (status != kStatusKeyNotFound && !emptyFirst) {
      Disagree(run, "SEEK found a key that is not there", status);
    }
    return;
  }
  if (status != kStatusOk) Disagree(run, "SEEK missed a key that is there", status);
  if (key != it->first || number != it->second) Disagree(run, "SEEK stood on the wrong entry", 0);
  PositionIndex(run.engine, run.handle, status, key, number, NEXT);
  ++it;
  if (it == run.model.end() ? status != kStatusEndOfIndex
                            : (status != kStatusOk || key != it->first || number != it->second)) {
    Disagree(run, "NEXT after SEEK out of step", status);
  }
}

void CheckSeekEntry(Run& run, const std::string& full, uint32_t record) {
  std::string key = full;
  uint32_t number = record;
  int status = 0;
  PositionIndex(run.engine, run.handle, status, key, number, SEEK_ENTRY);
  auto it = run.model.lower_bound(Entry(full, record));
  if (it == run.model.end()) {
    if (status != kStatusEndOfIndex) Disagree(run, "SEEK_ENTRY past the end not 123", status);
    return;
  }
  if (status != kStatusOk || key != it->first || number != it->second) {
    Disagree(run, "SEEK_ENTRY stood on the wrong entry", status);
  }
  PositionIndex(run.engine, run.handle, status, key, number, PRIOR);
  if (it == run.model.begin() ? status != kStatusEndOfIndex
                              : (status != kStatusOk || key != std::prev(it)->first ||
                                 number != std::prev(it)->second)) {
    Disagree(run, "PRIOR after SEEK_ENTRY out of step", status);
  }
}

void BulkFill(Run& run, int count) {
  std::string keys;
  std::vector<uint32_t> numbers;
  for (int k = 0; k < count; ++k) {
    std::string key = MakeKey(run, static_cast<uint8_t>(k * 37 + 11),
                              static_cast<uint8_t>(k * 13 + 5));
    uint32_t record = run.nextRecord++;
    keys += key;
    numbers.push_back(record);
    run.model.emplace(key, record);
  }
  SortIndexEntries(keys, numbers, run.keyLength);
  int status = 0;
  BuildIndex(run.engine, run.handle, status, keys, numbers);
  if (status != kStatusOk) Disagree(run, "BuildIndex failed", status);
}

void Operate(Run& run, uint8_t op, uint8_t a, uint8_t b) {
  int status = 0;
  std::string key = MakeKey(run, a, b);
  switch (op % 10) {
    case 0: case 1: case 2: case 3: {  // add
      uint32_t record = run.nextRecord++;
      if (b % 16 == 0) record = 1 + b;  // a low record number among later ones
      if (run.model.count(Entry(key, record)) != 0) return;
      AddKey(run.engine, run.handle, status, key, record);
      if (status != kStatusOk) Disagree(run, "AddKey failed", status);
      run.model.emplace(key, record);
      return;
    }
    case 4: case 5: {  // delete an entry that is there
      if (run.model.empty()) return;
      auto it = run.model.lower_bound(Entry(key, 0));
      if (it == run.model.end()) it = run.model.begin();
      Entry gone = *it;
      DeleteKey(run.engine, run.handle, status, gone.first, gone.second);
      if (status != kStatusOk) Disagree(run, "DeleteKey missed an entry that is there", status);
      run.model.erase(gone);
      return;
    }
    case 6: {  // delete an entry that is (most likely) not there
      uint32_t record = run.nextRecord + b;
      bool there = run.model.erase(Entry(key, record)) != 0;
      DeleteKey(run.engine, run.handle, status, key, record);
      if (status != (there ? kStatusOk : kStatusKeyNotFound)) {
        Disagree(run, there ? "DeleteKey missed an entry that is there"
                            : "DeleteKey of a missing entry not 122", status);
      }
      return;
    }
    case 7:
      CheckSeek(run, key, b % (run.keyLength + 1));
      CheckSeekEntry(run, key, b);
      return;
    case 8: {  // a key of the wrong length changes nothing
      AddKey(run.engine, run.handle, status, key + " ", run.nextRecord);
      if (status != kStatusBadKeyLength) Disagree(run, "long key not refused with 125", status);
      return;
    }
    default:
      if (b % 4 == 0) {
        CloseIndex(run.engine, run.handle, status);
        if (status != kStatusOk) Disagree(run, "CloseIndex failed", status);
        Open(run, kOpenIndexExisting);
      }
      CheckWalks(run);
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const int kKeyLengths[] = {50, 45, 22, 4, 1, 100};
  Run run;
  SetSyncWrites(run.engine, false);  // the file is throwaway
  run.path = fuzz::TempPath("MODEL.NDX");
  run.keyLength = kKeyLengths[data[0] % 6];
  int created = Open(run, kCreateIndex);
  // Only the catalogue's own key lengths must be accepted.
  if (created != kStatusOk && run.keyLength != 50 && run.keyLength != 45 && run.keyLength != 22) {
    return 0;
  }
  if (created != kStatusOk) Disagree(run, "the index cannot be created", created);
  if (data[1] & 0x80) BulkFill(run, (data[1] & 0x7F) * 4);
  for (size_t at = 2; at + 3 <= size; at += 3) {
    ++run.step;
    Operate(run, data[at], data[at + 1], data[at + 2]);
  }
  CheckWalks(run);
  int status = 0;
  CloseIndex(run.engine, run.handle, status);
  if (status != kStatusOk) Disagree(run, "CloseIndex failed", status);
  Open(run, kOpenIndexExisting);
  CheckWalks(run);
  CloseIndex(run.engine, run.handle, status);
  return 0;
}
