// What an import reads, how much of it the catalogue could take, and where
// the records of an input that cannot be read twice wait meanwhile.
//
//   - RoomForRecords: how many new records the table can take: it may not
//     pass 2 GiB (the most a dBASE III table holds) nor the free space of
//     its disk.
//   - BoundedInput: the import file as the readers see it. It stops (a read
//     error for the reader) when a stop signal came, when its user halts it,
//     or when more than kMaxRowText bytes go by without the end of a row:
//     no row of a catalogue file is that long, and a file without line ends
//     (/dev/zero) must not fill the memory.
//   - RowBound: hands rows on while they fit the room, counting every row
//     (empty ones too, so an endless input ends), and halts the input after.
//   - RecordSpool: the sound records of a pipe or standard input, as table
//     images in an unnamed temporary file. It never holds more than the
//     room: an input that would need more is stopped while it is read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "catalogue/tape_record.h"
#include "source_rows.h"
#include "stop_signals.h"

namespace taplog::tool {

constexpr uint64_t kMaxTableBytes = uint64_t(1) << 31;  // 2 GiB
constexpr uint64_t kMaxRowText = uint64_t(1) << 20;     // 1 MiB

struct ImportRoom {
  uint64_t records = 0;  // new records that still fit
  bool byDisk = false;   // the disk's free space is the bound, not 2 GiB
};

// The room of tableName in the current folder; a table not there yet counts
// as a new, empty one.
ImportRoom RoomForRecords(const std::string& tableName);

// "too large: 5000 rows; the disk of TAPLOG.DBF has room for 1893 more
// records"; when the reading stopped before the rows were all counted,
// "too large: more rows than TAPLOG.DBF can take before it passes 2 GiB
// (3 more records)".
std::string TooLargeText(const ImportRoom& room, uint64_t rows, bool counted,
                         const std::string& tableName);

class BoundedInput {
 public:
  BoundedInput(std::FILE* from, const StopSignals& stop);
  ~BoundedInput();
  BoundedInput(const BoundedInput&) = delete;
  BoundedInput& operator=(const BoundedInput&) = delete;

  // What the readers read; nullptr when it could not be made.
  std::FILE* File() const { return file_; }
  void RowEnded() { sinceRow_ = 0; }
  void Halt() { halted_ = true; }
  bool RowTooLong() const { return rowTooLong_; }

  long Read(char* buffer, size_t size);  // for the stream

 private:
  std::FILE* from_;
  const StopSignals& stop_;
  std::FILE* file_ = nullptr;
  uint64_t sinceRow_ = 0;
  bool halted_ = false;
  bool rowTooLong_ = false;
};

class RowBound : public RowSink {
 public:
  RowBound(RowSink& sink, BoundedInput& input, uint64_t maxRows)
      : sink_(sink), input_(input), maxRows_(maxRows) {}
  void Column(int column, const std::string& name, int line) override;
  void Row(const SourceRow& row) override;
  void RowFault(int line, int number, const std::string& message) override;
  bool TooMany() const { return tooMany_; }
  uint64_t Rows() const { return rows_; }

 private:
  bool Fits();

  RowSink& sink_;
  BoundedInput& input_;
  const uint64_t maxRows_;
  uint64_t rows_ = 0;
  bool tooMany_ = false;
};

class RecordSpool {
 public:
  RecordSpool() = default;
  ~RecordSpool();
  RecordSpool(const RecordSpool&) = delete;
  RecordSpool& operator=(const RecordSpool&) = delete;

  // Makes the temporary file; false with Error() set.
  bool Open();
  // False once a write failed (Error() tells why).
  bool Put(const TapeRecord& record);
  // From the first record again, for Get.
  bool Rewind();
  // The next record; false at the end or on a read failure (Error() set).
  bool Get(TapeRecord& record);
  int Error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

}  // namespace taplog::tool
