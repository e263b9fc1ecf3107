// export --format html: the page's table, data block and charts read back
// from the page text; every catalogue value written as text; the page's
// form (one document, UTF-8, nothing from elsewhere). What the script does
// with it is tested in a browser (browser/html_page_test.py).
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/configuration.h"
#include "console/base/text.h"
#include "html_page.h"
#include "html_text.h"
#include "records/cost.h"
#include "reports/statistics.h"
#include "tool_fixture.h"

namespace taplog::tool {
namespace {

using namespace taplog::tool::testing;

// ------------------------------------------------------ reading the page

std::string Decoded(std::string text) {
  // The reference for "&" must come last. The text "&amp;lt;" stands for "&lt;" as written in a
  // value; with "&amp;" decoded first, the later pass would turn it into "<".
  static const std::pair<const char*, const char*> kReferences[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [reference, character] : kReferences) {
    // The search goes on one character past the replacement, so a decoded "&" is not read again as
    // the start of a reference: "&amp;amp;" becomes "&amp;" and stays so.
    for (size_t at = text.find(reference); at != std::string::npos;
         at = text.find(reference, at + 1))
      text.replace(at, std::string(reference).size(), character);
  }
  return text;
}

// The texts between each open and the close that follows it, in part.
std::vector<std::string> Each(const std::string& part, const std::string& open,
                              const std::string& close) {
  // Pairs each opening text with the nearest closing one and goes on behind it, so
  // "<td>a</td><td>b</td>" gives "a" and "b". Nested pairs are not matched up, and an opening
  // without a close ends the list.
  std::vector<std::string> found;
  for (size_t at = part.find(open); at != std::string::npos; at = part.find(open, at)) {
    at += open.size();
    const size_t end = part.find(close, at);
    if (end == std::string::npos) break;
    found.push_back(part.substr(at, end - at));
    at = end + close.size();
  }
  return found;
}

// Gives the first match, or an empty string when there is none, so a missing part and an empty one
// look alike to the caller.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  const std::vector<std::string> parts = Each(text, open, close);
  return parts.empty() ? "" : parts[0];
}

using Cells = std::vector<std::string>;

// The table body's rows, each cell's text with its references decoded.
std::vector<Cells> TableRows(const std::string& page) {
  // Matches the bare tags "<tr>" and "<td>", without attributes, and looks inside the table body,
  // so the head row is left out. Cells are cut apart before they are decoded; decoding first would
  // let a value such as "</td>" split its own cell.
  std::vector<Cells> rows;
  for (const std::string& row : Each(Between(page, "<tbody>", "</tbody>"), "<tr>", "</tr>")) {
    Cells cells;
    for (const std::string& cell : Each(row, "<td>", "</td>")) cells.push_back(Decoded(cell));
    rows.push_back(cells);
  }
  return rows;
}

// The block ends at the first "</script>", just as in a browser, so a value that wrote this text
// unescaped would cut the JSON short. The parser then throws, as it also does when the block is
// absent, and the test fails.
nlohmann::json DataBlock(const std::string& page) {
  return nlohmann::json::parse(
      Between(page, "<script type=\"application/json\" id=\"catalogue-data\">", "</script>"));
}

// The figures are kept as the texts shown, so that thousands separators and blank costs are
// compared as well.
struct ChartRow {
  std::string name, count, cost;
};

// The rows of the chart of key ("category", "rating", "origin").
std::vector<ChartRow> ChartRows(const std::string& page, const std::string& key) {
  const std::string chart = Between(page, "<figure class=\"chart\" id=\"chart-" + key + "\">", "</figure>");
  std::vector<ChartRow> rows;
  for (const std::string& row : Each(chart, "<g class=\"row\">", "</g>")) {
    const auto text = [&](const std::string& cssClass) {
      // The opening tag is matched without its ">", because more attributes follow the class. What
      // Between returns then starts with the rest of that tag.
      const std::string open = "<text class=\"" + cssClass + "\"";
      const std::string tail = Between(row, open, "</text>");
      // Drops the rest of the tag up to its ">". Where the row has no such element, tail is empty,
      // find gives npos, and npos + 1 wraps round to 0, so the result is an empty string. A row
      // without a cost is read this way.
      return Decoded(tail.substr(tail.find('>') + 1));
    };
    rows.push_back({text("name"), text("count"), text("cost")});
  }
  return rows;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Moves on by one character at a time, so overlapping matches would be counted too. "<script"
  // does not match "</script", and the tests count the two separately.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string ExportPage(const std::string& base = "TAPLOG") {
  // Standard error must be empty, so this suits catalogues that were closed cleanly. One whose
  // indexes are rebuilt first prints a notice and needs a call of RunTool of its own.
  const ToolRun run = RunTool({"--base", base, "export", "--format", "html"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return run.out;
}

// A record whose values try to become markup or script in every place a
// value stands.
TapeRecord HostileRecord() {
  // The values aim at different places. "</script>" would end the data block early, and
  // "<!--<script>" would make an HTML parser overlook the block's real end. The "&amp;" in the
  // cast must come back as these five characters and not as a bare "&", and the borrower's name is
  // shown in the table as well.
  return Record("X1", "<script>alert(1)</script> & Co")
      .AsNew()
      .Set(FieldId::DESC1, "</script><script>window.pwned = 1</script>")
      .Set(FieldId::DESC2, "<!--<script>")
      .Set(FieldId::STARRING, "\"quoted\" 'single' <b>bold</b> &amp;")
      .Lent("<img src=x>", "01/02/95");
}

// --------------------------------------------------------------- escaping

TEST(HtmlText, WritesMarkupCharactersAsReferences) {
  EXPECT_EQ(HtmlText("<script>alert('x') & \"y\"</script>"),
            "&lt;script&gt;alert(&#39;x&#39;) &amp; &quot;y&quot;&lt;/script&gt;");
  // The bytes of a UTF-8 character pass through as they are; only the markup characters are
  // replaced.
  EXPECT_EQ(HtmlText("CAF\xC3\x89 plain"), "CAF\xC3\x89 plain");
}

TEST(HtmlText, ScriptJsonNeverEndsItsBlockAndReadsBackTheSame) {
  const std::string texts[] = {"</script><script>x()</script>", "<!--", "a & b > c",
                               "line\nbreak \"quoted\" back\\slash",
                               "separators \xE2\x80\xA8 and \xE2\x80\xA9", ""};
  for (const std::string& text : texts) {
    std::string json;
    // The result includes the quotation marks, so it parses as a JSON value by itself. The
    // characters checked below must be written as escapes, which the parser turns back into the
    // same text.
    AppendScriptJsonString(text, json);
    EXPECT_EQ(json.find('<'), std::string::npos) << json;
    EXPECT_EQ(json.find('>'), std::string::npos) << json;
    // U+2028 and U+2029 are allowed in JSON but counted as line ends within JavaScript strings in
    // older engines, so they are escaped too.
    EXPECT_EQ(json.find("\xE2\x80\xA8"), std::string::npos) << json;
    EXPECT_EQ(json.find("\xE2\x80\xA9"), std::string::npos) << json;
    EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), text);
  }
}

TEST(HtmlText, Base64OfHex) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"4d", "TQ=="}, {"4d61", "TWE="}, {"4d616e", "TWFu"},
      // SHA-256 of nothing, as a content security policy names it
      {"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
      {"4d6", ""}, {"zz", ""}};
  // 4d 61 6e shows the regrouping of bits: 24 bits become four groups of six, 19, 22, 5 and 46,
  // which are T, W, F and u. An odd number of digits or a character that is no hex digit gives an
  // empty result.
  for (const auto& [hex, base64] : cases) EXPECT_EQ(Base64OfHex(hex), base64) << hex;
}

// ------------------------------------------------------------ the table

TEST(HtmlExport, TheTableHoldsEveryLiveRecordInTitleOrderWithoutTheScript) {
  TempDir dir;
  {
    // The program is used here instead of CreateCatalogue because one record has to be erased,
    // which leaves it in the table but out of the indexes.
    taplog::testing::Program p;
    p.user.createWithoutAsking = true;
    ASSERT_EQ(taplog::testing::Start(p), -1);
    for (const TapeRecord& r : AwkwardRecords()) taplog::testing::Add(p, r);
    const uint32_t erased = taplog::testing::Add(p, Record("99", "ERASED ONE").AsNew());
    p.current = taplog::testing::Read(p, erased);
    EraseRecord(p.engine, p.files, p.current, erased);
    taplog::testing::Quit(p);
  }
  const std::string page = ExportPage();
  const std::vector<Cells> rows = TableRows(page);
  // Title order: "" before "CAF..." before "WWW...".
  const std::vector<Cells> expected = {
      {"7", "", "***", "(N)ot Rated", "(U)nknown", "", "", "Main", ""},
      {"12", "CAF\xC3\xA9 \"NOIR\", PART 1", "***", "(N)ot Rated", "(U)nknown", "01:30", "'99",
       "Den / 3", "O'Brien, Pat since 03/14/95"},
      {"A0099", std::string(35, 'W'), "", "(N)ot Rated", "(U)nknown", "", "", "", ""},
  };
  // Comparing whole rows also settles the number of columns and rows, so the erased record cannot
  // slip in as a fourth. Cabinet and shelf are joined as "Den / 3", while a cabinet without a
  // shelf stands alone as "Main".
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(page.find("ERASED"), std::string::npos);
  // Both counts are part of the page text itself, so they are right even before a script has run.
  EXPECT_NE(page.find("<p id=\"total\">3 recordings</p>"), std::string::npos);
  EXPECT_NE(page.find(">3 of 3 recordings</output>"), std::string::npos);
}

TEST(HtmlExport, TheDataBlockHoldsEveryValueOfTheRecordViewAndTheSortOrders) {
  TempDir dir;
  std::vector<TapeRecord> records = AwkwardRecords();
  // Control bytes as another program may store them in the description.
  records[0].Set(FieldId::DESC1, "Line one, with a comma\nand a second line");
  records[0].Set(FieldId::DESC3, "Tabs\there and a CR\r\nLF pair");
  CreateCatalogue("TAPLOG", records);
  const nlohmann::json data = DataBlock(ExportPage());
  // Checked before the loop below, which reads a label and a value at each place up to
  // kPageValueCount.
  ASSERT_EQ(data["labels"].size(), kPageValueCount);
  EXPECT_EQ(data["labels"][PagePlace(PageValue::Description)], "Description");
  ASSERT_EQ(data["records"].size(), 3u);
  const nlohmann::json& cafe = data["records"][1];  // title order: "", "CAFÉ ...", "WWW..."
  std::map<std::string, std::string> values;
  // Labels and record values share one order, place by place. Pairing them in a map lets the
  // expectations name a value by its label instead of by its position.
  for (size_t v = 0; v < kPageValueCount; ++v) values[data["labels"][v]] = cafe[v];
  EXPECT_EQ(values["Tape#"], "12");
  EXPECT_EQ(values["Cost"], "12.50");
  EXPECT_EQ(values["Circa"], "'99");
  EXPECT_EQ(values["Picture"], "Color");
  EXPECT_EQ(values["Subtitles"], "No");
  EXPECT_EQ(values["Speed"], "EP");
  EXPECT_EQ(values["Start"], "0000");
  EXPECT_EQ(values["End"], "1500");
  EXPECT_EQ(values["Origin"], "(T)elevision");
  EXPECT_EQ(values["Starring"], "G\xC3\xB6ran, M\xC3\xBCller \xC3\x9F \xC2\xBD\xE2\x95\x9C \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");  // ö ü ß ½╜ ╔═╗
  // Control bytes show as their glyphs (line feed, tab, carriage return),
  // the three lines joined by line breaks.
  EXPECT_EQ(values["Description"],
            "Line one, with a comma\xE2\x97\x99" "and a second line\n"
            "She said \"\"hello\"\" twice\n"
            "Tabs\xE2\x97\x8Bhere and a CR\xE2\x99\xAA\xE2\x97\x99LF pair");
  // The records are written in title order already, so this order needs no list and is null.
  EXPECT_EQ(data["orders"]["title"], nullptr);
  // Tape numbers right-justified: 7, 12, A0099; cabinets blank, "Den", "Main".
  EXPECT_EQ(data["orders"]["tape"], nlohmann::json({0, 1, 2}));
  // An order lists record positions in sorted sequence: the blank cabinet belongs to record 2,
  // "Den" to record 1 and "Main" to record 0.
  EXPECT_EQ(data["orders"]["cabinet"], nlohmann::json({2, 1, 0}));
}

TEST(HtmlExport, NothingFromTheCatalogueBecomesMarkupOrScript) {
  TempDir dir;
  CreateCatalogue("TAPLOG", {HostileRecord(), Record("X2", "Plain").AsNew()});
  Settings settings;
  CodeTables codes;
  LoadBuiltInCodeTables(codes);
  // Names of codes are settings that a user can change, so they are hostile here too. The slots
  // count letters from 1: U is the 21st letter. The name is padded to kNameWidth, the width the
  // tables work with.
  codes.categoryNames[21] = PadOrCut("(U)<b>&</b>", kNameWidth);  // U, the records' category
  // The built-in tables are written out with this one change, so the export reads the name from
  // the catalogue's own TAPLOG.CFG.
  WriteWholeFile("TAPLOG.CFG", ConfigurationText(settings, codes));
  const std::string page = ExportPage();
  // The page's own two scripts, the data block and the code, and nothing else.
  EXPECT_EQ(Occurrences(page, "<script"), 2u);
  EXPECT_EQ(Occurrences(page, "</script"), 2u);
  EXPECT_EQ(Occurrences(page, "<!--"), 0u);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  const std::vector<Cells> rows = TableRows(page);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], "<script>alert(1)</script> & Co");  // "<" sorts before "P"
  EXPECT_EQ(rows[0][4], "(U)<b>&</b>");
  EXPECT_EQ(rows[0][8], "<img src=x> since 01/02/95");
  // TableRows decodes the cells, so a title written raw would read the same there. This looks at
  // the page text itself and proves that the references were written.
  EXPECT_NE(page.find("<td>&lt;script&gt;alert(1)&lt;/script&gt; &amp; Co</td>"), std::string::npos);
  const nlohmann::json data = DataBlock(page);
  // In the data block the same values must come back unchanged after parsing, since there they are
  // protected by JSON escapes and not by HTML references.
  EXPECT_EQ(data["records"][0][PagePlace(PageValue::Description)],
            "</script><script>window.pwned = 1</script>\n<!--<script>");
  EXPECT_EQ(data["records"][0][PagePlace(PageValue::Starring)],
            "\"quoted\" 'single' <b>bold</b> &amp;");
  const std::vector<ChartRow> chart = ChartRows(page, "category");
  ASSERT_EQ(chart.size(), 1u);
  EXPECT_EQ(chart[0].name, "(U)<b>&</b>");
}

TEST(HtmlExport, ThePageIsOneUtf8DocumentThatFetchesNothing) {
  TempDir dir;
  std::vector<TapeRecord> records = AwkwardRecords();
  // The length is given because the text holds a NUL byte, at which a plain literal would end. The
  // 15 bytes are the three of "NUL", the NUL, "IN ", 0x01, 0x1B, "[31m", a blank and 0x7F.
  TapeRecord controls = Record("C1", std::string("NUL\0IN \x01\x1B[31m \x7F", 15)).AsNew();
  records.push_back(controls);
  records.push_back(HostileRecord());
  CreateCatalogue("TAPLOG", records);
  const std::string page = ExportPage();
  // Searching backwards from position 0 can match nowhere but at the start, so this tests how the
  // page begins. The charset comes first in the head, ahead of any text that depends on it.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", 0), 0u);
  EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
  for (const char* once : {"<html", "<head>", "</head>", "<body>", "</body>", "<title>", "<main>",
                           "<table id=\"recordings\">", "<tbody>", "</tbody>"})
    EXPECT_EQ(Occurrences(page, once), 1u) << once;
  // Values that hold tags of their own must not add to these counts. With the three awkward
  // records and the two added here, that is 6 rows and 45 cells, nine to a record.
  EXPECT_EQ(Occurrences(page, "<tr>"), records.size() + 1);  // the head row and one a record
  EXPECT_EQ(Occurrences(page, "<td>"), records.size() * 9);
  EXPECT_EQ(Occurrences(page, "<td>"), Occurrences(page, "</td>"));
  // UTF-8 throughout; no control character but the line break.
  EXPECT_NO_THROW(nlohmann::json(page).dump()) << "not valid UTF-8";  // dump checks it
  for (char ch : page) {
    // Where char is signed, the bytes of UTF-8 characters are negative and would look smaller than
    // 0x20, so they are compared as unsigned.
    const auto code = static_cast<unsigned char>(ch);
    EXPECT_TRUE(code >= 0x20 || ch == '\n') << "control byte " << int(code);
    // Stops at the first bad byte, so that one fault does not fill the report with failures.
    if (code < 0x20 && ch != '\n') break;
  }
  // The NUL shows as a blank, the escape byte as its glyph.
  EXPECT_NE(page.find("<td>NUL IN \xE2\x98\xBA\xE2\x86\x90[31m \xE2\x8C\x82</td>"), std::string::npos);
  // Nothing from elsewhere: no address but SVG's name space, no source or
  // style sheet to load, and a policy that lets nothing be fetched.
  EXPECT_EQ(Occurrences(page, "http://") + Occurrences(page, "https://"),
            Occurrences(page, "xmlns=\"http://www.w3.org/2000/svg\""));
  // The ways in which a page commonly loads something: sources, links to addresses, and style
  // sheets with what they import.
  for (const char* fetching : {"src=\"", "href=\"http", "url(", "@import", "<link rel=\"stylesheet"})
    EXPECT_EQ(page.find(fetching), std::string::npos) << fetching;
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                      "style-src 'sha256-"),
            std::string::npos);
}

// The rows of the Statistics screen's result table: name, count, cost.
std::vector<ChartRow> ScreenRows(const std::vector<TapeRecord>& records, Statistic statistic,
                                 const CodeTables& codes) {
  // Counts the records with the code behind the Statistics screen, without going through the
  // export, so the page's charts are held against a second source of the figures.
  StatisticTotals totals = EmptyTotals(statistic);
  for (const TapeRecord& r : records) CountRecord(totals, r);
  const ResultTable table = BuildResultTable(totals, codes);
  std::vector<ChartRow> rows;
  for (const std::string& row : table.rows) {
    // A row starts with the name, padded to kNameWidth, and the figures follow. A code without
    // recordings has nothing there and is left out, as it is in the chart.
    const std::string figures = Trim(row.substr(kNameWidth));
    if (figures.empty()) continue;  // a code without recordings
    // The first blank ends the count, and what follows is the cost. A row without a cost has no
    // blank after trimming, so find gives npos, the count takes the whole text and the cost stays
    // empty.
    const size_t blank = figures.find(' ');
    rows.push_back({Trim(row.substr(0, kNameWidth)), figures.substr(0, blank),
                    blank == std::string::npos ? "" : Trim(figures.substr(blank))});
  }
  return rows;
}

TEST(HtmlExport, TheChartsShowTheNumbersOfTheStatisticsScreen) {
  TempDir dir;
  std::vector<TapeRecord> records;
  const struct {
    const char *category, *rate, *origin, *cost;
  } kinds[] = {{"C", "G", "P", "  12.50"}, {"C", "P", "P", "1234.56"}, {"H", "R", "T", "   0.00"},
               {"c", "X", "T", "  -3.00"}, {"?", "Q", "G", "abc"},     {"S", "3", "U", "   9.99"}};
  int n = 0;
  // Three rounds over six kinds give 18 records, so the totals are sums and not just single
  // values. The kinds include codes outside the tables, a negative cost, a zero and a cost that is
  // no number.
  for (int copies = 0; copies < 3; ++copies)
    for (const auto& kind : kinds) {
      ++n;
      TapeRecord r = Record(std::to_string(n), "TITLE " + std::to_string(n)).AsNew();
      r.Set(FieldId::CATEGORY, kind.category);
      r.Set(FieldId::RATE, kind.rate);
      r.Set(FieldId::ORIGIN, kind.origin);
      r.Set(FieldId::COST, kind.cost);
      records.push_back(r);
    }
  CreateCatalogue("TAPLOG", records);
  const std::string page = ExportPage();
  CodeTables codes;
  // The catalogue has no settings of its own here, so the built-in names are the ones the page
  // uses as well.
  LoadBuiltInCodeTables(codes);
  const std::pair<Statistic, const char*> charts[] = {
      {Statistic::Category, "category"}, {Statistic::Rating, "rating"}, {Statistic::Origin, "origin"}};
  for (const auto& [statistic, key] : charts) {
    const std::vector<ChartRow> shown = ChartRows(page, key);
    const std::vector<ChartRow> screen = ScreenRows(records, statistic, codes);
    // Must hold before the loop, which reads both lists at the same position.
    ASSERT_EQ(shown.size(), screen.size()) << key;
    for (size_t i = 0; i < shown.size(); ++i) {
      // The screen cuts names to 15 characters ("(P)arental Guid").
      EXPECT_EQ(shown[i].name.substr(0, screen[i].name.size()), screen[i].name) << key;
      EXPECT_EQ(shown[i].count, screen[i].count) << key << " " << screen[i].name;
      EXPECT_EQ(shown[i].cost, screen[i].cost) << key << " " << screen[i].name;
    }
  }
  // Spelled out once: the category chart.
  const std::vector<ChartRow> category = ChartRows(page, "category");
  ASSERT_EQ(category.size(), 4u);
  EXPECT_EQ(category[0].name, "(?)unknown");
  // A small "c" is not the code C and counts as unknown. Three records of each of the two kinds
  // make 6; their cost is 3 * -3.00, with "abc" adding nothing, hence -9.00.
  EXPECT_EQ(category[0].count, "6");   // "c" and "?"
  EXPECT_EQ(category[0].cost, "-9.00");
  EXPECT_EQ(category[1].name, "(C)omedy");
  EXPECT_EQ(category[1].count, "6");
  // (12.50 + 1,234.56) * 3 = 3,741.18.
  EXPECT_EQ(category[1].cost, "3,741.18");
  EXPECT_EQ(category[2].name, "(H)orror");
  EXPECT_EQ(category[2].cost, "");     // no cost where the total is 0
}

TEST(HtmlExport, NamesComeFromTheCatalogueSettings) {
  TempDir dir;
  TapeRecord western = Record("1", "HIGH NOON").AsNew();
  western.Set(FieldId::CATEGORY, "W");
  western.Set(FieldId::ORIGIN, "G");
  CreateCatalogue("TAPLOG", {western});
  Settings settings;
  CodeTables codes;
  LoadBuiltInCodeTables(codes);
  // W is the 23rd letter and G the 7th, which are their slots in the tables.
  codes.categoryNames[23] = PadOrCut("(W)estern", kNameWidth);
  codes.originNames[7] = PadOrCut("(G)ift", kNameWidth);
  WriteWholeFile("TAPLOG.CFG", ConfigurationText(settings, codes));
  const std::string page = ExportPage();
  // The names are looked for in the table, the data block and the charts, so that a part of the
  // page that kept the built-in names would show up.
  EXPECT_EQ(TableRows(page)[0][4], "(W)estern");
  EXPECT_EQ(DataBlock(page)["records"][0][PagePlace(PageValue::Origin)], "(G)ift");
  EXPECT_EQ(ChartRows(page, "category")[0].name, "(W)estern");
  EXPECT_EQ(ChartRows(page, "origin")[0].name, "(G)ift");
}

TEST(HtmlExport, AnEmptyCatalogueGivesAnEmptyTableAndAMissingOneAMessage) {
  TempDir dir;
  CreateCatalogue("EMPTY", {});
  const std::string page = ExportPage("EMPTY");
  EXPECT_TRUE(TableRows(page).empty());
  EXPECT_NE(page.find("0 of 0 recordings"), std::string::npos);
  EXPECT_TRUE(ChartRows(page, "category").empty());
  // An empty array, not null or a missing member, so code that goes through the records needs no
  // special case.
  EXPECT_EQ(DataBlock(page)["records"], nlohmann::json::array());

  const ToolRun missing = RunTool({"--base", "NONE", "export", "--format", "html"});
  EXPECT_EQ(missing.status, 2);
  // Nothing of the page may be written before the catalogue is known to open, or a failed export
  // would leave half a document.
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "taplog-tool: no catalogue NONE in this folder (NONE.DBF not found)\n");
}

TEST(HtmlExport, ColumnsWithoutAnIndexSortByWhatTheirTextsMean) {
  const struct {
    const char* text;
    long rank;  // expected position in the order
  } times[] = {{"01:30", 1}, {"", 4}, {"0:05", 0}, {"90", 2}, {"2:00", 3}, {"abc", 5}},
    years[] = {{"1984", 1}, {"Jun86", 2}, {"'79", 0}, {"", 4}, {"Fall", 5}, {"1990s", 3}};
  // Just the one value each order looks at is filled in, and the position in the list stands for
  // the title order.
  std::vector<PageRecord> byTime, byYear;
  for (const auto& t : times) {
    byTime.emplace_back();
    byTime.back()[PageValue::Time] = t.text;
  }
  for (const auto& y : years) {
    byYear.emplace_back();
    byYear.back()[PageValue::Circa] = y.text;
  }
  const std::vector<uint32_t> timeOrder = TimeOrder(byTime), yearOrder = YearOrder(byYear);
  for (size_t i = 0; i < 6; ++i) {
    // An order gives the record at each place, so the entry at a row's rank must be that row's own
    // index. "01:30" and a plain "90" are both 90 minutes, and the tie keeps title order. The
    // blank and "abc" have no time and come last, also in title order.
    EXPECT_EQ(timeOrder[size_t(times[i].rank)], i) << times[i].text;
    // The year is found inside the text: "Jun86" sorts between 1984 and "1990s", and "'79" as the
    // earliest. Texts without a year, "" and "Fall", close the list.
    EXPECT_EQ(yearOrder[size_t(years[i].rank)], i) << years[i].text;
  }
  // Category by name, ties in title order, records without a valid code last.
  std::vector<PageRecord> byCategory(4);
  const char* names[] = {"(H)orror", "", "(C)omedy", "(H)orror"};
  for (size_t i = 0; i < 4; ++i) byCategory[i][PageValue::Category] = names[i];
  // Comedy (2) comes first, then the two Horror records in title order (0, 3), and last the record
  // without a name (1).
  EXPECT_EQ(CategoryOrder(byCategory), (std::vector<uint32_t>{2, 0, 3, 1}));
}

// HTML Tidy (Debian's tidy) reads the page as HTML5 and finds nothing to
// warn of: neither in the demonstration catalogue's page nor in one of
// awkward and hostile values.
TEST(HtmlExport, HtmlTidyFindsNothingToWarnOf) {
  if (taplog::testing::RunCommand("tidy -v").first != 0) GTEST_SKIP() << "tidy is not installed";
  TempDir dir;
  std::vector<TapeRecord> records = AwkwardRecords();
  records.push_back(HostileRecord());
  CreateCatalogue("TAPLOG", records);
  std::vector<std::string> bases = {"TAPLOG"};
  const std::string built = std::string(TAPLOG_BINARY_DIR) + "/run-files/";
  if (std::filesystem::exists(built + "SAMPLE.DBF")) {
    for (const char* name : {"SAMPLE.DBF", "SAMPLE1.NDX", "SAMPLE2.NDX", "SAMPLE3.NDX", "SAMPLE.CFG"})
      std::filesystem::copy_file(built + name, name);
    // The demonstration catalogue is an extra that depends on the build having made it; the page
    // of awkward values is tested in any case.
    bases.push_back("SAMPLE");
  }
  for (const std::string& base : bases) {
    // (The copied demonstration catalogue has its indexes rebuilt first, and says so.)
    const ToolRun run = RunTool({"--base", base, "export", "--format", "html"});
    // The notice of the rebuild goes to standard error, which is not tested here, so the page on
    // standard output can be used as it is.
    ASSERT_EQ(run.status, 0) << run.err;
    WriteWholeFile(base + ".html", run.out);
    // With -e tidy reports and writes no corrected page. It ends with 0 when it has nothing to
    // say, 1 for warnings and 2 for errors, so the status alone decides.
    const auto [status, output] = taplog::testing::RunCommand("tidy -q -e " + base + ".html");
    EXPECT_EQ(status, 0) << base << ":\n" << output;
  }
}

}  // namespace
}  // namespace taplog::tool
