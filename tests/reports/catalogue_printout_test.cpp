// The full catalogue printout, byte for byte.
#include "reports/catalogue_printout.h"

#include <gtest/gtest.h>

#include "report_fixtures.h"

namespace taplog {
namespace {

using testing::BuiltInCodes;
using testing::OneRecordItems;
using testing::PrintedLines;
using testing::Record;

// Fills with blanks up to the width; a longer text would be cut to it.
std::string Pad(const std::string& text, size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

const std::string kRule(74, '-');

// Builds the five lines at the top of a page, the rule included. "Your Name" is what the settings
// hold when a test does not change it. The page test below counts on these five lines.
std::string Heading(int page) {
  return std::string(63, ' ') + "Page:  " + std::to_string(page) + "\r\n" +
         std::string(33, ' ') + "Your Name\r\n" + std::string(31, ' ') + "Tape Log\r\n" +
         " Title" + std::string(62, ' ') + "Tape#\r\n" + kRule + "\r\n";
}

// Only the title line, two empty lines and the rule remain when the optional fields are blank. '?'
// and 'Z' have no entry in their tables, so category and stars print as blanks of their usual
// width, while a blank rating prints as (NR).
TEST(CatalogueBlock, ABareRecordTakesFourLines) {
  const CodeTables codes = BuiltInCodes();
  TapeRecord r = Record("        42", "ALIEN");
  r.Set(FieldId::CATEGORY, "?");
  r.Set(FieldId::STARS, "Z");
  EXPECT_EQ(CatalogueRecordBlock(r, codes),
            (std::vector<std::string>{
                " " + Pad("ALIEN", 35) + " (NR)   " + std::string(11, ' ') + " " +
                    std::string(5, ' ') + " " + "        42",
                "", "", kRule}));
}

TEST(CatalogueBlock, AFullRecordPrintsEveryFieldInItsStoredWidth) {
  const CodeTables codes = BuiltInCodes();
  TapeRecord r = Record("        42", "ALIEN").Complete();
  r.Set(FieldId::BW, "Y");
  // Written out by hand instead of being built from the tables, so a change of width or order in
  // any line shows up. The second awards line has no label but is indented by 13 columns, the
  // width of "     Awards: ", so the two texts line up.
  const std::vector<std::string> expected = {
      " " + Pad("ALIEN", 35) + " (R)    (S)ci-Fi     ***          42",
      "",
      "   (P)urchased     circa:1979  cost:  19.95 English    Subtitles B/W",
      "   01:57 SLP start:00100 end:02000 cabinet:  CAB7 shelf:    S3 ",
      "",
      "   " + Pad("The crew of a towing ship answers a signal from a dead", 60),
      "   " + Pad("world and brings something back on board.", 60),
      "   Starring: " + Pad("Sigourney Weaver, Tom Skerritt, John Hurt, Ian Holm", 63) + " ",
      "   Director: " + Pad("Ridley Scott", 27) + " ",
      "     Studio: " + Pad("20th Century Fox", 27) + " ",
      "     Awards: " + Pad("Academy Award: Best Visual Effects", 63) + " ",
      "   " + std::string(10, ' ') + Pad("Saturn Award: Best Science Fiction Film", 63) + " ",
      kRule};
  EXPECT_EQ(CatalogueRecordBlock(r, codes), expected);
  // The longest lines here are the 63 character fields: 13 columns before them and one blank after
  // make 77.
  for (const std::string& line : expected) EXPECT_LE(line.size(), 80u);
}

TEST(CatalogueBlock, ASecondAwardsLineAloneIsPrintedWithTheLabel) {
  const CodeTables codes = BuiltInCodes();
  TapeRecord r = Record("1", "X");
  r.Set(FieldId::AWARDS2, "Golden Bear");
  const std::vector<std::string> block = CatalogueRecordBlock(r, codes);
  // Stops the test before block[3] is read from a block that is too short. The five lines are the
  // title, two empty ones, the awards and the rule.
  ASSERT_EQ(block.size(), 5u);
  EXPECT_EQ(block[3], "     Awards: " + Pad("Golden Bear", 63) + " ");
}

TEST(CatalogueBlock, ControlCharactersInFieldsPrintAsBlanks) {
  const CodeTables codes = BuiltInCodes();
  // The literal is split because 'B' and 'E' are hexadecimal digits and would otherwise be read as
  // part of the escape before them.
  TapeRecord r = Record("1", std::string("A\x0c" "B\x1b" "E\x0d\x0a", 6));
  r.Set(FieldId::DESC1, "\x0c");  // a field holding only a control character
  const std::vector<std::string> block = CatalogueRecordBlock(r, codes);
  ASSERT_EQ(block.size(), 5u);
  EXPECT_EQ(block[0].substr(0, 8), " A B E  ");
  // The field is not empty as stored, so its line is still printed: three columns of indent and 60
  // blanks.
  EXPECT_EQ(block[3], std::string(63, ' '));
  for (const std::string& line : block)
    for (unsigned char c : line) EXPECT_GE(c, 32) << line;
}

TEST(CataloguePrintout, CodesPagesAndClosingByteForByte) {
  const CodeTables codes = BuiltInCodes();
  Settings settings;
  settings.PrinterCodes = "27,64";
  // Tape 2 comes before tape 1 on purpose: the printout must keep the order it is given and not
  // sort.
  const TapeRecord a = Record("2", "ALPHA"), b = Record("1", "BETA");
  const std::string bytes = PrintoutBytes(CataloguePrintout(settings, codes), OneRecordItems({a, b}));
  // The setting lists byte values in decimal: 27 is Escape and 64 is '@'. They go out once, ahead
  // of the first heading.
  std::string expected = "\x1b@" + Heading(1);
  for (const TapeRecord& r : {a, b})
    for (const std::string& line : CatalogueRecordBlock(r, codes)) expected += line + "\r\n";
  // After the last record's own rule comes a closing one, then a form feed to eject the page.
  expected += kRule + "\r\n\f";
  EXPECT_EQ(bytes, expected);
}

TEST(CataloguePrintout, AnEmptyCatalogueSendsTheCodesTheRuleAndAFormFeed) {
  Settings settings;
  settings.PrinterCodes = "27,15";
  const CodeTables codes = BuiltInCodes();
  // With no records no page is begun, so there is no heading between the printer codes and the
  // closing rule.
  EXPECT_EQ(PrintoutBytes(CataloguePrintout(settings, codes), {}), "\x1b\x0f" + kRule + "\r\n\f");
}

TEST(CataloguePrintout, FiveElevenLineBlocksFillAPageAndTheSixthStartsTheNext) {
  const CodeTables codes = BuiltInCodes();
  TapeRecord r = Record("1", "ELEVEN").Complete();
  // Brings the full record's 13 lines to 11: studio and both awards lines go, and a third
  // description line is added.
  for (FieldId f : {FieldId::STUDIO, FieldId::AWARDS1, FieldId::AWARDS2}) r.Set(f, "");
  r.Set(FieldId::DESC3, "third line");
  ASSERT_EQ(CatalogueRecordBlock(r, codes).size(), 11u);
  // Five blocks fill the first page and two are left for the second, too few to cause another page
  // break.
  const std::vector<TapeRecord> records(7, r);
  const std::string bytes = PrintoutBytes(CataloguePrintout(Settings{}, codes),
                                          OneRecordItems(records));
  const size_t pageBreak = bytes.find('\f');
  ASSERT_NE(pageBreak, std::string::npos);
  const std::string firstPage = bytes.substr(0, pageBreak);
  // Five heading lines and 55 record lines make 60; a sixth block would bring the page to 71, so
  // it is moved whole to the next page.
  EXPECT_EQ(PrintedLines(firstPage).size(), 5u + 5 * 11);
  // The form feed must stand directly before the new heading, with no closing rule or empty line
  // between them.
  EXPECT_EQ(bytes.substr(pageBreak, 1 + Heading(2).size()), "\f" + Heading(2));
  const std::string rest = bytes.substr(pageBreak + 1);
  EXPECT_EQ(rest.find('\f'), rest.size() - 1);  // only the closing form feed
  for (const std::string& line : PrintedLines(bytes)) EXPECT_LE(line.size(), 80u);
}

}  // namespace
}  // namespace taplog
