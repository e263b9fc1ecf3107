// The browser over a catalogue that changes under it: the page anchor's
// entry erased or re-keyed between two refills. The program's own state is
// driven pass by pass, so the test can change the catalogue through the
// same engine between the passes.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/record_storage.h"
#include "console/screen/keys.h"
#include "console/screen/memory_backend.h"
#include "screen_helpers.h"
#include "shell/app.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "support/screen_asserts.h"
#include "support/temp_dir.h"

namespace taplog::testing {
namespace {

class BrowserAnchor : public ::testing::Test {
 protected:
  void Start(const std::vector<TapeRecord>& records) {
    WriteConfigurationFile("SAMPLE", true);
    CreateCatalogue("SAMPLE", records);
    AttachBackend(con, backend);
    backend.Type("d");
    app = std::make_unique<App>(con);
    StartUp(*app);
    MainLoopPass(*app);
  }
  void TearDown() override {
    if (app) CloseDatabaseFiles(app->engine, app->files);
  }
  void Key(int key) {
    backend.Press(key);
    MainLoopPass(*app);
    MainLoopPass(*app);  // the refill or redraw the key asked for
  }
  void Refill() {
    app->browser.refill = true;
    MainLoopPass(*app);
  }
  std::string Title(int row) {
    std::string text = app->browser.texts[row - 1].substr(43, 35);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Takes record n's entries out of the three indexes, as an erase does.
  void DropKeys(uint32_t recordNumber) {
    TapeRecord record;
    std::string buffer(kRecordLength, ' ');
    int status = 0;
    ReadRecord(app->engine, app->files.tableHandle, status, recordNumber, buffer);
    ASSERT_EQ(status, 0);
    record.SetImage(buffer);
    EraseRecord(app->engine, app->files, record, recordNumber);
  }
  void Retitle(uint32_t recordNumber, const std::string& title) {
    TapeRecord record, previous;
    std::string buffer(kRecordLength, ' ');
    int status = 0;
    ReadRecord(app->engine, app->files.tableHandle, status, recordNumber, buffer);
    ASSERT_EQ(status, 0);
    record.SetImage(buffer);
    previous = record;
    record.Set(FieldId::TITLE, title);
    RewriteRecord(app->engine, app->files, record, previous, recordNumber);
  }

  TempDir dir;
  MemoryBackend backend;
  Console con;
  std::unique_ptr<App> app;
};

TEST_F(BrowserAnchor, ErasedAnchorFillsFromTheEntryAfterIt) {
  Start(NumberedRecords(5));
  EXPECT_EQ(Title(1), "Title 01");
  DropKeys(1);
  Refill();
  EXPECT_EQ(Title(1), "Title 02");
  EXPECT_EQ(Title(4), "Title 05");
  EXPECT_EQ(app->browser.recordNumbers[4], 0u);
  EXPECT_FALSE(app->browser.listEmpty);
}

TEST_F(BrowserAnchor, ReKeyedAnchorFillsFromWhereItStood) {
  Start(NumberedRecords(25));
  for (int i = 0; i < 24; ++i) Key(kKeyDown);  // rows Title 06 .. Title 25
  ASSERT_EQ(Title(1), "Title 06");
  Retitle(6, "Zebra");
  Refill();
  EXPECT_EQ(Title(1), "Title 07");
  EXPECT_EQ(Title(19), "Title 25");
  EXPECT_EQ(Title(20), "Zebra");
}

TEST_F(BrowserAnchor, NothingAfterTheErasedAnchorFillsBackwardFromTheLast) {
  Start(NumberedRecords(21));
  Key(kKeyPgDn);  // Title 20, Title 21
  ASSERT_EQ(Title(1), "Title 20");
  ASSERT_EQ(Title(2), "Title 21");
  DropKeys(20);
  DropKeys(21);
  Refill();
  EXPECT_EQ(Title(20), "Title 19");
  EXPECT_EQ(Title(2), "Title 01");
  EXPECT_EQ(app->browser.recordNumbers[0], 0u);
  EXPECT_FALSE(app->browser.listEmpty);
  // The page now pairs its last entry with a backward fill, like Ctrl+End.
  EXPECT_FALSE(app->browser.fillForward);
  Key(kKeyPgDn);
  EXPECT_EQ(Title(1), "Title 19");
}

TEST_F(BrowserAnchor, ErasedBackwardAnchorFillsFromTheEntryBeforeIt) {
  Start(NumberedRecords(30));
  Key(kKeyPgDn);  // row 1 is Title 20
  Key(kKeyPgUp);  // Title 20 on row 20, backward
  ASSERT_EQ(Title(20), "Title 20");
  DropKeys(20);
  Refill();
  EXPECT_EQ(Title(20), "Title 19");
  EXPECT_EQ(Title(19), "Title 18");
  EXPECT_EQ(Title(2), "Title 01");
}

// A one-line scroll moves the anchor to row 1 but keeps the direction: after
// Ctrl+End the next refill puts row 1's record on row 20.
TEST_F(BrowserAnchor, RefillAfterAScrollMadeAfterCtrlEndPutsRowOneOnRowTwenty) {
  Start(NumberedRecords(30));
  Key(kKeyCtrlEnd);
  ASSERT_EQ(Title(1), "Title 11");
  ASSERT_EQ(Title(20), "Title 30");
  for (int i = 0; i < 20; ++i) Key(kKeyUp);  // the bar to row 1, then one scroll
  ASSERT_EQ(Title(1), "Title 10");
  EXPECT_FALSE(app->browser.fillForward);
  Refill();
  EXPECT_EQ(Title(20), "Title 10");
  EXPECT_EQ(Title(11), "Title 01");
  EXPECT_EQ(app->browser.recordNumbers[9], 0u);
  EXPECT_EQ(app->browser.currentRow, 1);
}

TEST_F(BrowserAnchor, ErasedAnchorAmongEqualKeysLandsOnTheNextOfThem) {
  std::vector<TapeRecord> records;
  for (int i = 1; i <= 6; ++i) {
    records.push_back(Record("1", "Copy " + std::to_string(i)).Filled("CAB", "S1"));
  }
  Start(records);
  backend.Type("o");
  backend.Type("c");
  MainLoopPass(*app);  // OrderBy, Cabinet
  MainLoopPass(*app);
  ASSERT_EQ(app->browser.order, 3);
  ASSERT_EQ(Title(1), "Copy 1");
  ASSERT_EQ(Title(6), "Copy 6");
  // Row 3's entry becomes the anchor, as a search finding it would make it.
  app->browser.anchorKey = app->browser.keys[2];
  app->browser.anchorRecord = app->browser.recordNumbers[2];
  app->browser.fillForward = true;
  Refill();
  ASSERT_EQ(Title(1), "Copy 3");
  DropKeys(3);
  Refill();
  EXPECT_EQ(Title(1), "Copy 4");
  EXPECT_EQ(Title(3), "Copy 6");
  EXPECT_EQ(app->browser.recordNumbers[3], 0u);
}

TEST_F(BrowserAnchor, ErasingEveryRecordEmptiesTheListAndTheStatusRowSaysSo) {
  Start(NumberedRecords(2));
  ExpectText(con, 24, 2, " Cursor arrows (");
  DropKeys(1);
  DropKeys(2);
  Refill();
  EXPECT_TRUE(app->browser.listEmpty);
  for (int row = 1; row <= 20; ++row) EXPECT_EQ(app->browser.recordNumbers[row - 1], 0u);
  ExpectText(con, 24, 2, std::string(54, ' '), Attr(0, 1));
  ExpectText(con, 24, 56, "Press ALT for main Menu ", Attr(15, 1));
}

TEST_F(BrowserAnchor, WorkingBoxCoversItsCornerAndGoesWithoutATrace) {
  Start(NumberedRecords(12));
  const std::vector<Cell> before = con.cells;
  WorkingBoxOn(*app);
  ExpectCell(con, 11, 32, 201, Attr(3, 1));
  ExpectCell(con, 13, 42, 188, Attr(3, 1));
  ExpectText(con, 12, 33, " Working ", Attr(15, 1));
  ExpectAttr(con, 14, 34, Attr(8, 0), 11);
  ExpectAttr(con, 12, 43, Attr(8, 0), 2);
  // Beside the box, the row goes on as it was.
  const int beside = 10 * kScreenColumns + 42;
  EXPECT_EQ(con.cells[beside].ch, before[beside].ch);
  EXPECT_EQ(con.cells[beside].attr, before[beside].attr);
  WorkingBoxOff(*app);
  bool same = true;
  for (size_t i = 0; i < before.size(); ++i) {
    same = same && before[i].ch == con.cells[i].ch && before[i].attr == con.cells[i].attr;
  }
  EXPECT_TRUE(same);
}

TEST_F(BrowserAnchor, ScrollingPastAnEntryThatIsGone) {
  Start(NumberedRecords(23));
  for (int i = 0; i < 19; ++i) Key(kKeyDown);
  ASSERT_EQ(Title(20), "Title 20");
  DropKeys(20);  // row 20's entry goes without a refill
  Key(kKeyDown);
  EXPECT_EQ(Title(20), "Title 21") << "the entry after the gone one comes in";
  for (int i = 0; i < 19; ++i) Key(kKeyUp);
  ASSERT_EQ(Title(1), "Title 02");
  DropKeys(2);
  Key(kKeyUp);
  EXPECT_EQ(Title(1), "Title 01");
}

}  // namespace
}  // namespace taplog::testing
