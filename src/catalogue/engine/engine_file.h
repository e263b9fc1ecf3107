// The engine's file access: POSIX descriptors, whole reads and writes at a
// position, and the one place where errno becomes an engine status.
// Every function gives a status (0 for success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace taplog {

// Operating-system failures passed through as the engine's file error codes.
constexpr int kStatusPathNotFound = 3;
constexpr int kStatusTooManyFiles = 4;
constexpr int kStatusAccessDenied = 5;
constexpr int kStatusWriteProtected = 19;
constexpr int kStatusWriteFault = 29;
constexpr int kStatusDiskFull = 39;  // no room left on the disk (or over the file size limit)
constexpr int kStatusReadFault = 30;
constexpr int kStatusFileExists = 80;
constexpr int kStatusBadFileName = 102;
constexpr int kStatusBadFileType = 103;
constexpr int kStatusNotReady = 105;
constexpr int kStatusBadFieldName = 106;
constexpr int kStatusNoFields = 107;
constexpr int kStatusTooManyFields = 108;
constexpr int kStatusFieldNameUsed = 109;
constexpr int kStatusBadFieldLength = 110;
constexpr int kStatusTooManyDecimals = 111;
constexpr int kStatusRecordTooLong = 112;
constexpr int kStatusBadFieldNumber = 116;
constexpr int kStatusExpressionTooLong = 121;
constexpr int kStatusDuplicateKey = 124;

int StatusFromErrno(int error, bool writing);

// Opens for reading and writing. Without create, an existing file (a link
// is followed: a catalogue file may live elsewhere). With create, a new
// empty file: whatever stood under the name is removed first (a link too,
// never followed), so nothing but a file of the engine's own is written.
int OpenFileForEngine(const std::string& name, bool create, int& fd);
// Opens an existing file of the engine's own (the journal) for reading and
// writing. Anything under the name that is not a plain file with this one
// name (a symbolic link, a file with other names too, a named pipe) is no
// file of its own: it is removed, not opened, and the file counts as
// missing (kStatusFileNotFound).
int OpenOwnFileForEngine(const std::string& name, int& fd);
void CloseFileForEngine(int fd);
int FileSizeOf(int fd, uint64_t& size);
// Reads exactly size bytes (a short read is a read fault).
int ReadAt(int fd, uint64_t offset, void* data, size_t size);
int WriteAt(int fd, uint64_t offset, const void* data, size_t size);
int TruncateAt(int fd, uint64_t size);
int SyncData(int fd);
// Removes the file; one that is not there is no failure.
int RemoveFileForEngine(const std::string& name);
// fsync of the folder holding fileName, so that a new file's name lasts too.
int SyncFolderOf(const std::string& fileName);

}  // namespace taplog
