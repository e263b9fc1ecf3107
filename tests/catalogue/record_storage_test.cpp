/*
 * Checks how records are stored and keyed: the keys cut from a record's fields, the padding
 * applied before storage, and adding, rewriting and erasing against a real table with three
 * indexes. The storage tests each work in a temporary folder and pass the record through the
 * program's shared current and previous buffers, then compare the indexes with the table. A random
 * run mixes the three operations, and the last test makes single steps fail and expects the next
 * start to rebuild the indexes.
 */
#include "catalogue/record_storage.h"

#include <random>

#include <gtest/gtest.h>

#include "support/catalogue_fixture.h"

namespace taplog {
namespace {

using namespace taplog::testing;

TEST(Keys, CutFromTheStoredFieldsAtFullWidth) {
  // The tape number fills its 10 characters and the title its 35, so neither needs padding here.
  // The number key is then 10 + 5 + 35 = 50 characters long: tape number, start, title.
  TapeRecord r =
      Record("        12", "THE TREASURE OF THE SIERRA MADRE XX").At("01500", "LOUNGE", "3");
  EXPECT_EQ(NumberKey(r), "        1201500THE TREASURE OF THE SIERRA MADRE XX");
  EXPECT_EQ(TitleKey(r), "THE TREASURE OF THE SIERRA MADRE XX        12");
  EXPECT_EQ(CabinetKey(r), "LOUNGE3             12");
  for (int i = 0; i < kIndexCount; ++i)
    EXPECT_EQ(IndexKey(r, i).size(), std::size_t(kIndexLayouts[i].keyLength));
}

TEST(Keys, TapeNumbersRightAndTitlesLeft) {
  // The case with NUL bytes gives std::string an explicit length, because a plain literal would
  // end at its first NUL.
  struct Case { std::string tape, title, storedTape, storedTitle; } cases[] = {
      {"12", "ALIEN", "        12", "ALIEN"},
      {"  12  ", "   ALIEN", "        12", "ALIEN"},
      {std::string("\0\0A7\0", 5), std::string("\0 DUNE \0", 8), "        A7", "DUNE"},
      {"1234567890", "", "1234567890", ""},
      {"", "  ", "", ""},
  };
  for (const Case& c : cases) {
    TapeRecord r = Record(c.tape, c.title).At("0", "A", "1");
    NormaliseRecord(r);
    // Stored tape numbers are padded on the left to 10 and titles on the right to 35: "12" becomes
    // eight spaces and "12". An expected value longer than its field would make the unsigned
    // subtraction wrap.
    EXPECT_EQ(r.Get(FieldId::TAPENO), std::string(10 - c.storedTape.size(), ' ') + c.storedTape);
    EXPECT_EQ(r.Get(FieldId::TITLE), c.storedTitle + std::string(35 - c.storedTitle.size(), ' '));
  }
}

TEST(AddRecord, AppendsNormalisedAndKeysAllThree) {
  TempDir dir;
  Program p;
  CreateCatalogue(p);
  EXPECT_EQ(Add(p, Record("12", "  ALIEN").At("0", "A", "1")), 1u);
  EXPECT_EQ(Add(p, Record("9", "BRAZIL").At("0", "A", "1")), 2u);
  // The padding is what gives the number order below: in the ninth character 9 has a space where
  // 12 has '1', and the space sorts first.
  EXPECT_EQ(p.current.Get(FieldId::TAPENO), "         9");
  EXPECT_EQ(Read(p, 1).Get(FieldId::TAPENO), "        12");
  EXPECT_EQ(Read(p, 1).Get(FieldId::TITLE).substr(0, 6), "ALIEN ");
  EXPECT_EQ(Read(p, 1).bytes[0], ' ');
  ExpectIndexesMatchTable(p);
  // Number order is by value: 9 before 12.
  EXPECT_EQ(WalkIndex(p, 0).front().second, 2u);
}

// Index files' bytes, to see which ones a change touched.
std::vector<std::string> IndexBytes() {
  return {ReadWholeFile("TAPLOG1.NDX"), ReadWholeFile("TAPLOG2.NDX"),
          ReadWholeFile("TAPLOG3.NDX")};
}

// The expected flags follow from the fields in each key: tape number, start and title in the
// first, title and tape number in the second, cabinet, shelf and tape number in the third. A new
// title therefore changes the first two files, and a new tape number all three.
TEST(RewriteRecord, TouchesExactlyTheIndexesWhoseKeysChanged) {
  struct Case {
    const char* what;
    FieldId field;
    std::string value;
    std::vector<bool> changed;
  } cases[] = {
      {"description only", FieldId::DESC1, "A NEW DESCRIPTION", {false, false, false}},
      {"shelf", FieldId::SHELF, "9", {false, false, true}},
      {"start", FieldId::START, "00777", {true, false, false}},
      {"title", FieldId::TITLE, "ZELIG", {true, true, false}},
      {"tape number", FieldId::TAPENO, "77", {true, true, true}},
      {"cabinet", FieldId::CABINET, "LOUNGE", {false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Program p;
    CreateCatalogue(p);
    Add(p, Record("1", "ALIEN").At("0", "A", "1"));
    Add(p, Record("2", "BRAZIL").At("0", "A", "1"));
    Add(p, Record("3", "CASABLANCA").At("0", "A", "1"));
    const auto before = IndexBytes();
    // The previous record has to be the stored one, since the keys to be removed are cut from it.
    p.previous = Read(p, 2);
    p.current = p.previous;
    p.current.Set(c.field, c.value);
    ASSERT_EQ(ExitCodeOf(p, [&] { RewriteRecord(p.engine, p.files, p.current, p.previous, 2); }),
              -1);
    const auto after = IndexBytes();
    for (int i = 0; i < kIndexCount; ++i)
      EXPECT_EQ(after[i] != before[i], c.changed[i]) << "index " << i + 1;
    // Compared with the field as the buffer holds it, not with the case's value, because Get
    // returns the full padded width.
    EXPECT_EQ(Read(p, 2).Get(c.field), p.current.Get(c.field));
    EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), 3u);
    ExpectIndexesMatchTable(p);
  }
}

// Both records have the same three keys, so only the record number tells their entries apart.
// Changing the title of record 1 must leave the entries of record 2 alone, and the cabinet index,
// whose key stays the same, must still hold both.
TEST(RewriteRecord, TwinsKeepTheirOwnEntries) {
  TempDir dir;
  Program p;
  CreateCatalogue(p);
  Add(p, Record("5", "DUNE").At("0", "B", "2"));
  Add(p, Record("5", "DUNE").At("0", "B", "2"));
  p.previous = Read(p, 1);
  p.current = p.previous;
  p.current.Set(FieldId::TITLE, "DUNE II");
  ASSERT_EQ(ExitCodeOf(p, [&] { RewriteRecord(p.engine, p.files, p.current, p.previous, 1); }),
            -1);
  ExpectIndexesMatchTable(p);
  EXPECT_EQ(WalkIndex(p, 2).size(), 2u);
}

TEST(EraseRecord, MarksTheRecordAndDropsItsThreeKeys) {
  TempDir dir;
  Program p;
  CreateCatalogue(p);
  Add(p, Record("1", "ALIEN").At("0", "A", "1"));
  Add(p, Record("2", "BRAZIL").At("0", "A", "1"));
  p.current = Read(p, 1);
  ASSERT_EQ(ExitCodeOf(p, [&] { EraseRecord(p.engine, p.files, p.current, 1); }), -1);
  const TapeRecord erased = Read(p, 1);
  EXPECT_EQ(erased.bytes[0], '*');
  EXPECT_EQ(erased.Get(FieldId::TITLE).substr(0, 5), "ALIEN");  // the rest is written unchanged
  // An erased record keeps its place in the table, so the count stays 2 while each index drops to
  // one entry.
  EXPECT_EQ(RecordCount(p.engine, p.files.tableHandle), 2u);
  ExpectIndexesMatchTable(p);
  for (int i = 0; i < kIndexCount; ++i) EXPECT_EQ(WalkIndex(p, i).size(), 1u);
}

TEST(RecordStorage, ARandomRunKeepsTheIndexesInStep) {
  TempDir dir;
  Program p;
  CreateCatalogue(p);
  std::mt19937 random(7);
  auto pick = [&](int n) { return int(random() % n); };
  // Few distinct values make equal keys common, and the titles include lower case, bytes above 127
  // and an empty one.
  const char* titles[] = {"ALIEN", "BRAZIL", "brazil", "\x82T\x82", "ZELIG", ""};
  std::vector<uint32_t> live;
  for (int step = 0; step < 600; ++step) {
    // With no live record the step must add, as pick(0) would divide by zero. Otherwise 0 to 4
    // adds, 5 to 7 rewrites and 8 or 9 erases.
    const int what = live.empty() ? 0 : pick(10);
    TapeRecord r = Record(std::to_string(pick(40)), titles[pick(6)])
                       .At(std::to_string(pick(3) * 1500), std::string(1, char('A' + pick(3))),
                           std::to_string(pick(4)))
                       .Set(FieldId::DESC1, "step " + std::to_string(step));
    if (what < 5) {
      live.push_back(Add(p, r));
    } else if (what < 8) {
      const uint32_t n = live[pick(int(live.size()))];
      p.previous = Read(p, n);
      p.current = r;
      ASSERT_EQ(ExitCodeOf(p, [&] {
                  RewriteRecord(p.engine, p.files, p.current, p.previous, n);
                }),
                -1);
    } else {
      const int at = pick(int(live.size()));
      p.current = Read(p, live[at]);
      ASSERT_EQ(ExitCodeOf(p, [&] { EraseRecord(p.engine, p.files, p.current, live[at]); }),
                -1);
      // Only the list entry goes. The other record numbers stay valid because erasing moves no
      // record in the table.
      live.erase(live.begin() + at);
    }
    // Checks after steps 99, 199 and so on to 599, so the last one covers the final state.
    if (step % 100 == 99) ExpectIndexesMatchTable(p);
  }
  Quit(p);
  if (CheckerAvailable()) ExpectCheckerAccepts(dir.path());
}

TEST(RecordStorage, FailuresEndOnTheFatalScreenAndTheNextStartRepairs) {
  struct Case {
    const char* what;
    std::function<void(Program&)> step;
    std::string message;
    int status;
  } cases[] = {
      {"rewriting a record that is not there",
       [](Program& p) {
         // Both buffers are equal, so no key changes and the failure can only come from writing
         // record 99.
         p.previous = Read(p, 1);
         p.current = p.previous;
         RewriteRecord(p.engine, p.files, p.current, p.previous, 99);
       },
       " /Can't write record to [TAPLOG.DBF] ", kStatusBadRecordNumber},
      {"re-keying against a wrong previous record",
       [](Program& p) {
         // The title differs from the stored one, so the first index is asked to remove a number
         // key it never held.
         p.previous = Record("1", "NOT STORED").At("0", "A", "1");
         p.current = Read(p, 1);
         p.current.Set(FieldId::SHELF, "7");
         RewriteRecord(p.engine, p.files, p.current, p.previous, 1);
       },
       " /Can't remove Key from [TAPLOG1.NDX] ", kStatusKeyNotFound},
      {"erasing with keys that are not in the indexes",
       [](Program& p) {
         p.current = Record("1", "NOT STORED").At("0", "A", "1");
         EraseRecord(p.engine, p.files, p.current, 1);
       },
       " /Can't remove Key from [TAPLOG1.NDX] ", kStatusKeyNotFound},
      {"erasing a record that is not there",
       [](Program& p) {
         // The keys are those of record 1, yet the expected message is about the table: the record
         // is written before any key is removed.
         p.current = Read(p, 1);
         EraseRecord(p.engine, p.files, p.current, 5);
       },
       " /Can't write record to [TAPLOG.DBF] ", kStatusBadRecordNumber},
      {"adding with the table closed",
       [](Program& p) {
         int status = 0;
         CloseTable(p.engine, p.files.tableHandle, status, kCloseCarryOn);
         p.files.tableHandle = 0;
         p.current = Record("9", "LOST").At("0", "A", "1");
         AddRecord(p.engine, p.files, p.current);
       },
       " /Can't write record to [TAPLOG.DBF] ", kStatusBadHandle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    {
      Program p;
      CreateCatalogue(p);
      Add(p, Record("1", "ALIEN").At("0", "A", "1"));
      Add(p, Record("2", "BRAZIL").At("0", "A", "1"));
      // ExitCodeOf gives -1 when a step runs to its end, and 1 here because it stopped on the
      // fatal screen.
      ASSERT_EQ(ExitCodeOf(p, [&] { c.step(p); }), 1);
      EXPECT_EQ(RowTrimmed(p.con, 1), " Fatal DBF error");
      EXPECT_EQ(RowText(p.con, 2).substr(0, c.message.size()), c.message);
      EXPECT_EQ(RowTrimmed(p.con, 3), "Table engine error " + std::to_string(c.status));
      std::string text;
      ErrorText(c.status, text);
      EXPECT_EQ(RowTrimmed(p.con, 4), text);
    }
    // The failed program went out of scope without Quit, so this start finds the catalogue not
    // closed and rebuilds the indexes from the table, whatever the broken step left in them.
    Program next;
    ASSERT_EQ(Start(next), -1);
    EXPECT_EQ(RowTrimmed(next.con, 1),
              "TAPLOG.DBF was not closed properly: rebuilding its three indexes ...");
    ExpectIndexesMatchTable(next);
  }
}

}  // namespace
}  // namespace taplog
