// Catalogues the program made, read by another program's dBASE reader:
// python's dbfread decodes the text by the table's language driver byte, so
// an accented title must come back as the letter it is in code page 437.
#include <gtest/gtest.h>

#include "support/catalogue_fixture.h"

namespace taplog {
namespace {

using namespace taplog::testing;

constexpr const char* kPython = "/usr/bin/python3";

TEST(ForeignReader, DbfreadReadsAnAccentedTitleWithoutBeingToldTheEncoding) {
  if (RunCommand(std::string(kPython) + " -c 'import dbfread'").first != 0)
    GTEST_SKIP() << kPython << " has no dbfread (python3-dbfread)";
  TempDir dir;
  Program p;
  CreateCatalogue(p);
  // 0x82 e acute, 0x85 a grave
  Add(p, Record("1", "Caf\x82 de Flore \x85 Paris").At("0", "A", "1"));
  Quit(p);
  auto [status, output] = RunCommand(
      "PYTHONIOENCODING=utf-8 " + std::string(kPython) +
      " -c 'import dbfread; print(next(iter(dbfread.DBF(\"TAPLOG.DBF\")))[\"TITLE\"])'");
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output, "Caf\xc3\xa9 de Flore \xc3\xa0 Paris\n");
}

}  // namespace
}  // namespace taplog
