// Table operations and their statuses.
#include <gtest/gtest.h>

#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// Tests share one engine and one status per fixture, so a status must be checked before the next
// engine call overwrites it. Files are named relative to the temporary folder.
struct TableTest : ::testing::Test {
  TempDir dir;
  TableEngine engine;
  int status = -1;

  // Makes an empty table with 8-byte records: the deletion flag, 5 bytes of NAME and 2 of CODE.
  // Its header takes 32 + 2 * 32 + 1 = 97 bytes, and with the end-of-file byte the file is 98
  // bytes long. The sizes expected in the tests below build on these numbers.
  int CreateSmall(const std::string& name) {
    int handle = 0;
    OpenTable(engine, handle, status, name, 3, kCreateTable);
    EXPECT_EQ(status, 0);
    // Zero asks for the next free field number, which the call writes back; it must be reset
    // before each new field.
    int number = 0;
    DefineField(engine, handle, status, number, "NAME", "C", 5, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(number, 1);
    number = 0;
    DefineField(engine, handle, status, number, "CODE", "C", 2, 0);
    EXPECT_EQ(number, 2);
    EndDefinition(engine, handle, status);
    EXPECT_EQ(status, 0);
    return handle;
  }
  // Record number 0 means append, and the engine writes back the number it gave, counting from 1.
  // The image must be exactly 8 bytes, with the deletion flag first.
  uint32_t Append(int handle, const std::string& image) {
    uint32_t number = 0;
    WriteRecord(engine, handle, status, number, image);
    EXPECT_EQ(status, 0);
    return number;
  }
};

TEST_F(TableTest, CatalogueTableIsByteForByteDbaseThree) {
  testing::CatalogueHandles h = testing::CreateCatalogue(engine, "BASE");
  testing::CloseCatalogue(engine, h);
  std::string bytes = ReadWholeFile("BASE.DBF");
  // 897 bytes of header and the end-of-file byte; an empty table has nothing between them.
  ASSERT_EQ(bytes.size(), 898u);
  EXPECT_EQ(uint8_t(bytes[0]), 0x03);
  EXPECT_GE(uint8_t(bytes[1]), 120);  // year - 1900
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));
  // Header numbers are stored low byte first: 897 is 0x0381, so byte 8 holds 0x81 and byte 9 holds
  // 0x03.
  EXPECT_EQ(uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8, 897);
  // The record length counts the deletion flag as well as the field widths, which therefore add up
  // to 552.
  EXPECT_EQ(uint8_t(bytes[10]) | uint8_t(bytes[11]) << 8, 553);
  // Reserved bytes are zeros, but for the language driver (byte 29): code
  // page 437, so readers that decode by it show the accented letters right.
  EXPECT_EQ(bytes.substr(12, 17), std::string(17, '\0'));
  EXPECT_EQ(uint8_t(bytes[29]), 0x01);
  EXPECT_EQ(bytes.substr(30, 2), std::string(2, '\0'));
  for (int i = 0; i < kFieldCount; ++i) {
    // Field descriptors are 32 bytes each and follow the 32-byte main header. The name fills 11
    // bytes padded with zeros, then come the type at 11, the width at 16 and the decimals at 17.
    std::string d = bytes.substr(32 + 32 * i, 32);
    std::string name = kFields[i].name;
    EXPECT_EQ(d.substr(0, 11), name + std::string(11 - name.size(), '\0'));
    EXPECT_EQ(d[11], 'C');
    EXPECT_EQ(uint8_t(d[16]), kFields[i].width);
    EXPECT_EQ(d[17], '\0');
  }
  // The header terminator stands right after the last descriptor: 32 + 27 * 32 = 896.
  EXPECT_EQ(uint8_t(bytes[896]), 0x0D);
  EXPECT_EQ(uint8_t(bytes[897]), 0x1A);
}

TEST_F(TableTest, AppendReadOverwriteAndCount) {
  int t = CreateSmall("T.DBF");
  EXPECT_EQ(RecordCount(engine, t), 0u);
  EXPECT_EQ(Append(t, " ALPHAaa"), 1u);
  EXPECT_EQ(Append(t, " BETA bb"), 2u);
  EXPECT_EQ(RecordCount(engine, t), 2u);
  // The count is in the header and the EOF byte after the last record at once.
  std::string bytes = ReadWholeFile("T.DBF");
  EXPECT_EQ(bytes[4], 2);
  EXPECT_EQ(bytes.size(), size_t(97 + 2 * 8 + 1));
  EXPECT_EQ(uint8_t(bytes.back()), 0x1A);

  // A number from 1 up to the count overwrites in place and comes back unchanged. The image brings
  // its own deletion flag, and a record flagged with '*' can still be read.
  uint32_t number = 1;
  WriteRecord(engine, t, status, number, "*GAMMAcc");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(number, 1u);
  std::string buffer;
  ReadRecord(engine, t, status, 1, buffer);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(buffer, "*GAMMAcc");
  ReadRecord(engine, t, status, 2, buffer);
  EXPECT_EQ(buffer, " BETA bb");
  CloseTable(engine, t, status, kCloseCarryOn);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t, 0);

  // Opening again makes the count and the records come from the file and not from anything the
  // engine kept in memory.
  OpenTable(engine, t, status, "T.DBF", 3, kOpenExisting);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(RecordCount(engine, t), 2u);
  ReadRecord(engine, t, status, 2, buffer);
  EXPECT_EQ(buffer, " BETA bb");
}

TEST_F(TableTest, RecordNumberAndLengthStatuses) {
  int t = CreateSmall("T.DBF");
  Append(t, " ALPHAaa");
  std::string buffer = "unchanged";
  struct Case {
    uint32_t number;
    int want;
  } reads[] = {{0, kStatusBadRecordNumber}, {2, kStatusBadRecordNumber},
               {UINT32_MAX, kStatusBadRecordNumber}, {1, 0}};
  // The cases cover zero, the first number past the end and the largest possible number. The good
  // read comes last, to show that the refusals left the handle usable.
  for (const Case& c : reads) {
    ReadRecord(engine, t, status, c.number, buffer);
    EXPECT_EQ(status, c.want) << c.number;
  }
  uint32_t number = 0;
  // The images are 6, 10 and 0 bytes long where the table needs exactly 8. The number is 0, so
  // each would have been an append had its length been right.
  for (std::string bad : {std::string(" SHORT"), std::string(" TOO LONG!"), std::string()}) {
    WriteRecord(engine, t, status, number, bad);
    EXPECT_EQ(status, kStatusBadRecordLength) << bad;
  }
  // With one record in the table, 5 is neither an append nor an existing record. The count checked
  // below shows that none of the refused writes added anything.
  number = 5;
  WriteRecord(engine, t, status, number, " ABCDEfg");
  EXPECT_EQ(status, kStatusBadRecordNumber);
  EXPECT_EQ(RecordCount(engine, t), 1u);
}

TEST_F(TableTest, BadHandlesAndModes) {
  std::string buffer;
  uint32_t number = 0;
  int handle = 0;
  ReadRecord(engine, 7, status, 1, buffer);
  EXPECT_EQ(status, kStatusBadHandle);
  WriteRecord(engine, 0, status, number, buffer);
  EXPECT_EQ(status, kStatusBadHandle);
  TruncateTable(engine, -1, status, 0);
  EXPECT_EQ(status, kStatusBadHandle);
  // This call has no status to report through, so a bad handle looks the same as an empty table.
  EXPECT_EQ(RecordCount(engine, 3), 0u);
  handle = 9;
  CloseTable(engine, handle, status, kCloseCarryOn);
  EXPECT_EQ(status, kStatusBadHandle);
  OpenTable(engine, handle, status, "X.DBF", 3, 1);
  EXPECT_EQ(status, kStatusBadMode);
  OpenTable(engine, handle, status, "X.DBF", 4, kCreateTable);
  EXPECT_EQ(status, 103);
  OpenTable(engine, handle, status, "MISSING.DBF", 3, kOpenExisting);
  EXPECT_EQ(status, kStatusFileNotFound);
  // The variable was set to 9 above; after the failed open it is 0, so it cannot be mistaken for
  // an open table.
  EXPECT_EQ(handle, 0);
  // An index handle is not a table handle.
  int index = 0, unique = 0, keyLength = 4, keyType = 0;
  std::string expression = "NAME";
  // Creates a real index, so the handle used next is open and valid, just of the wrong kind.
  OpenIndex(engine, index, status, "I.NDX", 3, unique, expression, keyLength, keyType,
            kCreateIndex);
  ASSERT_EQ(status, 0);
  ReadRecord(engine, index, status, 1, buffer);
  EXPECT_EQ(status, kStatusBadHandle);
}

TEST_F(TableTest, DefineFieldStatuses) {
  int t = 0;
  OpenTable(engine, t, status, "D.DBF", 3, kCreateTable);
  ASSERT_EQ(status, 0);
  // The cases run in order on one table, and accepted fields stay defined. "good_1" is refused
  // because "GOOD_1" went in before it, and the five accepted cases leave 6 as the next free
  // number, which the checks after the loop rely on.
  struct Case {
    const char* name;
    const char* type;
    int width, decimals;
    int want;
  } cases[] = {
      {"GOOD_1    ", "C", 10, 0, 0},   // trailing blanks end the name
      {"good_1", "C", 10, 0, 109},     // same name (names are upper case)
      {"", "C", 5, 0, 106},
      {"1ST", "C", 5, 0, 106},
      {"TOO_LONG_NAME", "C", 5, 0, 106},
      {"BAD NAME", "C", 5, 0, 106},
      {"BAD-NAME", "C", 5, 0, 106},
      {"ZERO", "C", 0, 0, 110},
      {"WIDE", "C", 255, 0, 110},
      {"DECS", "C", 5, 2, 111},
      {"NUMBER", "N", 8, 2, 0},
      {"FLAG", "L", 1, 0, 0},
      {"WHEN", "D", 8, 0, 0},
      {"WHEN2", "D", 6, 0, 110},
      {"ODD", "X", 5, 0, 110},
      {"TEN_CHARS1", "C", 254, 0, 0},
  };
  for (const Case& c : cases) {
    int number = 0;
    DefineField(engine, t, status, number, c.name, c.type, c.width, c.decimals);
    EXPECT_EQ(status, c.want) << c.name;
  }
  int number = 3;  // the next free one is 6
  DefineField(engine, t, status, number, "OTHER", "C", 1, 0);
  EXPECT_EQ(status, 116);
  number = 6;
  DefineField(engine, t, status, number, "OTHER", "C", 1, 0);
  EXPECT_EQ(status, 0);
  // Record length limit.
  for (int i = 0; i < 20; ++i) {
    number = 0;
    // At most 20 tries make 26 fields, well under the 128 allowed, and every name is new. The
    // refusal can thus come from the record length alone, since 20 * 254 would add 5080 bytes.
    DefineField(engine, t, status, number, "BIG" + std::to_string(i), "C", 254, 0);
    if (status != 0) break;
  }
  EXPECT_EQ(status, 112);
  // A refused field does not spoil the definition: the fields accepted so far still make a valid
  // table. After this call no more can be added.
  EndDefinition(engine, t, status);
  EXPECT_EQ(status, 0);
  number = 0;
  DefineField(engine, t, status, number, "LATE", "C", 1, 0);
  EXPECT_EQ(status, 105);
}

TEST_F(TableTest, TooManyFieldsAndNoFields) {
  int t = 0;
  OpenTable(engine, t, status, "F.DBF", 3, kCreateTable);
  // Ending without fields is refused and leaves the table in its definition stage, so reading
  // gives 105 while the fields below can still be defined.
  EndDefinition(engine, t, status);
  EXPECT_EQ(status, 107);
  std::string buffer;
  ReadRecord(engine, t, status, 1, buffer);
  EXPECT_EQ(status, 105);
  for (int i = 1; i <= 129; ++i) {
    int number = 0;
    DefineField(engine, t, status, number, "F" + std::to_string(i), "C", 1, 0);
    // The 129th call is left out of this check, so its status survives for the one after the loop.
    if (i <= 128) {
      ASSERT_EQ(status, 0) << i;
    }
  }
  EXPECT_EQ(status, 108);
}

TEST_F(TableTest, CreateReplacesAnExistingFile) {
  // The old file is far longer than a new empty table, so any bytes left over from it would show
  // in the size.
  WriteWholeFile("T.DBF", std::string(5000, 'x'));
  int t = CreateSmall("T.DBF");
  CloseTable(engine, t, status, kCloseCarryOn);
  EXPECT_EQ(ReadWholeFile("T.DBF").size(), 98u);
}

TEST_F(TableTest, CloseRewritesHeaderAndCutsAfterEofOnlyWhenChanged) {
  int t = CreateSmall("T.DBF");
  Append(t, " ALPHAaa");
  CloseTable(engine, t, status, kCloseCarryOn);
  // Junk after the end (a record that never got its count) is cut at the
  // next close of a changed table, and kept by a plain open and close.
  std::string bytes = ReadWholeFile("T.DBF");
  std::string junk = bytes + "JUNKJUNK";
  // The year byte serves as a marker: it stays 80 until a close rewrites the header.
  junk[1] = 80;  // an old date
  WriteWholeFile("T.DBF", junk);
  OpenTable(engine, t, status, "T.DBF", 3, kOpenExisting);
  ASSERT_EQ(status, 0);
  std::string buffer;
  ReadRecord(engine, t, status, 1, buffer);
  CloseTable(engine, t, status, kCloseStopOnError);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadWholeFile("T.DBF"), junk);

  OpenTable(engine, t, status, "T.DBF", 3, kOpenExisting);
  uint32_t number = 1;
  WriteRecord(engine, t, status, number, " OMEGAzz");
  // The table has changed, but this mode leaves header and tail alone. The overwrite happens in
  // place, so the size is still 97 + 8 + 1 plus the 8 bytes of junk.
  CloseTable(engine, t, status, kCloseNoRewrite);
  bytes = ReadWholeFile("T.DBF");
  EXPECT_EQ(bytes.size(), junk.size());
  EXPECT_EQ(bytes[1], 80);

  OpenTable(engine, t, status, "T.DBF", 3, kOpenExisting);
  // This session needs a write of its own, because closing an unchanged table would leave the junk
  // and the old date in place.
  WriteRecord(engine, t, status, number, " OMEGAzz");
  CloseTable(engine, t, status, kCloseStopOnError);
  EXPECT_EQ(status, 0);
  bytes = ReadWholeFile("T.DBF");
  EXPECT_EQ(bytes.size(), 97u + 8 + 1);
  EXPECT_EQ(uint8_t(bytes.back()), 0x1A);
  EXPECT_NE(bytes[1], 80);
}

TEST_F(TableTest, ATableMadeElsewhereKeepsItsLanguageDriver) {
  // None of these values is the 0x01 the engine gives its own tables, so a header written back
  // with that default would be noticed.
  for (uint8_t driver : {0x00, 0x03, 0x57}) {
    SCOPED_TRACE(int(driver));
    int t = CreateSmall("T.DBF");
    Append(t, " ALPHAaa");
    CloseTable(engine, t, status, kCloseCarryOn);
    std::string bytes = ReadWholeFile("T.DBF");
    bytes[29] = char(driver);
    WriteWholeFile("T.DBF", bytes);
    // Appends, an overwrite, a truncation and the closes of a changed table.
    OpenTable(engine, t, status, "T.DBF", 3, kOpenExisting);
    ASSERT_EQ(status, 0);
    Append(t, " BETA bb");
    Append(t, " GAMMAcc");
    uint32_t number = 1;
    WriteRecord(engine, t, status, number, " OMEGAzz");
    // One record and two appends make three; cutting to two makes the engine shorten the file as
    // well as rewrite the count.
    TruncateTable(engine, t, status, 2);
    CloseTable(engine, t, status, kCloseStopOnError);
    ASSERT_EQ(status, 0);
    bytes = ReadWholeFile("T.DBF");
    ASSERT_EQ(bytes.size(), 97u + 2 * 8 + 1);
    EXPECT_EQ(uint8_t(bytes[29]), driver);
  }
}

TEST_F(TableTest, TruncateSetsCountAndCutsTheFile) {
  int t = CreateSmall("T.DBF");
  for (int i = 0; i < 5; ++i) Append(t, " REC" + std::to_string(i) + " xx");
  TruncateTable(engine, t, status, 2);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(RecordCount(engine, t), 2u);
  std::string buffer;
  ReadRecord(engine, t, status, 3, buffer);
  EXPECT_EQ(status, kStatusBadRecordNumber);
  // Read while the table is still open: the cut and the new count reach the file at once and do
  // not wait for the close.
  std::string bytes = ReadWholeFile("T.DBF");
  EXPECT_EQ(bytes.size(), 97u + 2 * 8 + 1);
  EXPECT_EQ(bytes[4], 2);
  EXPECT_EQ(uint8_t(bytes.back()), 0x1A);
  // More records than the file holds.
  TruncateTable(engine, t, status, 3);
  // The earlier cut removed the third record's bytes, so the count cannot be raised over it again.
  EXPECT_EQ(status, kStatusBadRecordNumber);
  TruncateTable(engine, t, status, 0);
  EXPECT_EQ(status, 0);
  CloseTable(engine, t, status, kCloseCarryOn);
  EXPECT_EQ(ReadWholeFile("T.DBF").size(), 98u);
}

TEST_F(TableTest, TruncateUpToRecordsTheFileHolds) {
  // The re-index may keep whole records found beyond a stale count.
  int t = CreateSmall("T.DBF");
  for (int i = 0; i < 3; ++i) Append(t, " REC" + std::to_string(i) + " xx");
  CloseTable(engine, t, status, kCloseCarryOn);
  std::string bytes = ReadWholeFile("T.DBF");
  // Lowers the count's low byte from 3 to 1 while the bytes of all three records stay in the file.
  // On opening, the engine goes by this count and not by the file size.
  bytes[4] = 1;
  WriteWholeFile("T.DBF", bytes);
  OpenTable(engine, t, status, "T.DBF", 3, kOpenExisting);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(RecordCount(engine, t), 1u);
  // Here the call raises the count, which is allowed because the file holds three whole records.
  TruncateTable(engine, t, status, 3);
  EXPECT_EQ(status, 0);
  std::string buffer;
  ReadRecord(engine, t, status, 3, buffer);
  EXPECT_EQ(buffer, " REC2 xx");
}

TEST_F(TableTest, CloseModesAndHandleReuse) {
  int t = CreateSmall("T.DBF");
  // An unknown mode is refused before anything is closed, so the handle stays valid for a second
  // try.
  CloseTable(engine, t, status, 7);
  EXPECT_EQ(status, kStatusBadMode);
  EXPECT_NE(t, 0);
  int kept = t;
  CloseTable(engine, t, status, kCloseCarryOn);
  EXPECT_EQ(t, 0);
  // Closing zeroes just the variable passed in. Other copies of the number go stale, and since
  // numbers are reused, such a copy may later refer to a different file.
  int again = kept;
  CloseTable(engine, again, status, kCloseCarryOn);
  EXPECT_EQ(status, kStatusBadHandle);
  OpenTable(engine, t, status, "T.DBF", 3, kOpenExisting);
  EXPECT_EQ(t, kept);  // small numbers, reused
}

TEST_F(TableTest, RecordNumbersBeyondSixteenBits) {
  int t = CreateSmall("T.DBF");
  SetSyncWrites(engine, false);
  // 70,000 is past 65,535, the most 16 bits can hold; a count cut to 16 bits would show 70,001 as
  // 4,465.
  for (int i = 0; i < 70000; ++i) Append(t, " ABCDEfg");
  uint32_t number = 0;
  WriteRecord(engine, t, status, number, " LASTOne");
  EXPECT_EQ(number, 70001u);
  std::string buffer;
  ReadRecord(engine, t, status, 70001, buffer);
  EXPECT_EQ(buffer, " LASTOne");
  CloseTable(engine, t, status, kCloseCarryOn);
  OpenTable(engine, t, status, "T.DBF", 3, kOpenExisting);
  EXPECT_EQ(RecordCount(engine, t), 70001u);
}

TEST(TableEngineObject, ClosesWhatIsStillOpenWhenItGoes) {
  TempDir dir;
  {
    // The inner block ends the engine's life before the file is read below, with the handles
    // deliberately left open. The added record marks the table as changed, so the closing cuts off
    // the junk.
    TableEngine engine;
    testing::CatalogueHandles h = testing::CreateCatalogue(engine, "BASE");
    testing::AddCatalogueRecord(engine, h, testing::Record("1", "T").At("0", "A", "1"));
    std::string bytes = ReadWholeFile("BASE.DBF");
    bytes += "JUNK";
    WriteWholeFile("BASE.DBF", bytes);  // as if an append had been cut short
  }
  std::string bytes = ReadWholeFile("BASE.DBF");
  // Header, one record and the end-of-file byte make 1,451 bytes; the four bytes of junk are gone.
  EXPECT_EQ(bytes.size(), 897u + 553 + 1);
  EXPECT_EQ(uint8_t(bytes.back()), 0x1A);
}

TEST(ErrorText, MessagesAndUnknownCodes) {
  struct Case {
    // Unknown codes are put into the message right-aligned in five places, so 7 gets four blanks
    // before it and 65535 gets none.
    int code;
    const char* text;
  } cases[] = {
      {0, "Successful completion of library call"},
      {2, "File not found"},
      {104, "Invalid file handle"},
      {115, "File is not a valid DBF file"},
      {122, "Key not found in index"},
      {123, "End of index encountered"},
      {126, "Insuffient memory"},
      {155, "System error has corrupted the index file"},
      {7, "Unknown error -    7"},
      {130, "Unknown error -  130"},
      {65535, "Unknown error -65535"},
  };
  for (const Case& c : cases) {
    std::string text;
    ErrorText(c.code, text);
    EXPECT_EQ(text, c.text) << c.code;
  }
}

}  // namespace
}  // namespace taplog
