// File helpers: plain byte and line access to files in the current directory,
// reporting through a file error number instead of aborting or prompting.
//
// The error number of the most recent file operation lives in a FileState
// that the caller owns (the start-up keeps one for the run, so the fatal
// error screen can show the failure of the operation before it). Every
// operation clears it on entry and sets it on failure; 0 means success.
// Operating-system errors become these numbers in one place
// (FileErrorNumberFor).
//
// A handle is the operating system's file descriptor; -1 means no file.
// Handles 0-4 are the standard handles: OpenFile never gives them out and
// CloseFile refuses them (error 52). Names are 1 to 64 characters (else
// error 64). Writes never raise SIGPIPE: a pipe without a reader is an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace taplog {

struct FileState {
  int errorNumber = 0;  // of the most recent file operation; 0 = success
};

constexpr int kLineBufferLength = 500;  // the longest line the system reads

// Error numbers the rest of the system tests for.
constexpr int kErrorBadFileNumber = 52;
constexpr int kErrorFileNotFound = 53;
constexpr int kErrorDiskFull = 61;
constexpr int kErrorInputPastEnd = 62;
constexpr int kErrorBadFilename = 64;
constexpr int kErrorBufferTooSmall = 83;
constexpr int kErrorUndefined = 127;

// -1 when at least one file (not a directory) matches name, which may hold
// the wildcards * and ?. 0 otherwise; "not found" is not an error.
int FileExists(FileState& fs, const std::string& name);

// What stands at name when it is not a plain file: "a folder", "a named
// pipe", "a device", "a socket" (links are followed, as opening does). ""
// when name is a plain file, when nothing is there, or when it cannot be
// told; the error number is not touched.
std::string NonFileAt(const std::string& name);

// Creates name empty (cutting an existing file to length 0) and closes it.
void CreateEmptyFile(FileState& fs, const std::string& name);

// Makes name a new empty file of this program's own and opens it for reading
// and writing: whatever stood under the name is removed first, a symbolic
// link included, which is never followed. For the program's temporary files.
void CreateFreshFile(FileState& fs, const std::string& name, int& handle);

// The file that name stands for: for a symbolic link, the file it leads to
// at the end of the links (a path from the current folder); otherwise, and
// for a link that leads nowhere, name itself.
std::string FileBehindName(const std::string& name);

// False when the folder that holds (or is to hold) fileName refuses new
// files to this program: no permission to write it, or a read-only file
// system. True otherwise, also when that cannot be told.
bool FolderTakesNewFiles(const std::string& fileName);

// Opens an existing file for reading and writing; handle <- -1 on failure.
void OpenFile(FileState& fs, const std::string& name, int& handle);
// As OpenFile, for reading only (for files the program never writes in
// place, so a read-only file can still be read).
void OpenFileForReading(FileState& fs, const std::string& name, int& handle);

// Closes handle. Handles 0-4 (and -1) are refused with error 52 and stay open.
void CloseFile(FileState& fs, int handle);

// Reads exactly buffer.size() bytes at the current position into buffer.
// Fewer available: error 62 (the bytes read replace the start of buffer);
// empty buffer: error 83.
void ReadBlock(FileState& fs, int handle, std::string& buffer);

// Reads one line of at most bufferLength bytes. The line ends before the
// first CR; the byte after the CR (the LF) is skipped whatever it is. At the
// end of the file the line is what is left; nothing left: error 62 and "".
// bufferLength bytes without a CR: error 83, the line is those bytes and the
// position stays after them. A final Ctrl-Z (26) is dropped from the line.
// A bufferLength of 0 is error 83.
std::string ReadLine(FileState& fs, int handle, size_t bufferLength = kLineBufferLength);

// Writes text at the current position; line ends are the caller's. Fewer
// bytes written: error 61; empty text: error 83.
void WriteText(FileState& fs, int handle, const std::string& text);

// Sets the absolute position. Handle 0: error 52.
void SeekFile(FileState& fs, int handle, int64_t position);

// The file's length, the position unchanged; -1 on failure.
int64_t FileSize(FileState& fs, int handle);

// Replaces the whole content of name: writes bytes to a fresh file beside it
// (name + kReplacementSuffix + six random letters and digits), flushes it to
// the disk, renames it over name and flushes the folder, so a crash leaves
// either the old file or the new one whole. A name that is a symbolic link
// stays one: the fresh file is made beside the file it leads to and renamed
// over that. An existing file's permission bits are kept. On failure name is
// untouched and the temporary file is removed.
void ReplaceFileContents(FileState& fs, const std::string& name, const std::string& bytes);
// The same for a path of any length: 0, or the errno of the failure.
int ReplaceWholeFile(const std::string& path, const std::string& bytes);
constexpr const char* kReplacementSuffix = ".TMP-";

// Removes what a ReplaceFileContents of name killed before its rename left:
// files named name + kReplacementSuffix + six letters and digits, beside name
// and beside the file it leads to. Nothing else is touched.
void RemoveReplacementLeftovers(const std::string& name);

int FileError(const FileState& fs);       // -1 when the most recent operation failed, else 0
int FileErrorCode(const FileState& fs);   // its error number
std::string FileErrorText(int number);    // the message; numbers above 127 count as 127

// The file error number for an errno value: the one place where operating
// system failures are translated.
int FileErrorNumberFor(int errnoValue);

// write(2) that turns a broken pipe into EPIPE without raising SIGPIPE. Gives
// the bytes written or -1 with errno set. For the printer helpers too.
long WriteWithoutSignal(int fd, const char* data, size_t size);

}  // namespace taplog
