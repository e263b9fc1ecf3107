#include "transfer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "console/base/text.h"
#include "csv_io.h"
#include "exit_status.h"
#include "import_apply.h"
#include "import_input.h"
#include "json_io.h"
#include "output_stream.h"
#include "record_columns.h"
#include "records/form_values.h"
#include "text_codec.h"
#include "tool_catalogue.h"

namespace taplog::tool {
namespace {

struct FileCloser {
  bool owned = true;  // standard input stays open
  void operator()(std::FILE* file) const {
    if (file != nullptr && owned) std::fclose(file);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

constexpr size_t kUnknownColumnsNamed = 5;  // named in the line; the rest counted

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
      NoteUnknownColumn(line, name);
    } else if (role >= 0) {
      // Two columns for one field: the second one is the fault.
      if (std::count(roles_.begin(), roles_.end(), role) > 1)
        AddFault(line, "column \"" + ShownText(name) + "\" is given twice");
    }
  }

  void Row(const SourceRow& row) override {
    ++handed_;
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
      const std::string* tape = given.value[FieldIndex(FieldId::TAPENO)];
      if (!tapeGiven_ && (tape == nullptr || tape->find_first_not_of(' ') == std::string::npos))
        ++leadingWithoutTape_;
      else
        tapeGiven_ = true;
      suggestedTape_ = SuggestTapeNumber(record_.Get(FieldId::TAPENO));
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
    ++handed_;
    AddFault(line, message);
  }

  struct Fault {
    int line;
    std::string message;
  };
  // Every fault, in the order met; the unknown columns met before one row
  // (the header of a CSV file, the keys of one JSON object, however many
  // lines they take) are one fault line, at the line of the first.
  std::vector<Fault> Faults() const {
    std::vector<Fault> all = faults_;
    for (const UnknownColumns& unknown : unknown_) all.push_back({unknown.line, UnknownText(unknown)});
    return all;
  }
  bool HasFaults() const { return !faults_.empty() || !unknown_.empty(); }
  // Each unknown column counts as a fault of its own.
  size_t FaultCount() const {
    size_t count = faults_.size();
    for (const UnknownColumns& unknown : unknown_) count += unknown.count;
    return count;
  }
  uint64_t Rows() const { return rows_; }
  uint64_t EmptyRows() const { return emptyRows_; }
  const SpreadsheetSigns& Signs() const { return signs_; }
  // Sound rows without a tape number before the first that gives one: they
  // count on from the catalogue's highest, which this reading does not know.
  uint64_t LeadingWithoutTape() const { return leadingWithoutTape_; }

 protected:
  // A sound record from a row; the checking pass drops it.
  virtual void Take(TapeRecord&) {}

 private:
  struct UnknownColumns {
    uint64_t row;  // the rows handed on before them
    int line;
    size_t count;
    std::vector<std::string> names;  // the first few
  };

  void AddFault(int line, const std::string& message) { faults_.push_back({line, message}); }

  void NoteUnknownColumn(int line, const std::string& name) {
    if (unknown_.empty() || unknown_.back().row != handed_) unknown_.push_back({handed_, line, 0, {}});
    UnknownColumns& unknown = unknown_.back();
    if (unknown.names.size() < kUnknownColumnsNamed) unknown.names.push_back(name);
    ++unknown.count;
  }

  static std::string UnknownText(const UnknownColumns& unknown) {
    if (unknown.count == 1) return "unknown column \"" + ShownText(unknown.names[0]) + "\"";
    std::string text = std::to_string(unknown.count) + " unknown columns: ";
    for (size_t i = 0; i < unknown.names.size(); ++i)
      text += (i > 0 ? ", \"" : "\"") + ShownText(unknown.names[i]) + "\"";
    if (unknown.count > unknown.names.size())
      text += " and " + std::to_string(unknown.count - unknown.names.size()) + " more";
    return text;
  }

  const bool csv_;
  std::vector<std::string> unguarded_;  // values of the row with their apostrophe taken off
  std::vector<int> roles_;
  std::vector<Fault> faults_;
  std::vector<UnknownColumns> unknown_;
  TapeRecord record_{};
  std::string suggestedTape_ = std::string(LayoutOf(FieldId::TAPENO).width, ' ');
  SpreadsheetSigns signs_;
  bool tapeGiven_ = false;
  uint64_t leadingWithoutTape_ = 0;
  uint64_t rows_ = 0;
  uint64_t emptyRows_ = 0;
  uint64_t handed_ = 0;  // rows and faulty rows the reader handed on
};

// Hands every sound record to put while the file has shown no fault; when
// put refuses one, the reading stops.
class RecordFeed : public RowRecords {
 public:
  RecordFeed(FileFormat format, BoundedInput& input, std::function<bool(TapeRecord&)> put)
      : RowRecords(format), input_(input), put_(std::move(put)) {}

 protected:
  void Take(TapeRecord& record) override {
    if (HasFaults()) return;  // nothing of this file goes in
    if (!put_(record)) input_.Halt();
  }

 private:
  BoundedInput& input_;
  std::function<bool(TapeRecord&)> put_;
};

// One reading of the file through its bounds; false when the reader
// stopped (a fault of the file, a read error, or the bounds).
bool ReadBounded(BoundedInput& input, FileFormat format, RowRecords& rows, uint64_t maxRows,
                 std::string& error, bool& tooMany) {
  RowBound bound(rows, input, maxRows);
  const bool read = input.File() != nullptr && ReadRows(input.File(), format, bound, error);
  if (input.File() == nullptr) error = "the file cannot be read";
  tooMany = bound.TooMany();
  return read;
}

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
               Counted(rows.FaultCount(), "fault").c_str(), path.c_str());
}

// The import file ("-" is standard input) and, for one that cannot be read
// twice (a pipe, a device, standard input), the spool of its records.
struct ImportSource {
  FileHandle file;
  std::string name;  // for the messages
  FileFormat format = FileFormat::Csv;
  bool canReadTwice = false;
  RecordSpool spool;
};

bool OpenImportSource(const std::string& path, std::FILE* in, ImportSource& source,
                      std::FILE* err) {
  source.name = path == "-" ? "standard input" : path;
  if (path == "-") {
    source.file = FileHandle(in, FileCloser{false});
  } else {
    source.file.reset(std::fopen(path.c_str(), "rb"));
    if (!source.file) {
      std::fprintf(err, "taplog-tool: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
      return false;
    }
    struct stat info {};
    source.canReadTwice = fstat(fileno(source.file.get()), &info) == 0 && S_ISREG(info.st_mode);
  }
  if (source.canReadTwice || source.spool.Open()) return true;
  std::fprintf(err, "taplog-tool: cannot make a temporary file: %s; nothing imported\n",
               std::strerror(source.spool.Error()));
  return false;
}

// What the first reading found in a sound file.
struct CheckedRows {
  uint64_t rows = 0;
  uint64_t emptyRows = 0;
  uint64_t leadingWithoutTape = 0;  // RowRecords::LeadingWithoutTape
  std::string counterNote;          // SpreadsheetSigns::CounterNote
};

// The tape numbers of the leading rows without one, given as Add suggests
// them once the catalogue is open: the first as the catalogue's highest
// counted on, each next one counted on from the one before. The rows after
// them already count on from the row before (RowRecords).
struct LeadingTapeNumbers {
  uint64_t left = 0;
  std::string next;

  void Apply(TapeRecord& record) {
    if (left == 0) return;
    --left;
    record.Set(FieldId::TAPENO, next);
    next = SuggestTapeNumber(next);
  }
};

// The second step: every record goes into the catalogue, from the spool or
// from a second reading of the file.
void AddRecords(ImportWriter& writer, ImportSource& source, const StopSignals& stop,
                const ImportRoom& room, LeadingTapeNumbers& leading) {
  const auto append = [&writer, &leading](TapeRecord& record) {
    leading.Apply(record);
    return writer.Append(record);
  };
  RecordSpool& spool = source.spool;
  if (!source.canReadTwice) {
    TapeRecord record;
    if (!spool.Rewind()) {
      writer.GiveUp(ImportEnd::Failed, spool.Error(), "the temporary copy");
      return;
    }
    while (spool.Get(record) && append(record)) {
    }
    if (spool.Error() != 0) writer.GiveUp(ImportEnd::Failed, spool.Error(), "the temporary copy");
    return;
  }
  std::rewind(source.file.get());
  BoundedInput input(source.file.get(), stop);
  RecordFeed adder(source.format, input, append);
  std::string error;
  bool tooMany = false;
  if (!ReadBounded(input, source.format, adder, room.records, error, tooMany) || adder.HasFaults())
    writer.GiveUp(stop.Requested() ? ImportEnd::Stopped : ImportEnd::ReadOtherwise);
}

int Stopped(const StopSignals& stop, std::FILE* err) {
  std::fprintf(err, "taplog-tool: import stopped: nothing added\n");
  return stop.ExitStatus();
}

// The first step: reads the whole input through its bounds and checks every
// row (the records of a spooled input go to its spool), counting the rows
// with records and the empty ones. Gives -1 to go on, or the exit status
// after the message.
int CheckEveryRow(ImportSource& source, const ImportRoom& room, const std::string& tableName,
                  const StopSignals& stop, CheckedRows& checked, std::FILE* err) {
  BoundedInput input(source.file.get(), stop);
  RowRecords checker(source.format);
  RecordFeed spooler(source.format, input,
                     [&source](TapeRecord& record) { return source.spool.Put(record); });
  RowRecords& reader = source.canReadTwice ? checker : spooler;
  std::string error;
  bool tooMany = false;
  const bool read = ReadBounded(input, source.format, reader, room.records, error, tooMany);
  if (stop.Requested()) return Stopped(stop, err);
  if (input.RowTooLong() || tooMany) {
    const std::string why =
        tooMany ? TooLargeText(room, 0, false, tableName)
                : "too large: more than 1 MiB without the end of a row, longer than any row of "
                  "records";
    std::fprintf(err, "taplog-tool: %s: %s; nothing imported\n", source.name.c_str(), why.c_str());
    return kExitFailed;
  }
  if (source.spool.Error() != 0) {
    std::fprintf(err, "taplog-tool: cannot copy %s to a temporary file: %s; nothing imported\n",
                 source.name.c_str(), std::strerror(source.spool.Error()));
    return kExitFailed;
  }
  if (!read || reader.HasFaults()) {
    ReportFaults(source.name, reader, error, err);
    return kExitFailed;
  }
  checked.rows = reader.Rows();
  checked.emptyRows = reader.EmptyRows();
  checked.leadingWithoutTape = reader.LeadingWithoutTape();
  checked.counterNote = reader.Signs().CounterNote();
  return -1;
}

// The second step, with the catalogue open: the rows checked go in, all or
// nothing. Gives the exit status after the message.
int AddEveryRow(ToolCatalogue& catalogue, ImportSource& source, const ImportRoom& room,
                const StopSignals& stop, const CheckedRows& checked, std::FILE* err) {
  const uint64_t rows = checked.rows;
  const std::string& tableName = catalogue.files.tableName;
  const ImportRoom roomNow = RoomForRecords(tableName);
  if (stop.Requested()) return Stopped(stop, err);
  if (rows > roomNow.records) {
    std::fprintf(err, "taplog-tool: %s: %s; nothing imported\n", source.name.c_str(),
                 TooLargeText(roomNow, rows, true, tableName).c_str());
    return kExitFailed;
  }
  if (rows == 0) return kExitSuccess;
  LeadingTapeNumbers leading;
  leading.left = checked.leadingWithoutTape;
  if (leading.left > 0) {
    TapeRecord next;
    PrepareNewRecord(catalogue.engine, catalogue.files, next);  // as Add suggests it
    leading.next = next.Get(FieldId::TAPENO);
  }
  ImportWriter writer(catalogue, stop);
  if (writer.Begin()) AddRecords(writer, source, stop, room, leading);
  const ImportOutcome outcome = writer.Finish(rows);
  switch (outcome.end) {
    case ImportEnd::Added: return kExitSuccess;
    case ImportEnd::Stopped: return Stopped(stop, err);
    case ImportEnd::Failed:
      std::fprintf(err, "taplog-tool: %s: nothing imported\n", WriteFailureText(outcome).c_str());
      return kExitFailed;
    case ImportEnd::ReadOtherwise:
      break;
  }
  std::fprintf(err, "taplog-tool: %s read differently the second time; nothing imported\n",
               source.name.c_str());
  return kExitFailed;
}

}  // namespace

FileFormat FormatOfName(const std::string& path) {
  // Five is the length of ".json", and a shorter name cannot end in it. "TAPES.JSON" is lowered to
  // ".json" and matches; "-" is CSV.
  if (path.size() < 5) return FileFormat::Csv;
  std::string tail = path.substr(path.size() - 5);
  for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return tail == ".json" ? FileFormat::Json : FileFormat::Csv;
}

int RunExport(const std::string& baseName, FileFormat format, std::FILE* out, std::FILE* err) {
  ToolCatalogue catalogue(err);
  if (!OpenToolCatalogueForOutput(catalogue, baseName, out)) return kExitFailed;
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

int RunImport(const std::string& baseName, const std::string& path, FileFormat format,
              std::FILE* in, std::FILE* out, std::FILE* err) {
  StopSignals stop;
  ImportSource source;
  source.format = format;
  if (!OpenImportSource(path, in, source, err)) return kExitFailed;
  const std::string tableName = baseName + ".DBF";
  const ImportRoom room = RoomForRecords(tableName);
  CheckedRows checked;
  const int refused = CheckEveryRow(source, room, tableName, stop, checked, err);
  if (refused >= 0) return refused;

  ToolCatalogue catalogue(err);
  OpenToolCatalogue(catalogue, baseName, true);
  const int status = AddEveryRow(catalogue, source, room, stop, checked, err);
  CloseToolCatalogue(catalogue);
  if (status != kExitSuccess) return status;
  std::fprintf(out, "%s imported into %s", Counted(checked.rows, "record").c_str(),
               baseName.c_str());
  if (checked.emptyRows > 0)
    std::fprintf(out, " (%s passed over)", Counted(checked.emptyRows, "empty row").c_str());
  std::fprintf(out, "\n");
  if (!checked.counterNote.empty())
    std::fprintf(err, "taplog-tool: note: %s: %s\n", source.name.c_str(),
                 checked.counterNote.c_str());
  return kExitSuccess;
}

}  // namespace taplog::tool
