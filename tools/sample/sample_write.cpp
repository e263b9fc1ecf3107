// Writing the demonstration catalogue: the table and its three indexes
// through the table engine, the configuration through its own writer.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "catalogue/catalogue_layout.h"
#include "catalogue/clean_close_note.h"
#include "catalogue/record_storage.h"
#include "catalogue/engine/table_engine.h"
#include "console/base/files.h"
#include "sample/sample_builder.h"

namespace taplog::sample {
namespace {

constexpr int kDbaseThree = 3;

// The files are written with the program's own short names, in the output
// folder itself (the file helpers take names of at most 64 characters, and
// the folder's path may be longer); shown is the folder as the caller gave
// it, for messages.
struct OutputNames {
  std::string shown;  // "" or the folder followed by "/"
  std::string table;
  std::string indexes[kIndexCount];
  std::string configuration;
  std::string Shown(const std::string& name) const { return shown + name; }
};

OutputNames NamesIn(const std::string& directory) {
  OutputNames names;
  names.shown = directory.empty() ? "" : directory + "/";
  names.table = std::string(kSampleBaseName) + ".DBF";
  for (int i = 0; i < kIndexCount; ++i)
    names.indexes[i] = kSampleBaseName + std::to_string(i + 1) + ".NDX";
  names.configuration = ConfigurationFileName(kSampleBaseName);
  return names;
}

// Works in another folder for its lifetime and goes back to the one it was
// started in.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) {
    if (folder.empty()) {
      entered_ = true;
      return;
    }
    previous_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (previous_ < 0) {
      error_ = errno;
      return;
    }
    entered_ = chdir(folder.c_str()) == 0;
    if (!entered_) error_ = errno;
  }
  ~InFolder() {
    if (previous_ < 0) return;
    if (entered_) (void)!fchdir(previous_);
    close(previous_);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  bool Entered() const { return entered_; }
  int Error() const { return error_; }

 private:
  int previous_ = -1;
  bool entered_ = false;
  int error_ = 0;
};

void RemoveOutput(const OutputNames& names) {
  std::remove(names.table.c_str());
  for (const std::string& index : names.indexes) std::remove(index.c_str());
  std::remove(names.configuration.c_str());
  std::remove((std::string(kSampleBaseName) + ".RUN").c_str());
}

// False with the file's name and the engine's message when status is not 0.
bool EngineOk(int status, const std::string& file, const std::string& doing,
              std::string& error) {
  if (status == kStatusOk) return true;
  std::string text;
  ErrorText(status, text);
  error = file + ": " + doing + ": " + text + " (engine status " + std::to_string(status) + ")";
  return false;
}

bool CreateIndexes(TableEngine& engine, const OutputNames& names, int (&handles)[kIndexCount],
                   std::string& error) {
  for (int i = 0; i < kIndexCount; ++i) {
    int status = 0, unique = 0, keyType = 0;
    std::string expression = kIndexLayouts[i].expression;
    int keyLength = kIndexLayouts[i].keyLength;
    OpenIndex(engine, handles[i], status, names.indexes[i], kDbaseThree, unique, expression,
              keyLength, keyType, kCreateIndex);
    if (!EngineOk(status, names.Shown(names.indexes[i]), "cannot create", error)) return false;
  }
  return true;
}

bool CreateTable(TableEngine& engine, const OutputNames& names, int& table, std::string& error) {
  int status = 0;
  OpenTable(engine, table, status, names.table, kDbaseThree, kCreateTable);
  if (!EngineOk(status, names.Shown(names.table), "cannot create", error)) return false;
  for (const FieldLayout& field : kFields) {
    int number = 0;
    DefineField(engine, table, status, number, field.name, "C", field.width, 0);
    if (!EngineOk(status, names.Shown(names.table), std::string("field ") + field.name, error)) return false;
  }
  EndDefinition(engine, table, status);
  return EngineOk(status, names.Shown(names.table), "cannot finish the field list", error);
}

// Appends the record in stored form and adds its three keys, as the
// program's own Add does.
bool AppendRecord(TableEngine& engine, const OutputNames& names, int table,
                  const int (&indexes)[kIndexCount], TapeRecord record, std::string& error) {
  NormaliseRecord(record);
  int status = 0;
  uint32_t number = 0;
  WriteRecord(engine, table, status, number, record.Image());
  if (!EngineOk(status, names.Shown(names.table), "cannot append a record", error)) return false;
  for (int i = 0; i < kIndexCount; ++i) {
    AddKey(engine, indexes[i], status, IndexKey(record, i), number);
    if (!EngineOk(status, names.Shown(names.indexes[i]), "cannot add a key", error)) return false;
  }
  return true;
}

bool CloseAll(TableEngine& engine, const OutputNames& names, int& table,
              int (&indexes)[kIndexCount], std::string& error) {
  int status = 0;
  for (int i = 0; i < kIndexCount; ++i) {
    CloseIndex(engine, indexes[i], status);
    if (!EngineOk(status, names.Shown(names.indexes[i]), "cannot close", error)) return false;
  }
  CloseTable(engine, table, status, kCloseStopOnError);
  return EngineOk(status, names.Shown(names.table), "cannot close", error);
}

bool WriteCatalogueFiles(const SampleCatalogue& sample, const OutputNames& names,
                         std::string& error) {
  TableEngine engine;  // closes whatever a failure leaves open
  // Fresh files made by the build: a build stopped half way fails and runs
  // again, so nothing is gained by forcing every write to the disk.
  SetSyncWrites(engine, false);
  int indexes[kIndexCount] = {0, 0, 0};
  int table = 0;
  if (!CreateIndexes(engine, names, indexes, error)) return false;
  if (!CreateTable(engine, names, table, error)) return false;
  for (const TapeRecord& record : sample.records)
    if (!AppendRecord(engine, names, table, indexes, record, error)) return false;
  return CloseAll(engine, names, table, indexes, error);
}

// The run file with the note of a clean close, as the program leaves it
// at Quit: the first start of the demonstration catalogue then opens it as
// it is (a catalogue without that note counts as changed elsewhere and has
// its indexes rebuilt first).
bool WriteCleanCloseNoteFile(const OutputNames& names, std::string& error) {
  CatalogueFiles files;
  NameCatalogueFiles(files, kSampleBaseName);
  int errorNumber = 0;
  if (TakeRunLock(files.run, files.runName, errorNumber) != RunLockResult::kTaken) {
    error = names.Shown(files.runName) + ": cannot be written: " + std::strerror(errorNumber);
    return false;
  }
  if (!RecordCleanClose(files)) {
    error = names.Shown(files.runName) + ": the note of the close cannot be written";
    return false;
  }
  EndRun(files.run);
  return true;
}

bool WriteConfigurationFile(const SampleCatalogue& sample, const OutputNames& names,
                            std::string& error) {
  FileState fs;
  Settings settings = sample.settings;
  if (!WriteNewConfiguration(kSampleBaseName, settings, sample.tables, fs)) {
    error = names.Shown(names.configuration) + ": cannot be written: " +
            FileErrorText(FileErrorCode(fs));
    return false;
  }
  return true;
}

}  // namespace

bool WriteSampleCatalogue(const SampleCatalogue& sample, const std::string& directory,
                          std::string& error) {
  const OutputNames names = NamesIn(directory);
  InFolder folder(directory);
  if (!folder.Entered()) {
    error = directory + ": cannot be entered: " + std::strerror(folder.Error());
    return false;
  }
  if (WriteCatalogueFiles(sample, names, error) && WriteCleanCloseNoteFile(names, error) &&
      WriteConfigurationFile(sample, names, error))
    return true;
  RemoveOutput(names);
  return false;
}

bool BuildSampleCatalogue(const std::string& textPath, const std::string& directory,
                          SampleCatalogue& sample, std::string& error) {
  std::ifstream in(textPath, std::ios::binary);
  if (!in) {
    error = textPath + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseSampleCatalogue(text.str(), sample, error)) {
    error = textPath + ":" + error;
    return false;
  }
  return WriteSampleCatalogue(sample, directory, error);
}

}  // namespace taplog::sample
