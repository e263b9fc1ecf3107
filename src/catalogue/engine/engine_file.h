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

// Opens for reading and writing; create truncates or creates the file.
int OpenFileForEngine(const std::string& name, bool create, int& fd);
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
