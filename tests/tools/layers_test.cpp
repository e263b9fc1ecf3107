// The layers' include rule: tools/check-layers.sh reads the table of which
// folder may include which from docs/architecture.md and names every include
// that goes outside its folder's row. Run on this tree it finds none; run on
// small trees of its own it names each kind of wrong include.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace taplog::testing {
namespace {

int CheckLayers(const std::string& root, std::string& output) {
  return RunCommand("sh '" + std::string(TAPLOG_SOURCE_DIR) + "/tools/check-layers.sh' '" + root +
                        "' 2>&1",
                    output);
}

void WriteTreeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteWholeFile(path, bytes);
}

TEST(Layers, EveryIncludeOfTheProgramAndToolsKeepsToTheTable) {
  std::string output;
  EXPECT_EQ(CheckLayers(TAPLOG_SOURCE_DIR, output), 0) << output;
  EXPECT_EQ(output, "");
}

// The table of a small tree: base below screen, screen below catalogue, a
// starred reach, a tools folder; the rows outside its section do not count.
constexpr const char* kTable =
    "# Layers\n\n"
    "| `src/records` | a table of something else |\n\n"
    "## Which folder may include which\n\n"
    "| Folder | May include |\n"
    "|---|---|\n"
    "| `src/console/base` | |\n"
    "| `src/console/screen` | `console/base` |\n"
    "| `src/catalogue` | `console/base` `console/screen`* |\n"
    "| `tools/tool` | `catalogue` `console/base` |\n\n"
    "## Next\n\n"
    "| `src/records` | `catalogue` |\n";

TEST(Layers, NamesEachIncludeOutsideItsFoldersRow) {
  struct Case {
    const char* file;
    const char* line;  // the file's one include
    const char* said;  // "" when the table allows it
  };
  const std::vector<Case> cases = {
      {"src/console/screen/console.cpp", "#include \"console/base/text.h\"", ""},
      {"src/console/screen/console.h", "#include \"console/screen/keys.h\"", ""},
      {"src/catalogue/files.cpp", "#include \"console/screen/console.h\"", ""},  // starred
      {"tools/tool/main.cpp", "#include \"tool_cli.h\"", ""},                     // its own folder
      {"tools/other/main.cpp", "#include \"shell/program.h\"", ""},               // no row, not checked
      {"src/console/base/text.h", "#include \"console/screen/console.h\"",
       "src/console/base/text.h:2: includes console/screen/console.h, but src/console/base may "
       "include only its own headers\n"},
      {"src/console/screen/console.cpp", "  #  include \"catalogue/files.h\"",
       "src/console/screen/console.cpp:2: includes catalogue/files.h, but src/console/screen may "
       "include only its own headers and those of console/base\n"},
      {"tools/tool/main.cpp", "#include \"console/widgets/menu_bar.h\"",
       "tools/tool/main.cpp:2: includes console/widgets/menu_bar.h, but tools/tool may include "
       "only its own headers and those of catalogue console/base\n"},
      {"src/records/form.cpp", "#include \"catalogue/files.h\"",
       "src/records: has no row in docs/architecture.md\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteTreeFile(dir.File("docs/architecture.md"), kTable);
    WriteTreeFile(dir.File(c.file), std::string("// a source\n") + c.line + "\n");
    std::string output;
    const int status = CheckLayers(dir.path(), output);
    EXPECT_EQ(output, c.said) << c.file << ": " << c.line;
    EXPECT_EQ(status, *c.said == '\0' ? 0 : 1) << c.file << ": " << c.line;
  }
}

TEST(Layers, WithoutTheTableItSaysSoAndFails) {
  TempDir dir;
  WriteTreeFile(dir.File("src/console/base/text.h"), "#include \"console/screen/console.h\"\n");
  std::string output;
  EXPECT_EQ(CheckLayers(dir.path(), output), 2);
  EXPECT_EQ(output, "check-layers: " + dir.path() + "/docs/architecture.md is missing\n");
  WriteTreeFile(dir.File("docs/architecture.md"), "# Layers\n\n## Which folder may include which\n");
  EXPECT_EQ(CheckLayers(dir.path(), output), 2);
  EXPECT_EQ(output,
            "check-layers: no rows of folders under \"## Which folder may include which\" in "
            "docs/architecture.md\n");
}

}  // namespace
}  // namespace taplog::testing
