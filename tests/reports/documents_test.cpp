// The four documents shipped in data/: plain text of lines ending in CR LF,
// at most 63 columns so the viewer never needs sliding.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace taplog {
namespace {

TEST(Documents, AreCrLfLinesThatFitTheViewer) {
  for (const char* name : {"TAPLOG.DOC", "TAPLOG.FEA", "TAPLOG.SUP", "TAPLOG.LBL"}) {
    const std::string text = testing::ReadWholeFile(std::string(TAPLOG_SOURCE_DIR) + "/data/" + name);
    ASSERT_GT(text.size(), 1000u) << name;
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n") << name;
    size_t start = 0;
    int lineNumber = 1;
    for (size_t at = 0; at < text.size(); ++at) {
      const unsigned char c = static_cast<unsigned char>(text[at]);
      if (c == '\r') {
        ASSERT_EQ(text[at + 1], '\n') << name << " line " << lineNumber;
        EXPECT_LE(at - start, 63u) << name << " line " << lineNumber;
        start = at + 2;
        ++at;
        ++lineNumber;
      } else {
        EXPECT_TRUE(c >= 32 && c != 127) << name << " line " << lineNumber << ": code " << int(c);
      }
    }
  }
}

}  // namespace
}  // namespace taplog
