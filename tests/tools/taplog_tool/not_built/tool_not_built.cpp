// Stands in for taplog-tool's tests where the tool is not built.
#include <gtest/gtest.h>

TEST(TaplogTool, NotBuilt) {
  GTEST_SKIP() << "taplog-tool not built: CLI11, libcsv or nlohmann-json is missing";
}
