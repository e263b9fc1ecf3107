// Indexes checked against a model: the input is a script of AddKey,
// DeleteKey, SEEK, SEEK_ENTRY, close-and-reopen and full walks on two fresh
// indexes open side by side in one engine (so they share its page cache,
// which may be made small), the first optionally filled by SortIndexEntries
// + BuildIndex. Each index runs beside a std::set of (key, record number).
// Any disagreement in a status, a walk or a position is a bug and stops
// with the script position.
//
// Script bytes: [key length and cache choice] [bulk count] then operations
// of three bytes each: operation (which also picks the index), key byte,
// record byte. Keys come from a small alphabet so duplicates and shared
// prefixes are common, and short or long keys make pages fill and split
// after few operations.
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/engine/table_engine.h"
#include "fuzz_support.h"

namespace {

using namespace taplog;

using Entry = std::pair<std::string, uint32_t>;

struct Tree {
  std::string path;
  int handle = 0;
  std::set<Entry> model;
};

struct Run {
  TableEngine engine;
  int keyLength = 0;
  Tree trees[2];
  uint32_t nextRecord = 1;
  size_t step = 0;  // operation number, for the report
};

[[noreturn]] void Disagree(const Run& run, const Tree& tree, const char* what, int status) {
  std::fprintf(stderr, "index %s disagrees with the model at operation %zu (%zu entries, key "
               "length %d): %s\n", tree.path.c_str(), run.step, tree.model.size(),
               run.keyLength, what);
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

// Gives the status of a creation; a failing open of an index made is a bug.
int Open(Run& run, Tree& tree, int mode) {
  int status = 0, unique = 0, keyType = 0, keyLength = run.keyLength;
  std::string expression = "FUZZ";
  OpenIndex(run.engine, tree.handle, status, tree.path, 3, unique, expression, keyLength,
            keyType, mode);
  if (mode == kCreateIndex) return status;
  if (status != kStatusOk) Disagree(run, tree, "the index does not open again", status);
  if (keyLength != run.keyLength) Disagree(run, tree, "the key length came back changed", 0);
  return status;
}

void Close(Run& run, Tree& tree) {
  int status = 0;
  CloseIndex(run.engine, tree.handle, status);
  if (status != kStatusOk) Disagree(run, tree, "CloseIndex failed", status);
}

void CheckWalks(Run& run, Tree& tree) {
  std::string key;
  uint32_t number = 0;
  int status = 0;
  PositionIndex(run.engine, tree.handle, status, key, number, PositionMode::FIRST);
  for (const Entry& e : tree.model) {
    if (status != kStatusOk) Disagree(run, tree, "forward walk ended early", status);
    if (key != e.first || number != e.second) {
      Disagree(run, tree, "forward walk out of step", status);
    }
    PositionIndex(run.engine, tree.handle, status, key, number, PositionMode::NEXT);
  }
  if (status != kStatusEndOfIndex) Disagree(run, tree, "forward walk did not end with 123",
                                            status);
  PositionIndex(run.engine, tree.handle, status, key, number, PositionMode::LAST);
  for (auto it = tree.model.rbegin(); it != tree.model.rend(); ++it) {
    if (status != kStatusOk) Disagree(run, tree, "backward walk ended early", status);
    if (key != it->first || number != it->second) {
      Disagree(run, tree, "backward walk out of step", status);
    }
    PositionIndex(run.engine, tree.handle, status, key, number, PositionMode::PRIOR);
  }
  if (status != kStatusEndOfIndex) Disagree(run, tree, "backward walk did not end with 123",
                                            status);
}

void CheckSeek(Run& run, Tree& tree, const std::string& full, size_t prefixLength) {
  std::string key = full.substr(0, prefixLength);
  uint32_t number = 0;
  int status = 0;
  PositionIndex(run.engine, tree.handle, status, key, number, PositionMode::SEEK);
  auto it = tree.model.lower_bound(Entry(full.substr(0, prefixLength), 0));
  bool found = it != tree.model.end() &&
               it->first.compare(0, prefixLength, full, 0, prefixLength) == 0;
  if (!found) {
    // The empty key acts as FIRST, which gives 123 on an empty index.
    bool emptyFirst = prefixLength == 0 && status == kStatusEndOfIndex;
    if (status != kStatusKeyNotFound && !emptyFirst) {
      Disagree(run, tree, "SEEK found a key that is not there", status);
    }
    return;
  }
  if (status != kStatusOk) Disagree(run, tree, "SEEK missed a key that is there", status);
  if (key != it->first || number != it->second) {
    Disagree(run, tree, "SEEK stood on the wrong entry", 0);
  }
  PositionIndex(run.engine, tree.handle, status, key, number, PositionMode::NEXT);
  ++it;
  if (it == tree.model.end() ? status != kStatusEndOfIndex
                             : (status != kStatusOk || key != it->first || number != it->second)) {
    Disagree(run, tree, "NEXT after SEEK out of step", status);
  }
}

void CheckSeekEntry(Run& run, Tree& tree, const std::string& full, uint32_t record) {
  std::string key = full;
  uint32_t number = record;
  int status = 0;
  PositionIndex(run.engine, tree.handle, status, key, number, PositionMode::SEEK_ENTRY);
  auto it = tree.model.lower_bound(Entry(full, record));
  if (it == tree.model.end()) {
    if (status != kStatusEndOfIndex) Disagree(run, tree, "SEEK_ENTRY past the end not 123",
                                              status);
    return;
  }
  if (status != kStatusOk || key != it->first || number != it->second) {
    Disagree(run, tree, "SEEK_ENTRY stood on the wrong entry", status);
  }
  PositionIndex(run.engine, tree.handle, status, key, number, PositionMode::PRIOR);
  if (it == tree.model.begin() ? status != kStatusEndOfIndex
                               : (status != kStatusOk || key != std::prev(it)->first ||
                                  number != std::prev(it)->second)) {
    Disagree(run, tree, "PRIOR after SEEK_ENTRY out of step", status);
  }
}

void BulkFill(Run& run, Tree& tree, int count) {
  std::string keys;
  std::vector<uint32_t> numbers;
  for (int k = 0; k < count; ++k) {
    std::string key = MakeKey(run, static_cast<uint8_t>(k * 37 + 11),
                              static_cast<uint8_t>(k * 13 + 5));
    uint32_t record = run.nextRecord++;
    keys += key;
    numbers.push_back(record);
    tree.model.emplace(key, record);
  }
  SortIndexEntries(keys, numbers, run.keyLength);
  int status = 0;
  BuildIndex(run.engine, tree.handle, status, keys, numbers);
  if (status != kStatusOk) Disagree(run, tree, "BuildIndex failed", status);
}

// Closes both indexes and opens them again, in the order given, so the
// engine may hand out handles and cache file numbers the other way round.
void Reopen(Run& run, int first) {
  Close(run, run.trees[first]);
  Close(run, run.trees[1 - first]);
  Open(run, run.trees[1 - first], kOpenIndexExisting);
  Open(run, run.trees[first], kOpenIndexExisting);
}

void Operate(Run& run, uint8_t op, uint8_t a, uint8_t b) {
  Tree& tree = run.trees[(op / 10) % 2];
  int status = 0;
  std::string key = MakeKey(run, a, b);
  switch (op % 10) {
    case 0: case 1: case 2: case 3: {  // add
      uint32_t record = run.nextRecord++;
      if (b % 16 == 0) record = 1 + b;  // a low record number among later ones
      if (tree.model.count(Entry(key, record)) != 0) return;
      AddKey(run.engine, tree.handle, status, key, record);
      if (status != kStatusOk) Disagree(run, tree, "AddKey failed", status);
      tree.model.emplace(key, record);
      return;
    }
    case 4: case 5: {  // delete an entry that is there
      if (tree.model.empty()) return;
      auto it = tree.model.lower_bound(Entry(key, 0));
      if (it == tree.model.end()) it = tree.model.begin();
      Entry gone = *it;
      DeleteKey(run.engine, tree.handle, status, gone.first, gone.second);
      if (status != kStatusOk) Disagree(run, tree, "DeleteKey missed an entry that is there",
                                        status);
      tree.model.erase(gone);
      return;
    }
    case 6: {  // delete an entry that is (most likely) not there
      uint32_t record = run.nextRecord + b;
      bool there = tree.model.erase(Entry(key, record)) != 0;
      DeleteKey(run.engine, tree.handle, status, key, record);
      if (status != (there ? kStatusOk : kStatusKeyNotFound)) {
        Disagree(run, tree, there ? "DeleteKey missed an entry that is there"
                                  : "DeleteKey of a missing entry not 122", status);
      }
      return;
    }
    case 7:
      CheckSeek(run, tree, key, b % (run.keyLength + 1));
      CheckSeekEntry(run, tree, key, b);
      return;
    case 8: {  // a key of the wrong length changes nothing
      AddKey(run.engine, tree.handle, status, key + " ", run.nextRecord);
      if (status != kStatusBadKeyLength) Disagree(run, tree, "long key not refused with 125",
                                                  status);
      return;
    }
    default:
      if (b % 4 == 0) Reopen(run, b / 4 % 2);
      CheckWalks(run, tree);
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const int kKeyLengths[] = {50, 45, 22, 4, 1, 100};
  static const size_t kCachePages[] = {4096, 8, 32};
  Run run;
  SetSyncWrites(run.engine, false);  // the files are throwaway
  SetPageCacheSize(run.engine, kCachePages[(data[0] / 6) % 3]);
  run.keyLength = kKeyLengths[data[0] % 6];
  run.trees[0].path = fuzz::TempPath("MODEL1.NDX");
  run.trees[1].path = fuzz::TempPath("MODEL2.NDX");
  for (Tree& tree : run.trees) {
    int created = Open(run, tree, kCreateIndex);
    // Only the catalogue's own key lengths must be accepted.
    bool ours = run.keyLength == 50 || run.keyLength == 45 || run.keyLength == 22;
    if (created != kStatusOk && !ours) return 0;
    if (created != kStatusOk) Disagree(run, tree, "the index cannot be created", created);
  }
  if (data[1] & 0x80) BulkFill(run, run.trees[0], (data[1] & 0x7F) * 4);
  for (size_t at = 2; at + 3 <= size; at += 3) {
    ++run.step;
    Operate(run, data[at], data[at + 1], data[at + 2]);
  }
  for (Tree& tree : run.trees) CheckWalks(run, tree);
  Reopen(run, 0);
  for (Tree& tree : run.trees) {
    CheckWalks(run, tree);
    Close(run, tree);
  }
  return 0;
}
