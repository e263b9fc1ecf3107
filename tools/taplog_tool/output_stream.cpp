/*
 * Sends the buffered text to the stream; after the first failure later text is dropped and that
 * failure's errno stays.
 */
#include "output_stream.h"

#include <cerrno>

namespace taplog::tool {

bool OutputStream::Flush() {
  if (!failed_ && !text_.empty()) {
    errno = 0;
    if (std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size()) {
      failed_ = true;
      error_ = errno;
    }
  }
  text_.clear();
  if (!failed_ && std::fflush(file_) != 0) {
    failed_ = true;
    error_ = errno;
  }
  return !failed_;
}

}  // namespace taplog::tool
