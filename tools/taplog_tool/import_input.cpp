/*
 * Limits what an import may read and holds records that must wait for a second pass. BoundedInput
 * wraps the source in a stdio stream whose reads can be made to fail. RowBound sits between a
 * reader and its sink, tells that stream where rows end, and halts it when there are too many.
 * RecordSpool is separate: write with Put, call Rewind once, then read with Get.
 */
#include "import_input.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>

#include "catalogue/catalogue_layout.h"

namespace taplog::tool {

namespace {

constexpr uint64_t kEmptyTableBytes = kTableHeaderLength + 1;  // header and end-of-file byte

// Lets the C stream call the object: the cookie is the BoundedInput given to fopencookie.
ssize_t ReadFromBound(void* cookie, char* buffer, size_t size) {
  return static_cast<BoundedInput*>(cookie)->Read(buffer, size);
}

}  // namespace

ImportRoom RoomForRecords(const std::string& tableName) {
  uint64_t tableBytes = kEmptyTableBytes;
  struct stat info {};
  if (stat(tableName.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    tableBytes = std::max<uint64_t>(tableBytes, static_cast<uint64_t>(info.st_size));
  ImportRoom room;
  // The comparison comes first because the subtraction is unsigned and would wrap to a huge room
  // for a table already past the limit. The division drops a last partial record.
  room.records = tableBytes >= kMaxTableBytes ? 0 : (kMaxTableBytes - tableBytes) / kRecordLength;
  struct statvfs disk {};
  // If the disk cannot be queried, the size limit alone decides. On a tie the size limit is the
  // one named.
  if (statvfs(".", &disk) == 0) {
    const uint64_t free = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize / kRecordLength;
    if (free < room.records) room = {free, true};
  }
  return room;
}

std::string TooLargeText(const ImportRoom& room, uint64_t rows, bool counted,
                         const std::string& tableName) {
  const std::string more =
      std::to_string(room.records) + (room.records == 1 ? " more record" : " more records");
  const std::string bound = room.byDisk ? "the disk of " + tableName + " has room for"
                                        : tableName + " can take before it passes 2 GiB";
  if (!counted) return "too large: more rows than " + bound + " (" + more + ")";
  const std::string given = std::to_string(rows) + (rows == 1 ? " row; " : " rows; ");
  if (room.byDisk) return "too large: " + given + bound + " " + more;
  return "too large: " + given + tableName + " can take " + more + " before it passes 2 GiB";
}

BoundedInput::BoundedInput(std::FILE* from, const StopSignals& stop) : from_(from), stop_(stop) {
  cookie_io_functions_t functions{};
  // Only reading is supplied, so the stream cannot seek, and closing it leaves from_ open for its
  // owner.
  functions.read = ReadFromBound;
  file_ = fopencookie(this, "r", functions);
}

BoundedInput::~BoundedInput() {
  if (file_ != nullptr) std::fclose(file_);
}

long BoundedInput::Read(char* buffer, size_t size) {
  for (;;) {
    if (halted_ || stop_.Requested()) {
      errno = ECANCELED;
      return -1;
    }
    // One byte past the bound is enough to know.
    const uint64_t left = kMaxRowText + 1 - std::min(sinceRow_, kMaxRowText + 1);
    // Without a row end, 1,048,577 bytes can pass, one more than kMaxRowText; the next read then
    // fails with EFBIG.
    if (left == 0) {
      rowTooLong_ = true;
      errno = EFBIG;
      return -1;
    }
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(std::min<uint64_t>(size, left)), from_);
    if (got > 0) {
      sinceRow_ += got;
      return static_cast<long>(got);
    }
    // Nothing read and no error is the end of the input, which a stream's read function reports as
    // 0.
    if (!std::ferror(from_)) return 0;
    if (errno != EINTR) return -1;
    std::clearerr(from_);  // a signal: seen at the top of the loop when it asks to stop
  }
}

bool RowBound::Fits() {
  input_.RowEnded();
  // With a maximum of 3, the fourth row sets tooMany_ and is not handed on. Rows the reader had
  // already buffered may still arrive after the halt; they are counted and dropped too.
  if (++rows_ <= maxRows_) return true;
  tooMany_ = true;
  input_.Halt();
  return false;
}

void RowBound::Column(int column, const std::string& name, int line) {
  // A column ends a stretch of text for the length limit but does not count as a row.
  input_.RowEnded();
  sink_.Column(column, name, line);
}

void RowBound::Row(const SourceRow& row) {
  if (Fits()) sink_.Row(row);
}

void RowBound::RowFault(int line, int number, const std::string& message) {
  if (Fits()) sink_.RowFault(line, number, message);
}

RecordSpool::~RecordSpool() {
  if (file_ != nullptr) std::fclose(file_);
}

bool RecordSpool::Open() {
  // An unnamed file: nothing of it outlives the program, however it ends.
  file_ = std::tmpfile();
  if (file_ == nullptr) error_ = errno;
  return file_ != nullptr;
}

bool RecordSpool::Put(const TapeRecord& record) {
  // An error sticks: after a failed Open or write, every later call returns false before it
  // touches the file.
  if (error_ != 0) return false;
  if (std::fwrite(record.bytes, 1, kRecordLength, file_) == kRecordLength) return true;
  error_ = errno != 0 ? errno : EIO;
  return false;
}

bool RecordSpool::Rewind() {
  // The flush brings out a write failure, such as a full disk, that buffering had hidden so far. C
  // also requires a flush or seek between writing and reading the same stream.
  if (error_ == 0 && std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0) return true;
  if (error_ == 0) error_ = errno;
  return false;
}

bool RecordSpool::Get(TapeRecord& record) {
  if (error_ != 0) return false;
  const size_t got = std::fread(record.bytes, 1, kRecordLength, file_);
  if (got == kRecordLength) return true;
  // No bytes and no stream error is the normal end, and Error() stays 0. A partial record counts
  // as EIO, since Put writes only whole ones.
  if (got != 0 || std::ferror(file_)) error_ = got != 0 ? EIO : errno;
  return false;
}

}  // namespace taplog::tool
