// A start that must rebuild the indexes (the table changed by another
// program, a run that died with the catalogue open) shows why on the
// terminal before the work begins: the line and the count of records read
// are presented to the backend while the old indexes are still in place,
// and stay until the main screen replaces them.
#include <sys/stat.h>

#include <filesystem>

#include "screen_helpers.h"
#include "support/child_process.h"
#include "support/foreign_edit.h"

namespace taplog::testing {
namespace {

ino_t FileNumber(const char* name) {
  struct stat st {};
  return stat(name, &st) == 0 ? st.st_ino : 0;
}

// A screen the backend was given, and whether the title index was still
// the old file then (the rebuild commits by renaming a new one over it).
struct Presented {
  std::vector<Cell> cells;
  bool oldIndex = false;
};

std::string Row(const std::vector<Cell>& cells, int row) {
  std::string text;
  for (int column = 0; column < kScreenColumns; ++column) {
    text += static_cast<char>(cells[(row - 1) * kScreenColumns + column].ch);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool Shows(const std::vector<Cell>& cells, const std::string& text) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (Row(cells, row).find(text) != std::string::npos) return true;
  }
  return false;
}

class StartUpRebuild : public ProgramTest {
 protected:
  // Starts the program on SAMPLE, noting every screen presented.
  void StartNoting() {
    const ino_t oldIndex = FileNumber("SAMPLE2.NDX");
    driver = std::make_unique<ProgramDriver>(RunTaplog, [this, oldIndex](MemoryBackend& b) {
      b.checkpoint = [this, &b, oldIndex] {
        if (b.frames == framesNoted) return;
        framesNoted = b.frames;
        presented.push_back({b.shown, FileNumber("SAMPLE2.NDX") == oldIndex});
      };
    });
    d().Type("d");
    ASSERT_TRUE(d().WaitIdle());
  }

  int framesNoted = 0;
  std::vector<Presented> presented;
};

TEST_F(StartUpRebuild, TheLineAndTheCountReachTheTerminalBeforeTheRebuild) {
  struct Case {
    const char* why;
    std::function<void()> prepare;
    std::string line;
    std::string total;  // records in the table then
  } cases[] = {
      {"changed by another program",
       [] {
         ASSERT_TRUE(EditElsewhere("SAMPLE.DBF", {2, "ZARDOZ", "99", "METROPOLIS", "A", "1", 0}));
       },
       "SAMPLE.DBF was changed by another program: rebuilding its three indexes ...", "41"},
      {"a run that died", [] { WriteWholeFile("SAMPLE.RUN", "1"); },
       "SAMPLE.DBF was not closed properly: rebuilding its three indexes ...", "40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir folder;
    presented.clear();
    framesNoted = 0;
    WriteConfigurationFile("SAMPLE", true);
    CreateCatalogue("SAMPLE", NumberedRecords(40));
    c.prepare();
    StartNoting();
    ASSERT_TRUE(ScreenContains(screen(), "for main Menu"));
    const std::string& total = c.total;

    // Before a record is read: the line and the count of none.
    int first = -1;
    for (size_t i = 0; i < presented.size() && first < 0; ++i) {
      if (Shows(presented[i].cells, c.line)) first = static_cast<int>(i);
    }
    ASSERT_GE(first, 0) << "the line was never presented";
    EXPECT_TRUE(presented[first].oldIndex) << "presented only after the rebuild";
    EXPECT_EQ(Row(presented[first].cells, 4), "0 of " + total + " records");
    EXPECT_EQ(Row(presented[first].cells, 1),
              "TAPLOG  -  the video tape catalogue: opening the catalogue");

    // The last screen before the main one: the line still, all records read.
    size_t last = first;
    while (last + 1 < presented.size() && !Shows(presented[last + 1].cells, "for main Menu")) {
      ++last;
    }
    EXPECT_TRUE(Shows(presented[last].cells, c.line));
    EXPECT_EQ(Row(presented[last].cells, 4), total + " of " + total + " records");
    d().Type("q");
    EXPECT_EQ(d().WaitEnd(), 0);
    driver.reset();
  }
}

// A start that cannot write (a full disk: here a child limited to empty
// files) ends on the fatal screen that says why, and that screen stays: the
// end closes nothing more over it.
TEST(StartUpOnAFullDisk, TheFatalScreenSaysTheDiskIsFullAndStays) {
  TempDir folder;
  WriteConfigurationFile("SAMPLE", true);
  CreateCatalogue("SAMPLE", NumberedRecords(40));
  std::filesystem::remove("SAMPLE.RUN");  // no record of a clean close: the start repairs
  const std::string shown = InChild({false, 0}, [] {
    ProgramDriver d(RunTaplog);
    d.Type("d");
    std::string out = std::to_string(d.WaitEnd()) + "\n";
    for (int row = 1; row <= 3; ++row) {
      const std::string text = RowText(d.screen(), row);
      out += text.substr(0, text.find_last_not_of(' ') + 1) + "\n";
    }
    return out;
  });
  EXPECT_EQ(shown, "1\n Fatal DOS error\nCan't write SAMPLE.RUN\nDisk is full\n");
}

}  // namespace
}  // namespace taplog::testing
