// Buffered writing of a command's results to its output stream, with the
// first write failure kept (a full disk, a closed pipe) so the command can
// say so and end with exit status 2.
#pragma once

#include <cstdio>
#include <string>

namespace taplog::tool {

class OutputStream {
 public:
  explicit OutputStream(std::FILE* file) : file_(file) {}
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // The text to append to; written out by Flush, or when it grows large.
  std::string& Text() { return text_; }
  void Write(const std::string& text) {
    text_ += text;
    FlushWhenLarge();
  }
  void FlushWhenLarge() {
    if (text_.size() >= kChunk) Flush();
  }
  // Writes what is buffered; false once any write has failed.
  bool Flush();
  bool Failed() const { return failed_; }
  int Error() const { return error_; }

 private:
  static constexpr size_t kChunk = 1 << 20;
  std::FILE* file_;
  std::string text_;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace taplog::tool
