// Helpers shared by the libFuzzer targets: a temporary folder of this
// process's own (created at first use, removed at exit) for the files the
// engine opens, and small file and check helpers.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace taplog::fuzz {

inline const std::string& TempFolder() {
  // Never destroyed, so the removal at exit can still read it.
  static const std::string* folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                          "/taplog-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("fuzz: mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(TempFolder(), ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

inline std::string TempPath(const char* name) { return TempFolder() + "/" + name; }

inline void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size))) {
    std::perror("fuzz: writing the input file");
    std::abort();
  }
  close(fd);
}

inline uint64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// A broken promise of the engine: say what and stop, so libFuzzer keeps the
// input as a crash.
[[noreturn]] inline void Broken(const char* what, int status) {
  std::fprintf(stderr, "engine contract broken: %s (status %d)\n", what, status);
  std::abort();
}

// Largest number of entries an index file of this size can hold in its
// leaves, with entries of keyLength + 8 bytes rounded up to 4, in 512-byte
// pages after the header page. A walk that returns more is going in circles.
inline uint64_t EntryBound(uint64_t fileSize, int keyLength) {
  uint64_t entrySize = (static_cast<uint64_t>(keyLength > 0 ? keyLength : 1) + 8 + 3) / 4 * 4;
  uint64_t perPage = entrySize < 508 ? 508 / entrySize : 1;
  return (fileSize / 512 + 1) * perPage;
}

}  // namespace taplog::fuzz
