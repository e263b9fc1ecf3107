// Buffered writing of a command's results to its output stream, with the
// first write failure kept (a full disk, a closed pipe), and how a command
// ends after it: a reader that closed the pipe early (`taplog-tool export |
// head`) has all it wanted, so the command ends quietly with status 0; any
// other failure is told and ends with status 2.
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
  void WriteLine(const std::string& line) {
    text_ += line;
    text_ += '\n';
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

// Flushes output and gives the command's exit status: 0 when every write
// went through or the reader closed the pipe; otherwise 2, with "cannot
// write the <what>: <reason>" on err.
int FinishOutput(OutputStream& output, const std::string& what, std::FILE* err);

// For a command that fails before writing anything: the empty file the
// shell made for its output (`export > catalogue.csv`) is removed, so no
// empty file is left behind. Only a plain file of no bytes that was opened
// for this run's output alone is removed: not one opened for appending, nor
// one another descriptor of this process or of its parent (a shell writing
// more into it) also holds.
void RemoveEmptyOutputFile(std::FILE* out);

}  // namespace taplog::tool
