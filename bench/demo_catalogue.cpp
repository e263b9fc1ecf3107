/*
 * Builds the demonstration catalogue in a fresh temporary folder and runs the program on it for
 * the benchmarks. PrepareDemoFolder makes the folder, enters it and has BuildDemoCatalogue write
 * the table, the indexes and the configuration there. The files are found through the current
 * folder, so a DemoSession must be created while that folder is still current. RunDemoBench wraps
 * the whole run and turns failures into messages and an exit code.
 */
#include "demo_catalogue.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_layout.h"
#include "catalogue/record_storage.h"
#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "catalogue_generator.h"
#include "config/configuration.h"
#include "console/base/program_end.h"
#include "records/code_tables.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

namespace taplog::bench {

const char* const kDemoBaseName = "SAMPLE";

void Check(int status, const std::string& what) {
  if (status != kStatusOk) {
    throw BenchFailure(what + ": table engine status " + std::to_string(status));
  }
}

// Appends the records first while collecting their keys in memory, then builds each index in one
// go from sorted keys. Memory therefore grows with the number of records.
void BuildDemoCatalogue(uint32_t records) {
  CatalogueFiles names;
  NameCatalogueFiles(names, kDemoBaseName);
  TableEngine engine;
  SetSyncWrites(engine, false);

  int status = 0;
  int table = 0;
  OpenTable(engine, table, status, names.tableName, 3, kCreateTable);
  Check(status, "create " + names.tableName);
  for (const FieldLayout& field : kFields) {
    int fieldNumber = 0;
    DefineField(engine, table, status, fieldNumber, field.name, "C", field.width, 0);
    Check(status, std::string("define ") + field.name);
  }
  EndDefinition(engine, table, status);
  Check(status, "end definition");

  std::string keys[kIndexCount];
  std::vector<uint32_t> numbers[kIndexCount];
  for (int i = 0; i < kIndexCount; ++i) {
    // Keys are packed end to end, so entry n starts at n * keyLength and belongs to numbers[i][n].
    // The cast makes the product 64 bits wide on 64-bit systems; 100 million keys of 50 bytes
    // would overflow 32 bits.
    keys[i].reserve(static_cast<size_t>(records) * kIndexLayouts[i].keyLength);
    numbers[i].reserve(records);
  }
  const CatalogueShape shape{records, kDemoSeed};
  TapeRecord record;
  for (uint32_t index = 0; index < records; ++index) {
    GenerateRecord(shape, index, record);
    // Has to come before both the write and the key cutting, so that the keys match the stored
    // bytes.
    NormaliseRecord(record);
    uint32_t number = 0;
    WriteRecord(engine, table, status, number, record.Image());
    Check(status, "append record");
    for (int i = 0; i < kIndexCount; ++i) {
      // IndexKey counts indexes from 0, while CutKey and KeyOf count from 1.
      keys[i] += IndexKey(record, i);
      numbers[i].push_back(number);
    }
  }
  CloseTable(engine, table, status, kCloseStopOnError);
  Check(status, "close " + names.tableName);

  for (int i = 0; i < kIndexCount; ++i) {
    int handle = 0, unique = 0, keyType = 0;
    int keyLength = kIndexLayouts[i].keyLength;
    std::string expression = kIndexLayouts[i].expression;
    OpenIndex(engine, handle, status, names.indexNames[i], 3, unique, expression, keyLength,
              keyType, kCreateIndex);
    Check(status, "create " + names.indexNames[i]);
    // Keys and record numbers are sorted together, since BuildIndex takes them as matching lists.
    SortIndexEntries(keys[i], numbers[i], keyLength);
    BuildIndex(engine, handle, status, keys[i], numbers[i]);
    Check(status, "build " + names.indexNames[i]);
    CloseIndex(engine, handle, status);
    Check(status, "close " + names.indexNames[i]);
    // Swapping with an empty temporary releases the memory, which clear() need not do, before the
    // next index is sorted.
    std::string().swap(keys[i]);
    std::vector<uint32_t>().swap(numbers[i]);
  }

  // SaveConfiguration replaces an existing file only.
  const std::string configName = ConfigurationFileName(kDemoBaseName);
  std::ofstream(configName, std::ios::binary).close();
  Settings settings;
  settings.ColourOn = true;
  CodeTables codes;
  LoadBuiltInCodeTables(codes);
  if (!SaveConfiguration(kDemoBaseName, settings, codes)) {
    throw BenchFailure("cannot write " + configName);
  }
}

std::string MakeBenchFolder(const std::string& bench, uint32_t records) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/taplog-" +
                        bench + "-" + std::to_string(records) + "-XXXXXX";
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer with a
  // terminating zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw BenchFailure("mkdtemp " + pattern + " failed");
  return name.data();
}

void ChangeFolder(const std::string& folder) {
  if (chdir(folder.c_str()) != 0) throw BenchFailure("cannot enter " + folder);
}

// An empty path means that no folder was made. The error_code overload is used because an
// exception must not leave a destructor.
BenchFolder::~BenchFolder() {
  if (path.empty()) return;
  if (keep) {
    std::fprintf(stderr, "%s: kept %s\n", bench.c_str(), path.c_str());
  } else {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
}

void PrepareDemoFolder(BenchFolder& folder, uint32_t records) {
  // The path is stored before the build starts, so the destructor also handles the folder of a
  // build that fails.
  folder.path = MakeBenchFolder(folder.bench, records);
  ChangeFolder(folder.path);
  std::fprintf(stderr, "%s: building %u records in %s ...\n", folder.bench.c_str(), records,
               folder.path.c_str());
  const auto start = std::chrono::steady_clock::now();
  BuildDemoCatalogue(records);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "%s: built in %.1f s\n", folder.bench.c_str(), seconds);
}

// Returns 0 for text that is no usable size: 250k gives 250000, 1.5M gives 1500000, and 12x gives
// 0. Sizes above 4e9 are refused because uint32_t ends at 4294967295.
uint32_t ParseSize(const char* text) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text) return 0;
  if (*end == 'k' || *end == 'K') value *= 1e3, ++end;
  if (*end == 'm' || *end == 'M') value *= 1e6, ++end;
  if (*end != '\0' || value < 0 || value > 4e9) return 0;
  return static_cast<uint32_t>(value);
}

bool ReadDemoArguments(int argc, char** argv, const char* bench, uint32_t& records, bool& keep) {
  records = 1000000;
  keep = false;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--keep") == 0) {
      keep = true;
    } else if (uint32_t n = ParseSize(argv[a]); n >= 100) {
      records = n;
    } else {
      std::fprintf(stderr, "usage: %s [--keep] [records] (at least 100)\n", bench);
      return false;
    }
  }
  return true;
}

// Catching here also unwinds the body, so its BenchFolder and session objects are destroyed before
// the message is printed. Each handled failure gives exit code 1.
int RunDemoBench(const char* bench, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", bench, e.what());
  } catch (const ProgramEnd& end) {
    std::fprintf(stderr, "%s: the program ended (exit code %d)\n", bench, end.exitCode);
  } catch (const CatalogueFailure& failure) {
    for (const std::string& line : failure.lines) std::fprintf(stderr, "%s: %s\n", bench, line.c_str());
  }
  return 1;
}

// The key is queued before StartUp so that it is waiting when the program first reads one; the
// single pass of the main loop then paints the main screen.
DemoSession::DemoSession() {
  AttachBackend(con, backend);
  backend.Type("d");
  app = std::make_unique<App>(con);
  StartUp(*app);
  MainLoopPass(*app);
}

// Swallows failures while closing, since an exception leaving a destructor would end the process.
DemoSession::~DemoSession() {
  try {
    CloseDatabaseFiles(app->engine, app->files);
  } catch (...) {
  }
}

}  // namespace taplog::bench
