// Commands called on the program's own state, on a console whose clock the
// test moves (every call the console makes to its backend counts as some
// ticks) and whose rows are read at each such call: the walks of the
// statistics and the search tell how far they have gone, the configuration
// is saved under the working box, and a search starts right when the
// highlighted entry has gone from under the page.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/record_storage.h"
#include "console/screen/keys.h"
#include "console/screen/memory_backend.h"
#include "reports/statistics.h"
#include "screen_helpers.h"
#include "shell/app.h"
#include "shell/main_loop.h"
#include "shell/search.h"
#include "shell/startup.h"
#include "support/screen_asserts.h"
#include "support/temp_dir.h"

namespace taplog::testing {
namespace {

constexpr int kRecords = 100;

class OnAppState : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteConfigurationFile("SAMPLE", true);
    CreateCatalogue("SAMPLE", NumberedRecords(kRecords));
    AttachBackend(con, backend);
    backend.Type("d");
    app = std::make_unique<App>(con);
    StartUp(*app);
    MainLoopPass(*app);
  }
  void TearDown() override {
    backend.checkpoint = nullptr;
    if (app) CloseDatabaseFiles(app->engine, app->files);
  }
  // From now on each backend call moves the clock by ticks and notes row.
  void Watch(int ticks, int row) {
    backend.checkpoint = [this, ticks, row] {
      backend.tick += ticks;
      seen.push_back(RowText(con, row));
    };
  }
  // The rows seen that hold text.
  std::vector<std::string> SeenWith(const std::string& text) {
    std::vector<std::string> rows;
    for (const std::string& row : seen) {
      if (row.find(text) != std::string::npos && (rows.empty() || rows.back() != row)) {
        rows.push_back(row);
      }
    }
    return rows;
  }
  void SearchForNothing() {
    app->searchText = "no such text";
    backend.Press(kKeyEnter);
    backend.Press('x');  // takes "End of File! Item Not Found!"
    Search(*app);
  }

  TempDir dir;
  MemoryBackend backend;
  Console con;
  std::unique_ptr<App> app;
  std::vector<std::string> seen;
};

TEST_F(OnAppState, TheStatisticsCountShowsInTheWorkingWindow) {
  Watch(1, 17);
  backend.Type("c");
  backend.Press(kKeyEsc);
  ShowStatistics(con, app->engine, app->files, app->browser.order, app->currentRecord,
                 app->codes, app->colours);
  const std::vector<std::string> counts = SeenWith(" records");
  ASSERT_FALSE(counts.empty()) << "no count was shown";
  EXPECT_EQ(counts.front().substr(20, 40),
            "           32 of 100 records            ");
  // A few times a second at most: four ticks at least between two showings,
  // here some 128 records.
  EXPECT_LE(counts.size(), 2u);
}

// The working window as the walk shows it.
TEST_F(OnAppState, TheWorkingWindowWhileTheStatisticsCount) {
  Console shown;
  bool taken = false;
  backend.checkpoint = [&] {
    if (!taken && RowText(con, 15).find("Working") != std::string::npos) {
      shown = con;
      taken = true;
    }
  };
  backend.Type("c");
  backend.Press(kKeyEsc);
  ShowStatistics(con, app->engine, app->files, app->browser.order, app->currentRecord,
                 app->codes, app->colours);
  ASSERT_TRUE(taken);
  const std::string rule(40, '\xC4');
  ExpectCell(shown, 5, 20, 201, Attr(3, 1));
  ExpectCell(shown, 19, 61, 188, Attr(3, 1));
  ExpectText(shown, 6, 21, "             Statistics                 ", Attr(14, 1));
  ExpectText(shown, 7, 21, rule, Attr(15, 1));
  ExpectText(shown, 8, 21, " Depending upon how large your database ", Attr(15, 1));
  ExpectText(shown, 11, 21, "         ... SEVERAL MINUTES to finish! ", Attr(15, 1));
  ExpectText(shown, 12, 21, rule, Attr(15, 1));
  ExpectText(shown, 15, 21, "             Working ...                ", Attr(15, 9));
  ExpectText(shown, 18, 21, std::string(40, ' '), Attr(14, 1));
  ExpectAttr(shown, 20, 22, Attr(8, 0), 42);
}

TEST_F(OnAppState, ASearchShowsItsCountOnlyWhenItTakesLonger) {
  Watch(0, 11);
  SearchForNothing();
  EXPECT_TRUE(SeenWith(" of 100").empty()) << "a quick search shows no count";
  ASSERT_FALSE(SeenWith("End of File! Item Not Found!").empty());

  seen.clear();
  Watch(5, 11);
  SearchForNothing();
  const std::vector<std::string> counts = SeenWith(" of 100");
  ASSERT_FALSE(counts.empty()) << "no count was shown";
  EXPECT_EQ(counts.front().substr(25, 33), "     Searching... 64 of 100      ");
  EXPECT_FALSE(SeenWith("End of File! Item Not Found!").empty());
}

TEST_F(OnAppState, TheSettingsAreSavedUnderTheWorkingBox) {
  bool boxShown = false;
  backend.checkpoint = [&] {
    boxShown = boxShown || RowText(con, 12).substr(32, 9) == " Working ";
  };
  backend.Type("dc");
  backend.Press(kKeyEsc);
  MainLoopPass(*app);
  EXPECT_TRUE(boxShown);
  EXPECT_NE(RowText(con, 12).substr(32, 9), " Working ") << "and gone afterwards";
}

// The highlighted row's entry taken out of the index without a refill (as
// another change may leave it): the search starts with the entry now in its
// place, and does not skip it.
TEST_F(OnAppState, ASearchFromAGoneEntryTestsTheEntryInItsPlace) {
  app->browser.currentRow = 2;
  const uint32_t gone = CurrentRowRecord(app->browser);
  ASSERT_EQ(gone, 2u);
  std::string image(kRecordLength, ' ');
  int status = 0;
  ReadRecord(app->engine, app->files.tableHandle, status, gone, image);
  TapeRecord record;
  record.SetImage(image);
  EraseRecord(app->engine, app->files, record, gone);
  app->searchText = "Title 03";
  backend.Press(kKeyEnter);
  Search(*app);
  EXPECT_TRUE(app->browser.refill);
  EXPECT_EQ(app->browser.anchorRecord, 3u);
  EXPECT_EQ(app->browser.currentRow, 1);
}

}  // namespace
}  // namespace taplog::testing
