// The viewer's sliding buffer: every byte of a long file reads back right,
// and reads within the buffer take nothing from the disk.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "reports/document_viewer.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using testing::TempDir;
using testing::WriteWholeFile;

TEST(DocumentBuffer, SlidesBothWaysAndReadsOnlyAtItsEnds) {
  TempDir dir;
  std::string bytes(100 * 1024 + 123, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 251);
  WriteWholeFile("TAPLOG.DOC", bytes);
  ViewerState state;
  std::string buffer;
  ASSERT_TRUE(OpenDocument(state, buffer, "TAPLOG.DOC"));
  EXPECT_EQ(state.blockReads, 1);
  for (int64_t at = 0; at < kViewBufferBytes; at += 997) DocumentByte(state, buffer, at);
  EXPECT_EQ(state.blockReads, 1);  // within the first 32 KB
  const int64_t size = int64_t(bytes.size());
  for (int64_t at : {size - 1, int64_t(0), size / 2, int64_t(40000), size - 1, int64_t(16383)})
    EXPECT_EQ(DocumentByte(state, buffer, at), static_cast<unsigned char>(bytes[size_t(at)])) << at;
  EXPECT_EQ(DocumentByte(state, buffer, size), -1);
  EXPECT_EQ(DocumentByte(state, buffer, -1), -1);
  const int64_t reads = state.blockReads;
  DocumentByte(state, buffer, 16384 + 5);  // still in the buffer
  EXPECT_EQ(state.blockReads, reads);
  CloseDocument(state);
}

TEST(DocumentBuffer, AMissingOrFolderDocumentDoesNotOpen) {
  TempDir dir;
  ViewerState state;
  std::string buffer;
  EXPECT_FALSE(OpenDocument(state, buffer, "TAPLOG.DOC"));
  EXPECT_EQ(state.openError, kErrorFileNotFound);
  ASSERT_EQ(mkdir("TAPLOG.LBL", 0755), 0);
  EXPECT_FALSE(OpenDocument(state, buffer, "TAPLOG.LBL"));
  EXPECT_EQ(state.openError, kErrorFileNotFound);
}

}  // namespace
}  // namespace taplog
