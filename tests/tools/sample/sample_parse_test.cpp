// The builder's reading of the catalogue text: what a recording is stored as,
// and every kind of mistake refused with its line number.
#include <gtest/gtest.h>

#include "console/base/text.h"
#include "sample/sample_builder.h"

namespace taplog::sample {
namespace {

// Line 1 is the configuration; the recording's lines start at line 5.
const std::string kConfiguration =
    "COLOUR: OFF\n"
    "CATEGORY: (W)estern\n"
    "ORIGIN: (G)ift\n"
    "\n";

std::string WithRecording(const std::string& lines) { return kConfiguration + lines; }

TEST(SampleParse, StoresValuesAsTheFormWould) {
  SampleCatalogue sample;
  std::string error;
  ASSERT_TRUE(ParseSampleCatalogue(WithRecording("TAPENO: a12\n"
                                                 "TITLE: High Noon\n"
                                                 "STARS: 3.5\n"
                                                 "CATEGORY: W\n"
                                                 "ORIGIN: G\n"
                                                 "COST: 12.5\n"
                                                 "CABINET: Den\n"
                                                 "SHELF: 2\n"
                                                 "TIMELEN: 01:25\n"
                                                 "LOANTO: Uncle Pete\n"
                                                 "LOANDATE: 08/14/94\n"),
                                   sample, error))
      << error;
  ASSERT_EQ(sample.records.size(), 1u);
  const TapeRecord& r = sample.records[0];
  EXPECT_EQ(Trim(r.Get(FieldId::TAPENO)), "A12");
  EXPECT_EQ(r.Get(FieldId::TITLE), "HIGH NOON" + std::string(26, ' '));
  EXPECT_EQ(r.Get(FieldId::STARS), "H");
  EXPECT_EQ(r.Get(FieldId::COST), "  12.50");
  EXPECT_EQ(r.Get(FieldId::CABINET), "   Den");
  EXPECT_EQ(r.Get(FieldId::SHELF), "     2");
  EXPECT_EQ(r.Get(FieldId::LOANTO), "Uncle Pete          ");
  EXPECT_EQ(sample.recordLines, std::vector<int>{5});
  EXPECT_FALSE(sample.settings.ColourOn);
  EXPECT_EQ(Trim(CategoryName(sample.tables, 'W')), "(W)estern");
  EXPECT_EQ(Trim(OriginName(sample.tables, 'G')), "(G)ift");
  EXPECT_EQ(Trim(CategoryName(sample.tables, 'C')), "(C)omedy");  // built-in kept
}

TEST(SampleParse, LeftOutFieldsTakeTheNewRecordDefaults) {
  SampleCatalogue sample;
  std::string error;
  ASSERT_TRUE(ParseSampleCatalogue(WithRecording("TAPENO: 1\nTITLE: X\n"), sample, error))
      << error;
  const TapeRecord& r = sample.records[0];
  EXPECT_EQ(r.bytes[0], ' ');
  EXPECT_EQ(r.Get(FieldId::STARS), " ");
  EXPECT_EQ(r.Get(FieldId::CATEGORY), "U");
  EXPECT_EQ(r.Get(FieldId::RATE), "N");
  EXPECT_EQ(r.Get(FieldId::ORIGIN), "T");
  EXPECT_EQ(r.Get(FieldId::BW), "N");
  EXPECT_EQ(r.Get(FieldId::COST), "   0.00");
  EXPECT_EQ(r.Get(FieldId::LANGUAGE), "English   ");
  EXPECT_EQ(r.Get(FieldId::SUBTITLES), "N");
  EXPECT_EQ(r.Get(FieldId::CABINET), "  Main");
  EXPECT_EQ(r.Get(FieldId::DESC3), std::string(60, ' '));
}

TEST(SampleParse, StarsAndCostConversions) {
  const struct {
    const char* stars;
    char code;
  } stars[] = {{"0", 'A'}, {"0.5", 'B'}, {"1", 'C'}, {"4.5", 'J'}, {"5", 'K'}};
  for (const auto& c : stars) {
    SampleCatalogue sample;
    std::string error;
    ASSERT_TRUE(ParseSampleCatalogue(
        WithRecording(std::string("TAPENO: 1\nTITLE: X\nSTARS: ") + c.stars + "\n"), sample,
        error))
        << c.stars << ": " << error;
    EXPECT_EQ(sample.records[0].Code(FieldId::STARS), c.code) << c.stars;
  }
  const struct {
    const char* cost;
    const char* stored;
  } costs[] = {{"0", "   0.00"}, {"19.95", "  19.95"}, {"9999.99", "9999.99"}, {"007.1", "   7.10"}};
  for (const auto& c : costs) {
    SampleCatalogue sample;
    std::string error;
    ASSERT_TRUE(ParseSampleCatalogue(
        WithRecording(std::string("TAPENO: 1\nTITLE: X\nCOST: ") + c.cost + "\n"), sample,
        error))
        << c.cost << ": " << error;
    EXPECT_EQ(sample.records[0].Get(FieldId::COST), c.stored) << c.cost;
  }
}

struct Refusal {
  const char* what;
  std::string text;
  int line;
  const char* message;  // part of the error
};

TEST(SampleParse, RefusesEveryMistakeWithItsLine) {
  const std::string ok = "TAPENO: 1\nTITLE: X\n";  // lines 5-6
  const Refusal cases[] = {
      {"unknown field", ok + "TITEL: Y\n", 7, "unknown field TITEL"},
      {"no colon", ok + "CATEGORY W\n", 7, "expected NAME: value"},
      {"field twice", ok + "TITLE: Y\n", 7, "TITLE given twice (first on line 6)"},
      {"too long", ok + "LANGUAGE: Portuguese!\n", 7, "at most 10 fit"},
      {"title too long", "TAPENO: 1\nTITLE: " + std::string(36, 'T') + "\n", 6,
       "TITLE is 36 characters long, at most 35 fit"},
      {"unnamed category", ok + "CATEGORY: Q\n", 7, "CATEGORY Q has no name"},
      {"category not a letter", ok + "CATEGORY: 7\n", 7, "CATEGORY is one capital letter"},
      {"unnamed origin", ok + "ORIGIN: Z\n", 7, "ORIGIN Z has no name"},
      {"rating", ok + "RATE: PG\n", 7, "RATE is one of G P 3 R X N"},
      {"speed", ok + "SPEED: X\n", 7, "SPEED is E, L or S"},
      {"bw", ok + "BW: y\n", 7, "BW is Y or N"},
      {"stars", ok + "STARS: 5.5\n", 7, "STARS is 0 to 5 in half steps"},
      {"cost", ok + "COST: 12,50\n", 7, "COST is a number below 10000"},
      {"cost too big", ok + "COST: 10000\n", 7, "COST is a number below 10000"},
      {"time", ok + "TIMELEN: 1:75\n", 7, "TIMELEN is HH:MM"},
      {"date", ok + "LOANTO: Pete\nLOANDATE: 13/01/95\n", 8, "LOANDATE is MM/DD/YY"},
      {"date without borrower", ok + "LOANDATE: 01/13/95\n", 7, "LOANDATE without LOANTO"},
      {"counter", ok + "START: 12a\n", 7, "START is a counter reading"},
      {"end before start", ok + "START: 0500\nENDFOOT: 0400\n", 8, "ENDFOOT comes before START"},
      {"no title", "TAPENO: 1\nSTARS: 3\n", 5, "a recording needs TITLE"},
      {"no tape", "TITLE: X\n", 5, "a recording needs TAPENO"},
      {"tab", ok + "DIRECTOR:\tSomeone\n", 7, "column 10: tab or character outside plain ASCII"},
      {"non-ascii", ok + "DIRECTOR: Fran\xc3\xa7ois\n", 7, "outside plain ASCII"},
      {"overlap", ok + "START: 0000\nENDFOOT: 0900\n\nTAPENO: 1\nTITLE: Y\nSTART: 0800\n", 10,
       "tape 1: counter range overlaps \"X\" (line 5)"},
      {"same start", ok + "START: 0000\n\nTAPENO: 1\nTITLE: Y\nSTART: 0000\n", 9,
       "tape 1: counter range overlaps"},
  };
  for (const Refusal& c : cases) {
    SampleCatalogue sample;
    std::string error;
    EXPECT_FALSE(ParseSampleCatalogue(WithRecording(c.text), sample, error)) << c.what;
    EXPECT_EQ(error.substr(0, error.find(':')), std::to_string(c.line)) << c.what << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(SampleParse, RefusesABadConfigurationBlock) {
  const Refusal cases[] = {
      {"no colour line", "CATEGORY: (W)estern\n\nTAPENO: 1\nTITLE: X\n", 1, "begins with COLOUR"},
      {"colour word", "COLOUR: YES\n", 1, "COLOUR is ON or OFF"},
      {"unknown line", "COLOUR: ON\nPRINTER: 2\n", 2, "unknown configuration line PRINTER"},
      {"name shape", "COLOUR: ON\nCATEGORY: Western\n", 2, "code letter in parentheses"},
      {"bare code", "COLOUR: ON\nCATEGORY: (W)\n", 2, "code letter in parentheses"},
      {"name too long", "COLOUR: ON\nORIGIN: (R)ental from the shop\n", 2, "at most 15 fit"},
      {"named twice", "COLOUR: ON\nCATEGORY: (W)estern\nCATEGORY: (W)ar\n", 3,
       "code W is named twice"},
      {"no recordings", "COLOUR: ON\nCATEGORY: (W)estern\n", 2, "no recordings"},
      {"empty", "# only a comment\n", 1, "no configuration block"},
  };
  for (const Refusal& c : cases) {
    SampleCatalogue sample;
    std::string error;
    EXPECT_FALSE(ParseSampleCatalogue(c.text, sample, error)) << c.what;
    EXPECT_EQ(error.substr(0, error.find(':')), std::to_string(c.line)) << c.what << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(SampleParse, CommentsAndLineEndsDoNotMatter) {
  SampleCatalogue sample;
  std::string error;
  ASSERT_TRUE(ParseSampleCatalogue("# header\r\nCOLOUR: ON\r\n# between\r\n\r\n\r\n"
                                   "TAPENO: 1\r\n# inside a block\r\nTITLE:   X  \r\n",
                                   sample, error))
      << error;
  ASSERT_EQ(sample.records.size(), 1u);
  EXPECT_EQ(sample.recordLines[0], 6);
  EXPECT_EQ(Trim(sample.records[0].Get(FieldId::TITLE)), "X");
  EXPECT_TRUE(sample.settings.ColourOn);
}

}  // namespace
}  // namespace taplog::sample
