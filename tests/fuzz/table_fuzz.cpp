// Arbitrary bytes as a table file: open it, read every record the header
// counts (bounded), and close. Inputs of odd length close without rewriting
// (close mode 2); the others also write and append a record, cut the table
// back, close normally and read the result again. Nothing may crash, hang or
// read outside the file; a record number outside 1..count must give 113.
#include <string>

#include "catalogue/engine/table_engine.h"
#include "fuzz_support.h"

namespace {

using namespace taplog;

constexpr uint32_t kMaxRecords = 2048;

// Reads records 1..count (bounded); gives the first record read, if any.
std::string ReadAll(TableEngine& engine, int handle) {
  uint32_t count = RecordCount(engine, handle);
  std::string buffer, first;
  int status = 0;
  for (uint32_t r = 1; r <= count && r <= kMaxRecords; ++r) {
    ReadRecord(engine, handle, status, r, buffer);
    if (status == kStatusOk && r == 1) first = buffer;
  }
  ReadRecord(engine, handle, status, 0, buffer);
  if (status == kStatusOk) fuzz::Broken("ReadRecord 0 succeeded", status);
  ReadRecord(engine, handle, status, count + 1, buffer);
  if (status == kStatusOk && count < UINT32_MAX) {
    fuzz::Broken("ReadRecord past the record count succeeded", status);
  }
  return first;
}

void Change(TableEngine& engine, int handle, const std::string& first) {
  int status = 0;
  uint32_t count = RecordCount(engine, handle);
  uint32_t number = 1;
  WriteRecord(engine, handle, status, number, first);
  number = 0;
  WriteRecord(engine, handle, status, number, first);
  if (status == kStatusOk && number != count + 1) {
    fuzz::Broken("append gave an unexpected record number", status);
  }
  std::string wrongLength = first + "x";
  number = 0;
  WriteRecord(engine, handle, status, number, wrongLength);
  if (status == kStatusOk) fuzz::Broken("a record of the wrong length was written", status);
  TruncateTable(engine, handle, status, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::TempPath("FUZZ.DBF");
  fuzz::WriteBytes(path, data, size);
  TableEngine engine;
  SetSyncWrites(engine, false);  // the files are throwaway copies
  int handle = 0, status = 0;
  OpenTable(engine, handle, status, path, 3, kOpenExisting);
  if (status != kStatusOk) {
    if (handle != 0) fuzz::Broken("failed open left a handle", status);
    return 0;
  }
  std::string first = ReadAll(engine, handle);
  if (size % 2 == 1 || first.empty()) {
    CloseTable(engine, handle, status, kCloseNoRewrite);
    return 0;
  }
  Change(engine, handle, first);
  CloseTable(engine, handle, status, kCloseStopOnError);
  OpenTable(engine, handle, status, path, 3, kOpenExisting);
  if (status != kStatusOk) fuzz::Broken("a table the engine closed does not open again", status);
  ReadAll(engine, handle);
  CloseTable(engine, handle, status, kCloseNoRewrite);
  return 0;
}
