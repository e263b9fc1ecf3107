// The engine on index files written by dBASE itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "catalogue/engine/table_engine.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using namespace taplog::testing;

using Entry = std::pair<std::string, uint32_t>;

std::string SamplePath(const std::string& name) {
  return FixturePath("dbase-samples/" + name);
}

// Each test copies the sample files it needs into the temporary folder and works on those copies
// by bare name, so the originals stay available for comparing bytes afterwards. The status member
// carries the result of the latest engine call that was given it.
struct SampleTest : ::testing::Test {
  TempDir dir;
  TableEngine engine;
  int status = -1;

  void Copy(const std::string& name) { WriteWholeFile(name, ReadWholeFile(SamplePath(name))); }
  // The caller supplies keyLength, so it can see whether the engine wrote to it. The status member
  // tells whether the open worked; a refused file gives handle 0.
  int Open(const std::string& name, int& keyLength) {
    int handle = 0, unique = -1, type = -1;
    std::string expression;
    OpenIndex(engine, handle, status, name, 3, unique, expression, keyLength, type,
              kOpenIndexExisting);
    return handle;
  }
  // The sample table's V1 values with their record numbers, in (key, record) order.
  std::vector<Entry> TableOrder() {
    int t = 0;
    OpenTable(engine, t, status, "ndx-char.dbf", 3, kOpenExisting);
    EXPECT_EQ(status, 0);
    std::vector<Entry> out;
    for (uint32_t r = 1; r <= RecordCount(engine, t); ++r) {
      std::string image;
      ReadRecord(engine, t, status, r, image);
      // Byte 0 of a record is its deletion flag, so the 78 characters of V1 start at byte 1.
      out.push_back({image.substr(1, 78), r});
    }
    CloseTable(engine, t, status, kCloseCarryOn);
    // Pairs compare by key first and by record number second, so equal keys come out in ascending
    // record order, as the index is expected to hold them.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Goes through the whole index from one end. Any non-zero status stops the loop, so the check
  // after it tells a normal end from an error partway. Both directions finish with the same end
  // status.
  std::vector<Entry> Walk(int h, PositionMode from, PositionMode step) {
    std::vector<Entry> out;
    std::string key;
    uint32_t record = 0;
    for (PositionIndex(engine, h, status, key, record, from); status == 0;
         PositionIndex(engine, h, status, key, record, step))
      out.push_back({key, record});
    EXPECT_EQ(status, kStatusEndOfIndex);
    return out;
  }
};

TEST_F(SampleTest, CharacterIndexReadsInOrderAndIsNotChanged) {
  Copy("ndx-char.dbf");
  Copy("ndx-char.ndx");
  std::string before = ReadWholeFile("ndx-char.ndx");
  int keyLength = 0;
  int h = Open("ndx-char.ndx", keyLength);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(keyLength, 78);
  // The expected order comes from the table and not from the index, so the walk is checked against
  // a separate source.
  std::vector<Entry> want = TableOrder();
  EXPECT_EQ(Walk(h, PositionMode::FIRST, PositionMode::NEXT), want);
  std::vector<Entry> backwards = Walk(h, PositionMode::LAST, PositionMode::PRIOR);
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(backwards, want);
  // The key goes in short and comes back as the stored key, padded to the full 78 characters.
  std::string key = "4";
  uint32_t record = 0;
  PositionIndex(engine, h, status, key, record, PositionMode::SEEK);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(key, PadKey("4", 78));
  EXPECT_EQ(record, 10u);
  key = "4e";
  PositionIndex(engine, h, status, key, record, PositionMode::SEEK);
  EXPECT_EQ(record, 24u);
  CloseIndex(engine, h, status);
  // Compared after the close, so a write made while closing would show up too.
  EXPECT_EQ(ReadWholeFile("ndx-char.ndx"), before);
  EXPECT_EQ(ReadWholeFile("ndx-char.dbf"), ReadWholeFile(SamplePath("ndx-char.dbf")));
}

TEST_F(SampleTest, CharacterIndexTakesNewKeys) {
  Copy("ndx-char.dbf");
  Copy("ndx-char.ndx");
  int keyLength = 0;
  int h = Open("ndx-char.ndx", keyLength);
  ASSERT_EQ(status, 0);
  std::vector<Entry> want = TableOrder();
  // The 100 new entries share 17 key values, so each value occurs five or six times: records 29
  // and 46 both get "12x". The table gets no new rows; the index takes the record numbers as
  // given.
  for (uint32_t r = 29; r <= 128; ++r) {
    std::string key = PadKey(std::to_string(r % 17) + "x", 78);
    AddKey(engine, h, status, key, r);
    ASSERT_EQ(status, 0);
    want.push_back({key, r});
  }
  // These numbers are below 29, so the keys come from the sample's own entries. Deleting needs
  // both the key and the record number, hence the lookup in want.
  for (uint32_t r : {4u, 20u, 9u}) {
    auto it = std::find_if(want.begin(), want.end(), [&](const Entry& e) { return e.second == r; });
    DeleteKey(engine, h, status, it->first, r);
    ASSERT_EQ(status, 0);
    want.erase(it);
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Walk(h, PositionMode::FIRST, PositionMode::NEXT), want);
  CloseIndex(engine, h, status);
  // Without the Perl module the test ends here as passed, with the engine's own checks already
  // made.
  if (!PerlXBaseInstalled()) return;
  // The peer reads the changed file the same way.
  std::string output;
  ASSERT_EQ(RunCommand("perl -MXBase::Index -e '$i = XBase::Index->new(\"ndx-char.ndx\") or die;"
                       " $i->prepare_select; while (my ($k, $v) = $i->fetch) { print \"$v\\n\" }'",
                       output),
            0)
      << output;
  std::string records;
  for (const Entry& e : want) records += std::to_string(e.second) + "\n";
  EXPECT_EQ(output, records);
}

TEST_F(SampleTest, NumericAndDateIndexesAreRefusedUnchanged) {
  for (const char* name : {"ndx-num.ndx", "ndx-date.ndx"}) {
    Copy(name);
    std::string before = ReadWholeFile(name);
    // The -1 is a marker: a refused open must leave the caller's key length as it was.
    int keyLength = -1;
    int h = Open(name, keyLength);
    EXPECT_EQ(status, kStatusNotNdx) << name;
    EXPECT_EQ(h, 0);
    EXPECT_EQ(keyLength, -1);  // nothing written back
    EXPECT_EQ(ReadWholeFile(name), before);
  }
}

TEST_F(SampleTest, SampleTablesOpen) {
  for (const char* name : {"ndx-char.dbf", "ndx-num.dbf", "ndx-date.dbf"}) {
    Copy(name);
    int t = 0;
    OpenTable(engine, t, status, name, 3, kOpenExisting);
    EXPECT_EQ(status, 0) << name;
    EXPECT_GT(RecordCount(engine, t), 0u);
    CloseTable(engine, t, status, kCloseCarryOn);
    // A plain open and close must not even refresh the date in the header.
    EXPECT_EQ(ReadWholeFile(name), ReadWholeFile(SamplePath(name)));
  }
}

}  // namespace
}  // namespace taplog
