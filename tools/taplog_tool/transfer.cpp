#include "transfer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "catalogue/index_rebuild.h"
#include "catalogue/record_storage.h"
#include "console/program_end.h"
#include "console/text.h"
#include "csv_io.h"
#include "json_io.h"
#include "output_stream.h"
#include "record_columns.h"
#include "records/record_form.h"
#include "tool_catalogue.h"

namespace taplog::tool {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

bool ReadRows(std::FILE* file, FileFormat format, RowSink& sink, std::string& error) {
  return format == FileFormat::Json ? ReadJson(file, sink, error) : ReadCsv(file, sink, error);
}

// Maps the file's columns to fields and makes a record of each row.
class RowRecords : public RowSink {
 public:
  explicit RowRecords(FileFormat format) : csv_(format == FileFormat::Csv) {}

  void Column(int column, const std::string& name, int line) override {
    const int role = ColumnRoleOf(name);
    if (static_cast<size_t>(column) >= roles_.size()) roles_.resize(static_cast<size_t>(column) + 1);
    roles_[static_cast<size_t>(column)] = role;
    if (role == kUnknownColumn) {
      AddFault(line, "unknown column \"" + name + "\"");
    } else if (role >= 0) {
      // Two columns for one field: the second one is the fault.
      if (std::count(roles_.begin(), roles_.end(), role) > 1)
        AddFault(line, "column \"" + name + "\" is given twice");
    }
  }

  void Row(const SourceRow& row) override {
    FieldValues given;
    bool anyText = false;
    unguarded_.resize(row.values.size());
    for (size_t i = 0; i < row.values.size(); ++i) {
      const int role = roles_[static_cast<size_t>(row.columns[i])];
      if (role < 0) continue;
      if (given.value[static_cast<size_t>(role)] != nullptr) continue;  // a twice-given column
      const std::string* value = &row.values[i];
      if (csv_ && !value->empty() && (*value)[0] == '\'') {
        unguarded_[i] = UnguardFormula(*value);
        value = &unguarded_[i];
      }
      given.value[static_cast<size_t>(role)] = value;
    }
    given.csv = csv_;
    given.suggestedTape = suggestedTape_;
    for (const std::string& value : row.values) anyText |= !value.empty();
    if (!anyText) {
      ++emptyRows_;
      return;
    }
    ++rows_;
    const std::vector<std::string> faults = RecordFromValues(given, record_);
    if (faults.empty()) {
      suggestedTape_ = SuggestTapeNumber(record_.Get(TAPENO));
      if (csv_) signs_.Take(given, row.line);
      Take(record_);
      return;
    }
    std::string message;
    for (const std::string& fault : faults) message += (message.empty() ? "" : "; ") + fault;
    AddFault(row.line, message);
  }

  void RowFault(int line, int, const std::string& message) override {
    ++rows_;
    AddFault(line, message);
  }

  struct Fault {
    int line;
    std::string message;
  };
  const std::vector<Fault>& Faults() const { return faults_; }
  uint64_t Rows() const { return rows_; }
  uint64_t EmptyRows() const { return emptyRows_; }
  const SpreadsheetSigns& Signs() const { return signs_; }

 protected:
  // The tape number a first row without one takes.
  void SuggestFirstTape(const std::string& tape) { suggestedTape_ = tape; }
  // A sound record from a row; the checking pass drops it.
  virtual void Take(TapeRecord&) {}

 private:
  void AddFault(int line, const std::string& message) { faults_.push_back({line, message}); }

  const bool csv_;
  std::vector<std::string> unguarded_;  // values of the row with their apostrophe taken off
  std::vector<int> roles_;
  std::vector<Fault> faults_;
  TapeRecord record_{};
  std::string suggestedTape_ = std::string(kFields[TAPENO].width, ' ');
  SpreadsheetSigns signs_;
  uint64_t rows_ = 0;
  uint64_t emptyRows_ = 0;
};

// The second reading: every record goes into the catalogue.
class RecordAdder : public RowRecords {
 public:
  RecordAdder(ToolCatalogue& catalogue, FileFormat format, bool bulk, uint64_t expected)
      : RowRecords(format), catalogue_(catalogue), bulk_(bulk) {
    if (bulk_) ReserveEntries(entries_, static_cast<uint32_t>(std::min<uint64_t>(expected, UINT32_MAX)));
    TapeRecord next;
    PrepareNewRecord(catalogue.engine, catalogue.files, next);  // as Add suggests it
    SuggestFirstTape(next.Get(TAPENO));
  }
  IndexEntries& Entries() { return entries_; }
  uint64_t Added() const { return added_; }

 protected:
  void Take(TapeRecord& record) override {
    if (!Faults().empty()) return;  // the file changed: nothing more goes in
    ToolCatalogue& c = catalogue_;
    if (!bulk_) {
      AddRecord(c.con, c.engine, c.files, record);
    } else {
      NormaliseRecord(record);
      int status = 0;
      uint32_t recordNumber = 0;
      WriteRecord(c.engine, c.files.tableHandle, status, recordNumber, record.Image());
      if (status != kStatusOk)
        FatalDatabaseError(c.con, c.engine, c.files,
                           " /Can't write record to [" + c.files.tableName + "] ", status);
      GatherKeys(entries_, record, recordNumber);
    }
    ++added_;
  }

 private:
  ToolCatalogue& catalogue_;
  bool bulk_;
  IndexEntries entries_;
  uint64_t added_ = 0;
};

void ReportFaults(const std::string& path, const RowRecords& rows, const std::string& fileError,
                  std::FILE* err) {
  std::vector<RowRecords::Fault> faults = rows.Faults();
  std::stable_sort(faults.begin(), faults.end(),
                   [](const auto& a, const auto& b) { return a.line < b.line; });
  for (const auto& fault : faults)
    std::fprintf(err, "taplog-tool: %s: line %d: %s\n", path.c_str(), fault.line,
                 fault.message.c_str());
  if (!fileError.empty()) {
    std::fprintf(err, "taplog-tool: %s: %s\n", path.c_str(), fileError.c_str());
    std::fprintf(err, "taplog-tool: nothing imported\n");
    return;
  }
  std::fprintf(err, "taplog-tool: nothing imported: %s in %s\n",
               Counted(faults.size(), "fault").c_str(), path.c_str());
}

// Reads a file that cannot be read twice (standard input, a pipe) into a
// temporary file.
FileHandle CopyToTemporary(std::FILE* from, const std::string& path, std::FILE* err) {
  FileHandle copy(std::tmpfile());
  if (!copy) {
    std::fprintf(err, "taplog-tool: cannot make a temporary file: %s\n", std::strerror(errno));
    return copy;
  }
  std::vector<char> chunk(1 << 16);
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), from)) > 0)
    if (std::fwrite(chunk.data(), 1, got, copy.get()) != got) {
      std::fprintf(err, "taplog-tool: cannot copy %s: %s\n", path.c_str(), std::strerror(errno));
      return nullptr;
    }
  if (std::ferror(from)) {
    std::fprintf(err, "taplog-tool: cannot read %s\n", path.c_str());
    return nullptr;
  }
  std::rewind(copy.get());
  return copy;
}

FileHandle OpenImportFile(const std::string& path, std::FILE* in, std::FILE* err) {
  if (path == "-") return CopyToTemporary(in, "standard input", err);
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    std::fprintf(err, "taplog-tool: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return file;
  }
  struct stat info {};
  if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)) return file;
  return CopyToTemporary(file.get(), path, err);
}

// Takes the records added since the table held oldCount out again: the table
// is cut back and the indexes are built anew from what remains.
void TakeBackAdded(ToolCatalogue& catalogue, uint32_t oldCount) {
  ToolCatalogue& c = catalogue;
  SetSyncWrites(c.engine, true);  // the closes below force the files to the disk
  int status = 0;
  TruncateTable(c.engine, c.files.tableHandle, status, oldCount);
  if (status != kStatusOk)
    FatalDatabaseError(c.con, c.engine, c.files, "Failed to access: " + c.files.tableName, status);
  CloseIndexFiles(c.con, c.engine, c.files);
  CloseTableFile(c.con, c.engine, c.files);
  RebuildIndexesFromTable(c.con, c.engine, c.files);
  OpenDatabaseFiles(c.con, c.engine, c.files);
}

// Builds the three indexes from the gathered keys (the catalogue was empty).
void BuildIndexesInOneGo(ToolCatalogue& catalogue, IndexEntries& entries) {
  ToolCatalogue& c = catalogue;
  SetSyncWrites(c.engine, true);  // the table's close forces it to the disk
  CloseIndexFiles(c.con, c.engine, c.files);
  CloseTableFile(c.con, c.engine, c.files);
  WriteIndexTemps(c.con, c.engine, c.files, entries);
  CommitIndexTemps(c.con, c.files);
  OpenDatabaseFiles(c.con, c.engine, c.files);
}

}  // namespace

FileFormat FormatOfName(const std::string& path) {
  if (path.size() < 5) return FileFormat::Csv;
  std::string tail = path.substr(path.size() - 5);
  for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return tail == ".json" ? FileFormat::Json : FileFormat::Csv;
}

int RunExport(const std::string& baseName, FileFormat format, std::FILE* out, std::FILE* err) {
  ToolCatalogue catalogue(err);
  try {
    if (!OpenToolCatalogue(catalogue, baseName, false)) {
      RemoveEmptyOutputFile(out);
      return 2;
    }
  } catch (const ProgramEnd&) {  // refused by the catalogue layer, which has said why
    RemoveEmptyOutputFile(out);
    throw;
  }
  OutputStream output(out);
  const std::vector<std::string>& columns = ExportColumns();
  std::vector<std::string> values;
  std::string& text = output.Text();
  bool first = true;
  if (format == FileFormat::Csv) {
    AppendCsvRecord(columns, text);
  } else {
    text += "[\n";
  }
  ForEachInTapeOrder(catalogue, [&](const TapeRecord& record, uint32_t) {
    ExportValues(record, catalogue.codes, values);
    if (format == FileFormat::Csv) {
      for (std::string& value : values)
        if (NeedsFormulaGuard(value)) value = GuardFormula(value);
      AppendCsvRecord(values, text);
    } else {
      if (!first) text += ",\n";
      AppendJsonObject(columns, values, text);
    }
    first = false;
    output.FlushWhenLarge();
    return !output.Failed();
  });
  if (format == FileFormat::Json) text += first ? "]\n" : "\n]\n";
  output.Flush();
  CloseToolCatalogue(catalogue);
  return FinishOutput(output, "export", err);
}

bool AddImportedRows(ToolCatalogue& catalogue, std::FILE* file, FileFormat format,
                     uint64_t rowCount) {
  if (rowCount == 0) return true;
  const uint32_t oldCount = RecordCount(catalogue.engine, catalogue.files.tableHandle);
  const bool bulk = oldCount == 0;
  MarkCatalogueChanging(catalogue.con, catalogue.files);
  RecordAdder adder(catalogue, format, bulk, rowCount);
  std::string error;
  const bool read = ReadRows(file, format, adder, error);
  if (!read || !adder.Faults().empty() || adder.Added() != rowCount) {
    TakeBackAdded(catalogue, oldCount);
    return false;
  }
  if (bulk) BuildIndexesInOneGo(catalogue, adder.Entries());
  return true;
}

int RunImport(const std::string& baseName, const std::string& path, FileFormat format,
              std::FILE* in, std::FILE* out, std::FILE* err) {
  FileHandle file = OpenImportFile(path, in, err);
  if (!file) return 2;
  RowRecords checked(format);
  std::string error;
  if (!ReadRows(file.get(), format, checked, error) || !checked.Faults().empty()) {
    ReportFaults(path, checked, error, err);
    return 2;
  }
  ToolCatalogue catalogue(err);
  OpenToolCatalogue(catalogue, baseName, true);
  std::rewind(file.get());
  const bool added = AddImportedRows(catalogue, file.get(), format, checked.Rows());
  CloseToolCatalogue(catalogue);
  if (!added) {
    std::fprintf(err, "taplog-tool: %s read differently the second time; nothing imported\n",
                 path.c_str());
    return 2;
  }
  std::fprintf(out, "%s imported into %s", Counted(checked.Rows(), "record").c_str(),
               baseName.c_str());
  if (checked.EmptyRows() > 0)
    std::fprintf(out, " (%s passed over)", Counted(checked.EmptyRows(), "empty row").c_str());
  std::fprintf(out, "\n");
  const std::string note = checked.Signs().CounterNote();
  if (!note.empty()) std::fprintf(err, "taplog-tool: note: %s: %s\n", path.c_str(), note.c_str());
  return 0;
}

}  // namespace taplog::tool
