// export and import: the round trip, the stored form of imported values, and
// the refusal of every kind of bad row with nothing added.
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/configuration.h"
#include "console/base/text.h"
#include "record_columns.h"
#include "records/form_values.h"
#include "tool_fixture.h"
#include "transfer.h"

namespace taplog::tool {
namespace {

using namespace taplog::tool::testing;
using taplog::testing::FolderSnapshot;
using taplog::testing::Program;

// Opens the catalogue in folder with the program itself rather than the tool, so the tests check
// what import stored without relying on the tool's own reader. The program works in the current
// folder, which is therefore changed before Start and put back after Quit. Records come back in
// table order, and each call also checks the indexes against the table, so every test that reads a
// table this way tests the indexes too.
std::vector<TapeRecord> TableOf(const std::string& folder) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  Program p;
  p.user.createWithoutAsking = true;
  EXPECT_EQ(taplog::testing::Start(p), -1);
  std::vector<TapeRecord> records = taplog::testing::ReadTable(p);
  taplog::testing::ExpectIndexesMatchTable(p);
  taplog::testing::Quit(p);
  std::filesystem::current_path(previous);
  return records;
}

std::string Image(const TapeRecord& r) { return r.Image(); }

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> Images(const std::vector<TapeRecord>& records) {
  std::vector<std::string> images;
  for (const TapeRecord& r : records) images.push_back(Image(r));
  return images;
}

// The same, in an order of their own: an import adds records in the
// export's order, tape-number order.
std::vector<std::string> SortedImages(const std::vector<TapeRecord>& records) {
  // Sorting lets two tables be compared when the records went in by different routes.
  // AwkwardRecords go into folder a as 12, A0099, 7, but the export lists them as 7, 12, A0099,
  // and the import into b adds them in that order.
  std::vector<std::string> images = Images(records);
  std::sort(images.begin(), images.end());
  return images;
}

// Carries the awkward records from the catalogue in a through an export file into b, then exports
// b again. Both formats go through the same steps, each in a temporary folder of its own.
TEST(RoundTrip, ExportImportIntoAnEmptyCatalogueAndExportAgainGiveTheSameBytes) {
  for (const std::string format : {"csv", "json"}) {
    TempDir dir;
    std::filesystem::create_directories("a");
    std::filesystem::create_directories("b");
    std::filesystem::current_path("a");
    CreateCatalogue("TAPLOG", AwkwardRecords());
    const ToolRun first = RunTool({"export", "--format", format});
    ASSERT_EQ(first.status, 0) << first.err;
    // The file goes in the parent folder, so that b holds nothing but what the import itself makes
    // there. Its extension tells import the format, as no --format is given.
    WriteWholeFile("../export." + format, first.out);

    std::filesystem::current_path("../b");
    const ToolRun import = RunTool({"import", "../export." + format});
    ASSERT_EQ(import.status, 0) << import.err;
    EXPECT_EQ(import.out, "3 records imported into TAPLOG\n");
    const ToolRun second = RunTool({"export", "--format", format});
    ASSERT_EQ(second.status, 0) << second.err;
    // Equal exports alone would not prove the round trip: a value changed by the first export
    // would look the same in the second. That is why the stored images of both tables are compared
    // as well.
    EXPECT_EQ(second.out, first.out) << format;
    // Back to the temporary folder, because TableOf is given "b" and "a" as paths relative to the
    // current one.
    std::filesystem::current_path("..");
    // The records the program stored come back byte for byte.
    EXPECT_EQ(SortedImages(TableOf("b")), SortedImages(TableOf("a"))) << format;
  }
}

TEST(Export, ColumnsInTableOrderThenTheNamesRecordsInTapeOrderTrailingBlanksGone) {
  TempDir dir;
  CreateCatalogue("TAPLOG", AwkwardRecords());
  const ToolRun run = RunTool({"export"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string header =
      "TAPENO,TITLE,STARS,CATEGORY,RATE,ORIGIN,BW,COST,CIRCA,LANGUAGE,SUBTITLES,CABINET,SHELF,"
      "LOANTO,LOANDATE,TIMELEN,SPEED,START,ENDFOOT,STARRING,DIRECTOR,STUDIO,AWARDS1,AWARDS2,"
      "DESC1,DESC2,DESC3,CATEGORY_NAME,RATE_NAME,ORIGIN_NAME\r\n";
  ASSERT_EQ(run.out.substr(0, header.size()), header);
  // Tape order: "         7", "        12", "     A0099"; the first row whole.
  const std::string rows = run.out.substr(header.size());
  // This is the record of tape 7, the last one added. Values with leading blanks are quoted, such
  // as the tape number and "  Main", while 9999.99 fills its field and stays bare. The literal is
  // split after \xB0 because a hex escape would take the following C as one more digit.
  EXPECT_EQ(rows.substr(0, rows.find("\r\n") + 2),
            "\"         7\",,G,U,N,T,N,9999.99,,English,N,\"  Main\",,,,,E,,,,,,,,"
            "\"\xC2\xB0" "C and \xC2\xA3 5, \xC2\xB5s\",,,(U)nknown,(N)ot Rated,(T)elevision\r\n");
  // Tape numbers are right-justified in ten characters, so comparing them as text also puts the
  // numbers in order: 7 has a blank where 12 has its 1, and 12 has a blank where A0099 has its A.
  EXPECT_LT(rows.find("\"        12\""), rows.find("\"     A0099\""));
  EXPECT_NE(rows.find("\"Line one, with a comma, and a second\""), std::string::npos);
  // One value shows both conversions: byte 0x82 of code page 437 becomes the two UTF-8 bytes C3
  // A9, and each quote inside the value is doubled.
  EXPECT_NE(rows.find("\"CAF\xC3\xA9 \"\"NOIR\"\", PART 1\""), std::string::npos);
}

TEST(Export, JsonIsAnArrayOfObjectsOneALine) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {Record("1", "ONE").AsNew(), Record("2", "TWO").AsNew()});
  const ToolRun run = RunTool({"export", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The 41 characters are 2 for the bracket and its line end, 22 for the brace and TAPENO, 14 for
  // TITLE and 3 for the start of STARS. They pin the column order and show that the tape number
  // keeps its leading blanks.
  EXPECT_EQ(run.out.substr(0, 41), "[\n{\"TAPENO\":\"         1\",\"TITLE\":\"ONE\",\"S");
  // Four line ends: one after the opening bracket, one after each of the two objects and one after
  // the closing bracket.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4);
  EXPECT_EQ(run.out.substr(run.out.size() - 4), "}\n]\n");
}

// An apostrophe goes before a CSV value that starts with a sign such as "=" or "-". Import has to
// take it off again, or the round trip would fail on the AWARDS2 value of AwkwardRecords, which
// begins with "=SUM".
TEST(Export, CsvGuardsWhatASpreadsheetWouldRunAsAFormulaJsonDoesNot) {
  TempDir dir;
  TapeRecord r = Record("1", "=HYPERLINK(\"x\")").AsNew();
  r.Set(FieldId::DESC1, "-5 degrees");
  CreateCatalogue("TAPLOG", {r});
  const std::string csv = RunTool({"export"}).out;
  // The commas on both sides show that the apostrophe is the first character of the whole field.
  // The title is quoted because it contains quotes; "-5 degrees" needs none.
  EXPECT_TRUE(Has(csv, ",\"'=HYPERLINK(\"\"x\"\")\",") && Has(csv, ",'-5 degrees,")) << csv;
  const std::string json = RunTool({"export", "--format", "json"}).out;
  EXPECT_TRUE(Has(json, "\"TITLE\":\"=HYPERLINK(\\\"x\\\")\"") && Has(json, "\"-5 degrees\"")) << json;
}

TEST(Export, AnEmptyCatalogueGivesTheHeaderOrAnEmptyArray) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {});
  const std::string csv = RunTool({"export"}).out;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1);
  EXPECT_EQ(RunTool({"export", "--format", "json"}).out, "[\n]\n");
}

TEST(Export, NamesComeFromTheCatalogueSettingsAndErasedRecordsStayOut) {
  TempDir dir;
  {
    // The inner block lets the program quit and be destroyed before the tool opens the same files.
    Program p;
    p.user.createWithoutAsking = true;
    ASSERT_EQ(taplog::testing::Start(p), -1);
    taplog::testing::Add(p, Record("1", "KEPT").AsNew());
    const uint32_t erased = taplog::testing::Add(p, Record("2", "ERASED").AsNew());
    p.current = taplog::testing::Read(p, erased);
    EraseRecord(p.engine, p.files, p.current, erased);
    taplog::testing::Quit(p);
  }
  Settings settings;
  CodeTables codes;
  LoadBuiltInCodeTables(codes);
  // U is the 21st letter, so entry 21 holds the name of code U: the table counts from 1. U is also
  // the category a new record takes by default, so the kept record shows the changed name.
  codes.categoryNames[21] = PadOrCut("(U)ndecided", kNameWidth);
  WriteWholeFile("TAPLOG.CFG", ConfigurationText(settings, codes));
  const ToolRun run = RunTool({"export"});
  EXPECT_NE(run.out.find("(U)ndecided"), std::string::npos);
  EXPECT_EQ(run.out.find("ERASED"), std::string::npos);
  // Two line ends: the header and the one record that was not erased.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2);
}

// Bytes below 32 and 127 that another program stored, in fields and in the
// names of the settings file, leave as the screen shows them; nothing
// written is a control character but the line ends, and the JSON reads.
TEST(Export, ControlBytesAnotherProgramStoredLeaveAsTheirGlyphs) {
  TempDir dir;
  TapeRecord r = Record("1", "CLEAR\x1B[2J\x07").AsNew();
  // The length is given because the text contains a NUL, where a plain literal would end. It
  // counts NUL, the zero byte, HERE, the tab, TAB and 0x7F: 3 + 1 + 4 + 1 + 3 + 1 = 13.
  r.Set(FieldId::DESC1, std::string("NUL\0HERE\tTAB\x7F", 13));
  r.Set(FieldId::DESC2, "two\r\nlines");
  CreateCatalogue("TAPLOG", {r});
  Settings settings;
  CodeTables codes;
  LoadBuiltInCodeTables(codes);
  codes.categoryNames[21] = PadOrCut("(U)n\x01known", kNameWidth);
  WriteWholeFile("TAPLOG.CFG", ConfigurationText(settings, codes));
  for (const std::string format : {"csv", "json"}) {
    const ToolRun run = RunTool({"export", "--format", format});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string text = run.out;
    // CSV rows end in a carriage return and a line feed. The pairs are removed first, so that a
    // carriage return still left in the text can only have come from a value and fails the check
    // below.
    if (format == "csv") {
      size_t at;
      while ((at = text.find("\r\n")) != std::string::npos) text.erase(at, 2);
    }
    // Where char is signed, the bytes of UTF-8 characters are negative, and without the test for
    // ch >= 0 they would count as being below 0x20. The line feed is let through for the sake of
    // the JSON lines.
    for (char ch : text) EXPECT_FALSE((ch >= 0 && ch < 0x20 && ch != '\n') || ch == 0x7F) << text;
    EXPECT_TRUE(Has(text, "CLEAR\u2190[2J\u2022")) << text;
    // The zero byte leaves as a blank, not as a sign of its own; the tab and 0x7F have glyphs.
    EXPECT_TRUE(Has(text, "NUL HERE\u25CBTAB\u2302")) << text;
    EXPECT_TRUE(Has(text, "two\u266A\u25D9lines")) << text;
    EXPECT_TRUE(Has(text, "(U)n\u263Aknown")) << text;
    if (format == "json") {
      // The parser refuses raw control characters inside a string, so a successful parse confirms
      // that none was left in one.
      EXPECT_NO_THROW(nlohmann::json::parse(run.out)) << run.out;
    }
  }
}

// ---------------------------------------------------------------- import

TapeRecord ImportOne(const std::string& csv) {
  TempDir dir;
  WriteWholeFile("in.csv", csv);
  const ToolRun run = RunTool({"import", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<TapeRecord> table = TableOf(".");
  return table.empty() ? TapeRecord{} : table[0];
}

TEST(Import, StoresEachValueAsTheRecordFormStoresIt) {
  // Each case gives a value as typed and the field as stored. The cost 1.005 must become 1.01
  // although the nearest double lies slightly below 1.005 and would print as 1.00 with two
  // decimals. Blanks in front are kept or dropped by field: CIRCA, LANGUAGE and DESC1 keep them,
  // while LOANTO and START lose them.
  struct Case {
    std::string column, given;
    FieldId field;
    std::string stored;
  } cases[] = {
      {"TAPENO", " 12 ", FieldId::TAPENO, "        12"},
      {"TAPENO", "a-12b", FieldId::TAPENO, "     A-12B"},
      {"TITLE", "  Casablanca ", FieldId::TITLE, "CASABLANCA"},
      // As the form: a to z only in capitals.
      {"TITLE", "caf\xC3\xA9 au lait", FieldId::TITLE, "CAF\x82 AU LAIT"},
      {"DIRECTOR", "Michael Curtiz", FieldId::DIRECTOR, "Michael Curtiz"},
      {"CABINET", "Den", FieldId::CABINET, "   Den"},
      {"SHELF", " 3", FieldId::SHELF, "     3"},
      {"CIRCA", "  '99", FieldId::CIRCA, "  '99"},
      {"LANGUAGE", " Deutsch", FieldId::LANGUAGE, " Deutsch  "},
      {"LOANTO", "  Pat ", FieldId::LOANTO, "Pat"},
      {"START", " 0045", FieldId::START, "0045 "},
      {"COST", "12.5", FieldId::COST, "  12.50"},
      {"COST", "", FieldId::COST, "   0.00"},
      {"COST", ".5", FieldId::COST, "   0.50"},
      {"COST", "-3", FieldId::COST, "  -3.00"},
      {"COST", "1.005", FieldId::COST, "   1.01"},
      {"COST", "+1.5E3", FieldId::COST, "1500.00"},
      {"STARS", "g", FieldId::STARS, "G"},
      {"STARS", "", FieldId::STARS, " "},
      {"CATEGORY", "", FieldId::CATEGORY, "U"},
      {"CATEGORY", "q", FieldId::CATEGORY, "Q"},
      {"RATE", "", FieldId::RATE, "N"},
      {"RATE", "3", FieldId::RATE, "3"},
      {"ORIGIN", "p", FieldId::ORIGIN, "P"},
      {"BW", "y", FieldId::BW, "Y"},
      {"SUBTITLES", "", FieldId::SUBTITLES, "N"},
      {"SPEED", "", FieldId::SPEED, " "},
      {"SPEED", "l", FieldId::SPEED, "L"},
      {"DESC1", "  indented text  ", FieldId::DESC1, "  indented text"},
  };
  for (const Case& c : cases) {
    // The extra awards2 column keeps the row from being empty when the value under test is, since
    // an empty row is passed over and nothing would be stored. Quotes around the value protect its
    // blanks; none of the given values contains a quote, which would have to be doubled.
    const TapeRecord r = ImportOne("awards2," + c.column + "\nx,\"" + c.given + "\"\n");
    std::string want = c.stored;
    // Get returns the field at its full width, so the expected text is filled up with blanks:
    // CASABLANCA, 10 characters, becomes 35 for TITLE.
    want.resize(size_t(LayoutOf(c.field).width), ' ');
    EXPECT_EQ(r.Get(c.field), want) << c.column << " \"" << c.given << "\"";
  }
}

// A row without a tape number takes the one Add would suggest, counting on
// from the row before; the first counts on from the highest in the catalogue.
TEST(Import, ARowWithoutATapeNumberTakesTheNextOneCountingOnFromTheRowBefore) {
  // Standard input is read once, before the catalogue is open, and spooled.
  for (const std::string format : {"csv", "json", "standard input"}) {
    TempDir dir;
    CreateCatalogue("TAPLOG",
                    {Record("12", "TWELVE").AsNew(), Record("A0099", "HIGHEST").AsNew()});
    const std::string csv = "TAPENO,TITLE\n,one\n  ,two\nb7,three\n,four\n";
    WriteWholeFile("in." + format,
                   format != "json" ? csv
                                    : "[{\"TITLE\":\"one\"},{\"TAPENO\":\"\",\"TITLE\":\"two\"},"
                                      "{\"TAPENO\":\"b7\",\"TITLE\":\"three\"},{\"TITLE\":\"four\"}]");
    const ToolRun run = format == "standard input" ? RunTool({"import", "-"}, csv)
                                                   : RunTool({"import", "in." + format});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> tapes;
    for (const TapeRecord& r : TableOf("."))
      tapes.push_back(Trim(r.Get(FieldId::TAPENO)) + " " + Trim(r.Get(FieldId::TITLE)));
    // The highest number, A0099, gives A0100 and then A0101, the digits keeping their width. The
    // third row brings its own number, stored as B7, and the fourth counts on from that to B8, not
    // from A0101.
    EXPECT_EQ(tapes, (std::vector<std::string>{"12 TWELVE", "A0099 HIGHEST", "A0100 ONE", "A0101 TWO",
                                               "B7 THREE", "B8 FOUR"}))
        << format;
  }
  TempDir dir;  // an empty catalogue suggests none, as Add does
  WriteWholeFile("in.csv", "TITLE\nA\nB\n");
  ASSERT_EQ(RunTool({"import", "in.csv"}).status, 0);
  for (const TapeRecord& r : TableOf(".")) EXPECT_EQ(Trim(r.Get(FieldId::TAPENO)), "");
}

TEST(Import, CountsOfOneAreSingular) {
  TempDir dir;
  // In a file of one column, a quoted empty value is how an empty row is written. A line with
  // nothing on it is not counted as a row at all, as the test of empty rows below shows.
  const ToolRun run = RunTool({"import", "-"}, "TITLE\nA\n\"\"\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1 record imported into TAPLOG (1 empty row passed over)\n");
}

// A spreadsheet program saving the CSV turns values into its own forms. One
// that no longer fits is refused with the reason and the way to keep the
// values; counters it shortened still fit (the form takes "0" too), so they
// are stored and a note tells what points to a spreadsheet.
TEST(Import, ValuesASpreadsheetChangedAreToldAsSuch) {
  const std::string advice =
      "open the CSV in the spreadsheet with every column as Text, so that it keeps the values as "
      "they are";
  struct Refused {
    std::string column, value, message;
  } refused[] = {
      {"TIMELEN", "01:35:00 AM",
       "TIMELEN: \"01:35:00 AM\" is a time of day as a spreadsheet writes it (11 characters, at "
       "most 5 fit): " + advice},
      {"TIMELEN", "1:35 PM", "TIMELEN: \"1:35 PM\" is a time of day as a spreadsheet writes it (7 "
                             "characters, at most 5 fit): " + advice},
      {"TIMELEN", "01:35:00", "TIMELEN: \"01:35:00\" is a time of day as a spreadsheet writes it (8 "
                              "characters, at most 5 fit): " + advice},
      {"LOANDATE", "3/14/1995", "LOANDATE: \"3/14/1995\" is a date as a spreadsheet writes it (9 "
                                "characters, at most 8 fit): " + advice},
      {"TAPENO", "1.23457E+11", "TAPENO: \"1.23457E+11\" is a number as a spreadsheet writes it "
                                "(11 characters, at most 10 fit): " + advice},
      {"TIMELEN", "1 h 35 min", "TIMELEN: 10 characters, at most 5 fit"},
  };
  for (const Refused& c : refused) {
    TempDir dir;
    WriteWholeFile("in.csv", "TITLE," + c.column + "\nA," + c.value + "\n");
    const ToolRun run = RunTool({"import", "in.csv"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Has(run.err, "taplog-tool: in.csv: line 2: " + c.message + "\n")) << run.err;
  }
  {  // JSON is not a spreadsheet's file: the plain reason
    TempDir dir;
    WriteWholeFile("in.json", "[{\"TIMELEN\": \"01:35:00 AM\"}]");
    EXPECT_TRUE(Has(RunTool({"import", "in.json"}).err, "line 1: TIMELEN: 11 characters, at most 5 fit\n"));
  }
  // The note needs short counters beside four-digit ones and no counter with a kept leading zero.
  // In the first case 0 and 45 are short beside 3105 and 1300, which makes two. In the second,
  // 0000 proves that the zeros survived, so 45 was typed that way.
  struct Counters {
    std::string rows;
    bool note;
  } counters[] = {
      {"A,0,3105\nB,45,1300\nC,3105,\n", true},   // cut: short ones beside four digits
      {"A,0000,3105\nB,45,1300\n", false},        // a leading zero kept: no spreadsheet
      {"A,0,310\nB,45,130\n", false},             // a counter of three digits
      {"A,,1500\nB,1500,3000\n", false},
  };
  for (const Counters& c : counters) {
    TempDir dir;
    WriteWholeFile("in.csv", "TITLE,START,ENDFOOT\n" + c.rows);
    const ToolRun run = RunTool({"import", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    if (c.note) {
      // A note goes to standard error but leaves the status at 0. It names both counter columns,
      // although the two short values are in START.
      EXPECT_EQ(run.err,
                "taplog-tool: note: in.csv: 2 counters (START, ENDFOOT) of fewer than 4 digits beside "
                "others of 4, the first \"0\" on line 2: a spreadsheet writes \"0000\" as \"0\" and "
                "\"0045\" as \"45\"; if one saved this file, " + advice + "\n");
      // The value is stored as the file gives it and is not filled up to "0000".
      EXPECT_EQ(Trim(TableOf(".")[0].Get(FieldId::START)), "0");
    } else {
      EXPECT_EQ(run.err, "") << c.rows;
    }
  }
}

TEST(Import, ColumnsLeftOutTakeTheNewRecordDefaultsAndNameColumnsAreIgnored) {
  // The name columns hold values that match no code, which shows that they are not checked. Their
  // headings are recognised in any case and with blanks around them.
  const TapeRecord r = ImportOne("TITLE,CATEGORY_NAME,rate_name, Origin_Name \nX,(Z)ombie,?,?\n");
  TapeRecord want;
  SetNewRecordDefaults(want);
  want.Set(FieldId::TITLE, "X");
  // Comparing whole images also catches a change in a field the file never named. The tape number
  // stays at its default, as a new catalogue has none to count on from.
  EXPECT_EQ(r.Image(), want.Image());
}

// One bad input and the messages it must give. The test puts "in." before file, so that member
// holds the extension without its dot. An empty messages list means that only the words "not JSON"
// are looked for, leaving the parser's own wording open.
struct Refusal {
  std::string name;
  std::string file;  // ".csv" or ".json" content follows in text
  std::string text;
  std::vector<std::string> messages;  // after "taplog-tool: in.xxx: "
};

std::vector<Refusal> Refusals() {
  const std::string head = "TAPENO,TITLE,CATEGORY\n";
  return {
      {"unknown column", "csv", "TAPENO,TITLE,COLOUR\n1,A,red\n",
       {"line 1: unknown column \"COLOUR\""}},
      {"unknown column holding control characters", "csv", "TAPENO,\x1b[2JX\x07\n1,A\n",
       {"line 1: unknown column \"\xE2\x86\x90[2JX\xE2\x80\xA2\""}},
      {"column twice", "csv", "TAPENO,TITLE,title\n1,A,B\n",
       {"line 1: column \"title\" is given twice"}},
      {"too long", "csv", head + "1," + std::string(36, 'T') + ",U\n",
       {"line 2: TITLE: 36 characters, at most 35 fit"}},
      {"tape number too long", "csv", head + "12345678901,A,U\n",
       {"line 2: TAPENO: 11 characters, at most 10 fit"}},
      {"category", "csv", head + "1,A,7\n", {"line 2: CATEGORY: \"7\" is not a category code A to Z"}},
      {"code of two letters", "csv", head + "1,A,UU\n",
       {"line 2: CATEGORY: \"UU\" is not a category code A to Z"}},
      {"rating", "csv", "RATE\nQ\n", {"line 2: RATE: \"Q\" is not a rating code G, P, 3, R, X or N"}},
      {"stars", "csv", "STARS\nL\n", {"line 2: STARS: \"L\" is not a stars code A to K, or blank"}},
      {"speed", "csv", "SPEED\nP\n", {"line 2: SPEED: \"P\" is not a speed code E, L or S, or blank"}},
      {"colour", "csv", "BW\nX\n", {"line 2: BW: \"X\" is not Y or N"}},
      {"subtitles", "csv", "SUBTITLES\nmaybe\n", {"line 2: SUBTITLES: \"maybe\" is not Y or N"}},
      {"cost no number", "csv", "COST\n12 dollars\n",
       {"line 2: COST: \"12 dollars\" is not a cost (a number such as 19.95)"}},
      {"cost with two points", "csv", "COST\n1.2.3\n",
       {"line 2: COST: \"1.2.3\" is not a cost (a number such as 19.95)"}},
      {"cost too large", "csv", "COST\n10000\n",
       {"line 2: COST: \"10000\" is too large for the cost field (####.##)"}},
      {"not code page 437", "csv", head + "1,5 \xE2\x82\xAC,U\n",
       {"line 2: TITLE: U+20AC \"\xE2\x82\xAC\" has no code page 437 character"}},
      {"not UTF-8", "csv", head + "1,caf\xE9,U\n", {"line 2: TITLE: not valid UTF-8 text"}},
      {"row too short", "csv", head + "1,A,U\n2,B\n", {"line 3: 2 values, the header names 3 columns"}},
      {"several rows, each named, in line order", "csv",
       head + "1,A,U\n2,\"two\nlines\",7\n3,C,U\n4,D,*\n",
       {"line 3: TITLE: U+000A (line break) is a control character; no field holds one; "
        "CATEGORY: \"7\" is not a category code A to Z",
        "line 6: CATEGORY: \"*\" is not a category code A to Z"}},
      {"two faults in one row", "csv", "STARS,RATE\nZ,Z\n",
       {"line 2: STARS: \"Z\" is not a stars code A to K, or blank; RATE: \"Z\" is not a rating "
        "code G, P, 3, R, X or N"}},
      {"NUL", "csv", head + std::string("1,A\0B,U\n", 8),
       {"line 2: TITLE: U+0000 (NUL) is a control character; no field holds one"}},
      {"tab", "csv", "TITLE\nA\tB\n", {"line 2: TITLE: U+0009 (tab) is a control character; no field holds one"}},
      {"line break in a quoted value", "csv", "TITLE,DESC1\nA,\"one\r\ntwo\"\n",
       {"line 2: DESC1: U+000D (line break) is a control character; no field holds one"}},
      {"glyph of a control byte", "csv", "TITLE\nSMILE \xE2\x98\xBA\n",
       {"line 2: TITLE: U+263A \"\xE2\x98\xBA\" stands for the control byte 0x01 in code page 437; "
        "no field holds one"}},
      {"json escapes of control characters", "json",
       "[{\"TITLE\": \"\\u001b[2J\"},\n{\"DESC1\": \"ring \\u0007\"},\n{\"DESC2\": \"a\\tb\"}]",
       {"line 1: TITLE: U+001B (escape) is a control character; no field holds one",
        "line 2: DESC1: U+0007 is a control character; no field holds one",
        "line 3: DESC2: U+0009 (tab) is a control character; no field holds one"}},
      {"json raw control byte", "json", "[{\"TITLE\": \"a\x01\"}]", {}},
      {"not CSV", "csv", head + "1,A\"B,U\n",
       {"line 2: not CSV: a quote inside an unquoted field, or text after a closing quote"}},
      {"json unknown column", "json", "[\n{\"TITLE\": \"A\"},\n{\"TITEL\": \"B\"}\n]\n",
       {"line 3: unknown column \"TITEL\""}},
      {"json value no text", "json", "[\n{\"TITLE\": [\"A\"]}\n]\n",
       {"line 2: TITLE: a list is not a text"}},
      {"json too long", "json", "[{\"TITLE\": \"A\"},\n {\"SHELF\": \"1234567\"}]",
       {"line 2: SHELF: 7 characters, at most 6 fit"}},
      {"not JSON", "json", "[\n{\"TITLE\": \"A\"}\n{\"TITLE\": \"B\"}\n]\n", {}},
  };
}

TEST(Import, RefusesEachKindOfBadRowWithItsLineAndAddsNothing) {
  // Without a catalogue, a refused import must not create one; with one, it must leave the files
  // as they were.
  for (const bool existing : {false, true}) {
    for (const Refusal& c : Refusals()) {
      TempDir dir;
      if (existing) CreateCatalogue("TAPLOG", {Record("1", "THERE BEFORE").AsNew()});
      const std::string name = "in." + c.file;
      WriteWholeFile(name, c.text);
      // The snapshot is taken after the input file and any catalogue are written, so that a
      // difference found later can only come from the import.
      const auto before = FolderSnapshot();
      const ToolRun run = RunTool({"import", name});
      EXPECT_EQ(run.status, 2) << c.name;
      std::string want;
      for (const std::string& m : c.messages) want += "taplog-tool: " + name + ": " + m + "\n";
      if (!c.messages.empty()) {
        // The summary counts messages, one for each bad row, so a row with two faults still gives
        // "1 fault".
        want += "taplog-tool: nothing imported: " + std::to_string(c.messages.size()) +
                (c.messages.size() == 1 ? " fault" : " faults") + " in " + name + "\n";
        // A file that is not CSV is a fault of the file, told once.
        if (c.name == "not CSV")
          want = "taplog-tool: " + name + ": " + c.messages[0] + "\ntaplog-tool: nothing imported\n";
        EXPECT_EQ(run.err, want) << c.name;
      } else {
        EXPECT_NE(run.err.find("not JSON"), std::string::npos) << run.err;
      }
      EXPECT_EQ(FolderSnapshot(), before) << c.name << (existing ? " (catalogue there)" : "");
    }
  }
}

TEST(Import, IntoAFullCatalogueAgreesWithTheImportIntoAnEmptyOne) {
  TempDir dir;
  std::vector<TapeRecord> records = AwkwardRecords();
  // Tape numbers and titles repeat at different rates, which fills the indexes with equal keys.
  // Records 0 and 35, for example, both have tape 0 and title T0.
  for (int i = 0; i < 40; ++i)
    records.push_back(Record(std::to_string(i % 7), "T" + std::to_string(i % 5)).AsNew());
  CreateCatalogue("TAPLOG", records);
  const std::string all = RunTool({"export"}).out;
  WriteWholeFile("all.csv", all);
  // The first record alone, then the rest imported on top of it.
  const size_t secondRow = all.find("\r\n", all.find("\r\n") + 2) + 2;
  // Both parts need the header: first.csv is the header and one row, and rest.csv is the header
  // again and the other 42 of the 43 records.
  WriteWholeFile("first.csv", all.substr(0, secondRow));
  WriteWholeFile("rest.csv", all.substr(0, all.find("\r\n") + 2) + all.substr(secondRow));
  std::filesystem::create_directories("bulk");
  std::filesystem::create_directories("parts");
  std::filesystem::current_path("bulk");
  ASSERT_EQ(RunTool({"import", "../all.csv"}).status, 0);
  std::filesystem::current_path("../parts");
  ASSERT_EQ(RunTool({"import", "../first.csv"}).status, 0);
  const ToolRun rest = RunTool({"import", "../rest.csv"});
  ASSERT_EQ(rest.status, 0) << rest.err;
  EXPECT_EQ(rest.out, "42 records imported into TAPLOG\n");
  std::filesystem::current_path("..");
  // Same records in the same places; TableOf also walks the three indexes
  // against the table.
  EXPECT_EQ(Images(TableOf("parts")), Images(TableOf("bulk")));
  // Only this comparison is sorted. The source table is in the order its records were created,
  // while both imports follow the order of the export.
  EXPECT_EQ(SortedImages(TableOf("bulk")), SortedImages(TableOf(".")));
}

TEST(Import, PassesOverEmptyRowsAndReadsStandardInput) {
  TempDir dir;
  // The two rows holding just a comma are counted as empty; the line with nothing on it is not.
  const ToolRun run = RunTool({"import", "-"}, "TAPENO,TITLE\n1,A\n,\n\n2,B\n,\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2 records imported into TAPLOG (2 empty rows passed over)\n");
  EXPECT_EQ(TableOf(".").size(), 2u);
  // Standard input has no extension to show the format, so JSON has to be named. The empty object
  // is passed over like an empty row, and the one title joins the two records already there,
  // making three.
  const ToolRun json = RunTool({"import", "-", "--format", "json"}, "[{\"TITLE\": \"C\"}, {}]");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(TableOf(".").size(), 3u);
}

TEST(Import, APipeIsReadOnceAndCopied) {
  TempDir dir;
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  // Opening a named pipe for writing waits until someone opens it for reading, so the writer needs
  // a thread of its own. In the test's thread it would block before the import could start.
  std::thread writer([] { WriteWholeFile("pipe", "TITLE\nA\nB\n"); });
  // A pipe cannot be rewound for a second pass, so the import depends on the copy it makes while
  // reading.
  const ToolRun run = RunTool({"import", "pipe"});
  writer.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TableOf(".").size(), 2u);
}

}  // namespace
}  // namespace taplog::tool
