// Labels and cards: exact lines on small fixtures, and the stock's rules for
// every kind and format.
#include "reports/label_layouts.h"

#include <gtest/gtest.h>

#include "report_fixtures.h"

namespace taplog {
namespace {

using testing::BuiltInCodes;
using testing::PrintedLines;
using testing::Record;
using Lines = std::vector<std::string>;

// A tape with three recordings, in counter order.
std::vector<TapeRecord> ThreeOnATape() {
  // The counter readings rise, and the face label prints them in front of the titles.
  std::vector<TapeRecord> tape = {Record("     A0042", "ALIEN").Complete("00100"),
                                  Record("     A0042", "ALIENS").Complete("02100"),
                                  Record("     A0042", "ALIEN 3").Complete("04300")};
  // The second and third recordings differ from the first in one code each, so the lines show
  // whose details are printed: rate "3" appears as PG-13, and stars "B" as the single character
  // \xab.
  tape[1].Set(FieldId::RATE, "3");
  tape[2].Set(FieldId::STARS, "B");
  return tape;
}

// Every kind and format, for the tests that check a rule across all of them. A new kind or format
// has to be added here to be covered.
constexpr LabelKind kKinds[] = {LabelKind::Spine, LabelKind::Face, LabelKind::OverUnder,
                                LabelKind::Card3x5, LabelKind::Card4x6};
constexpr LabelFormatKind kFormats[] = {LabelFormatKind::Normal, LabelFormatKind::Compressed};

TEST(SpineLabel, OneRecordingShowsItsDetailsUnderTheTitle) {
  const CodeTables codes = BuiltInCodes();
  EXPECT_EQ(LabelLines(LabelKind::Spine, {Record("     A0042", "ALIEN").Complete()}, codes,
                       LabelFormatKind::Normal),
            (Lines{"ALIEN", "1979  R  Sci-Fi  ***  01:57",
                   "Tape A0042  SLP  Cabinet CAB7  Shelf S3", ""}));
}

TEST(SpineLabel, SeveralRecordingsShareTheTitleLines) {
  const CodeTables codes = BuiltInCodes();
  EXPECT_EQ(LabelLines(LabelKind::Spine, ThreeOnATape(), codes, LabelFormatKind::Normal),
            (Lines{"ALIEN / ALIENS / ALIEN 3", "", "Tape A0042  SLP  Cabinet CAB7  Shelf S3", ""}));
  std::vector<TapeRecord> many;
  for (int i = 0; i < 6; ++i)
    many.push_back(Record("7", "A LONGER TITLE NUMBER " + std::to_string(i)));
  const Lines lines = LabelLines(LabelKind::Spine, many, codes, LabelFormatKind::Normal);
  // The joined titles break between words, not between titles. This line has 53 characters and the
  // next word, "LONGER", would make it 60. After two lines the rest is dropped, so of the title
  // numbered 4 only its "A" is printed.
  EXPECT_EQ(lines[0], "A LONGER TITLE NUMBER 0 / A LONGER TITLE NUMBER 1 / A");
  EXPECT_EQ(lines[1], "LONGER TITLE NUMBER 2 / A LONGER TITLE NUMBER 3 / A");
  EXPECT_EQ(lines[2], "Tape 7");
}

TEST(FaceLabel, ATapeOfThreeListsCounterTitleAndDetails) {
  const CodeTables codes = BuiltInCodes();
  // The lines are cut at 29 characters, without wrapping. The first details line loses all of its
  // time but the "0", the second loses its third star because PG-13 is four characters longer than
  // R, and the third ends within "01:57".
  EXPECT_EQ(LabelLines(LabelKind::Face, ThreeOnATape(), codes, LabelFormatKind::Normal),
            (Lines{"Tape A0042                SLP", std::string(29, '-'),
                   "00100 ALIEN", "      1979  R  Sci-Fi  ***  0",
                   "02100 ALIENS", "      1979  PG-13  Sci-Fi  **",
                   "04300 ALIEN 3", "      1979  R  Sci-Fi  \xab  01:",
                   "", "", ""}));
}

TEST(FaceLabel, ManyRecordingsEndWithHowManyMore) {
  const CodeTables codes = BuiltInCodes();
  std::vector<TapeRecord> tape;
  for (int i = 1; i <= 10; ++i) tape.push_back(Record("9", "SHOW " + std::to_string(i)));
  const Lines lines = LabelLines(LabelKind::Face, tape, codes, LabelFormatKind::Normal);
  EXPECT_EQ(lines[2], "SHOW 1");  // no counter readings: titles only
  EXPECT_EQ(lines[8], "SHOW 7");
  EXPECT_EQ(lines[9], "... and 3 more");
}

TEST(OverUnderLabel, IsTheSpineLabelOverTheFaceLabel) {
  const CodeTables codes = BuiltInCodes();
  for (LabelFormatKind format : kFormats) {
    // The expected lines are put together from the two single labels, so this test holds the
    // combination only; the texts themselves are checked by the spine and face tests.
    Lines expected = LabelLines(LabelKind::Spine, ThreeOnATape(), codes, format);
    const Lines face = LabelLines(LabelKind::Face, ThreeOnATape(), codes, format);
    expected.insert(expected.end(), face.begin(), face.end());
    EXPECT_EQ(LabelLines(LabelKind::OverUnder, ThreeOnATape(), codes, format), expected);
  }
}

TEST(Card3x5, HoldsTheWholeRecordingAndLeavesTheNotchFree) {
  const CodeTables codes = BuiltInCodes();
  // Texts wrap at 48 characters, the length of the rule. "Awards: Academy Award: Best Visual
  // Effects" has 42, and " Saturn" would make it 49, so the second award starts a new line. The
  // last three lines stay empty even though the recording is complete.
  EXPECT_EQ(LabelLines(LabelKind::Card3x5, {Record("     A0042", "ALIEN").Complete()}, codes,
                       LabelFormatKind::Normal),
            (Lines{"ALIEN                                 Tape A0042",
                   std::string(48, '-'),
                   "Year 1979  Rated R  Stars ***",
                   "Sci-Fi  Purchased  Time 01:57  SLP",
                   "Counter 00100-02000  Cabinet CAB7  Shelf S3",
                   "Starring: Sigourney Weaver, Tom Skerritt, John",
                   "Hurt, Ian Holm",
                   "Director: Ridley Scott",
                   "Studio: 20th Century Fox",
                   "Awards: Academy Award: Best Visual Effects",
                   "Saturn Award: Best Science Fiction Film",
                   "The crew of a towing ship answers a signal from",
                   "a dead world and brings something back on board.",
                   "",
                   "On loan to Ripley since 01/02/86",
                   "", "", ""}));
}

TEST(Card4x6, AddsLanguageAndCost) {
  const CodeTables codes = BuiltInCodes();
  TapeRecord r = Record("     A0042", "ALIEN").Complete();
  // The field is set here so that "Black & White" appears at the end of the line checked first.
  r.Set(FieldId::BW, "Y");
  const Lines lines = LabelLines(LabelKind::Card4x6, {r}, codes, LabelFormatKind::Normal);
  EXPECT_EQ(lines[3], "Sci-Fi  Purchased  Time 01:57  SLP  Black & White");
  EXPECT_EQ(lines[4], "Language English  Subtitles  Cost 19.95");
  // On this card the loan stands above the long texts, while on the smaller card it follows them.
  EXPECT_EQ(lines[6], "On loan to Ripley since 01/02/86");
  EXPECT_EQ(lines[15], "The crew of a towing ship answers a signal from a dead");
}

// The awards window wraps its words, so its second line goes on with the
// first: on a card the two are one text, as the description's lines are.
TEST(Card4x6, TheSecondAwardsLineGoesOnFromTheFirst) {
  const CodeTables codes = BuiltInCodes();
  const struct {
    const char* first;
    const char* second;
    Lines printed;  // the card's two awards lines
  } cases[] = {
      {"Academy Awards: 7 including Best Picture,", "Best Director",
       {"Awards: Academy Awards: 7 including Best Picture, Best Director", ""}},
      {"Academy Awards: Best Supporting", "Actor (Gene Hackman)",
       {"Awards: Academy Awards: Best Supporting Actor (Gene Hackman)", ""}},
      {"Academy Awards: Film Editing, Sound Effects Editing, Visual",
       "Effects; Special Achievement Award (Richard Williams)",
       {"Awards: Academy Awards: Film Editing, Sound Effects Editing, Visual Effects; Special "
        "Achievement",
        "Award (Richard Williams)"}},
      {"", "Golden Bear", {"Awards: Golden Bear", ""}},
      {"", "", {"", ""}},
  };
  for (const auto& c : cases) {
    const TapeRecord r = Record("     A0042", "ALIEN")
                             .Complete()
                             .Set(FieldId::AWARDS1, c.first)
                             .Set(FieldId::AWARDS2, c.second);
    // Compressed format gives the longer lines the expected texts need. In the third case the
    // break falls before "Award", after 96 characters, and not after "Visual", where the first
    // field ended.
    const Lines lines = LabelLines(LabelKind::Card4x6, {r}, codes, LabelFormatKind::Compressed);
    EXPECT_EQ(Lines(lines.begin() + 12, lines.begin() + 14), c.printed) << c.first;
  }
}

TEST(Labels, ControlCharactersInATitlePrintAsBlanks) {
  const CodeTables codes = BuiltInCodes();
  // The literal is split before the last E because E is a hexadecimal digit and would otherwise be
  // read as part of \x1b.
  const TapeRecord r = Record("1", "EJECT\x0cPAGE\x1b" "E");
  for (LabelKind kind : kKinds) {
    for (const std::string& line : LabelLines(kind, {r}, codes, LabelFormatKind::Normal)) {
      // Taken as unsigned, since characters above 127, such as the \xab for stars, could be
      // negative as plain char and fail the comparison.
      for (unsigned char c : line) EXPECT_GE(c, 32) << line;
    }
  }
  EXPECT_EQ(LabelLines(LabelKind::Spine, {r}, codes, LabelFormatKind::Normal)[0], "EJECT PAGE E");
}

TEST(LabelPrintout, NItemsTakeNPitchesOfLinesWithinTheStocksWidth) {
  const CodeTables codes = BuiltInCodes();
  // A ten-character tape number, a title of 35 wide letters and a 63-character cast without a
  // blank press against the width of each stock. The other two items are a tape of three
  // recordings and a nearly empty one.
  TapeRecord wide = Record("1234567890", std::string(35, 'W')).Complete();
  wide.Set(FieldId::STARRING, std::string(63, 'S'));
  const std::vector<PrintItem> items = {ThreeOnATape(), {wide}, {Record("3", "X")}};
  for (LabelKind kind : kKinds) {
    for (LabelFormatKind format : kFormats) {
      Settings settings;
      settings.LabelFormat = format;
      const LabelStock stock = StockOf(kind, format);
      const std::string bytes = PrintoutBytes(LabelPrintout(kind, settings, codes), items);
      EXPECT_EQ(bytes.find('\f'), std::string::npos);
      const Lines lines = PrintedLines(bytes);
      // Each item must take exactly one pitch of lines, whatever its text. One line more or less
      // would shift all labels after it on the stock.
      ASSERT_EQ(int(lines.size()), 3 * stock.pitch) << int(kind);
      for (int i = 0; i < int(lines.size()); ++i) {
        EXPECT_LE(int(lines[size_t(i)].size()), stock.width) << lines[size_t(i)];
        // The remainder is the line's place within its own label. Places from textLines up to the
        // pitch are the gap between labels and must stay empty.
        if (i % stock.pitch >= stock.textLines) {
          EXPECT_EQ(lines[size_t(i)], "");
        }
      }
    }
  }
}

TEST(LabelPrintout, LabelCodesGoOutOnlyInCompressedFormat) {
  const CodeTables codes = BuiltInCodes();
  Settings settings;
  settings.PrinterCodes = "27,64";
  settings.LabelCodes = "27,15";
  const PrintItem tape = {Record("1", "ONE")};
  const std::string label = "ONE\r\nNR\r\nTape 1\r\n\r\n";
  settings.LabelFormat = LabelFormatKind::Compressed;
  // The label codes go out after the general printer codes.
  EXPECT_EQ(PrintoutBytes(LabelPrintout(LabelKind::Spine, settings, codes), {tape}),
            "\x1b@\x1b\x0f" + label);
  settings.LabelFormat = LabelFormatKind::Normal;
  EXPECT_EQ(PrintoutBytes(LabelPrintout(LabelKind::Spine, settings, codes), {tape}),
            "\x1b@" + label);
  // Without items a label run still sends the printer codes, but no heading, closing or form feed.
  EXPECT_EQ(PrintoutBytes(LabelPrintout(LabelKind::Spine, settings, codes), {}), "\x1b@");
}

TEST(WrapText, BreaksAtBlanksAndCutsLongWords) {
  // "one two" has 7 characters and "three" would make it 13, more than the 9 allowed. With room
  // for only two lines, as in the next check, "four" is dropped.
  EXPECT_EQ(WrapText("one two three four", 9, 3), (Lines{"one two", "three", "four"}));
  EXPECT_EQ(WrapText("one two three four", 9, 2), (Lines{"one two", "three"}));
  // A word longer than the line is cut to its width and the rest is lost, not carried over:
  // "fghijkl" appears nowhere.
  EXPECT_EQ(WrapText("abcdefghijkl x", 5, 3), (Lines{"abcde", "x"}));
  // Blank text gives no lines at all, not one empty line.
  EXPECT_EQ(WrapText("   ", 5, 3), Lines{});
}

TEST(DisplayName, DropsTheParenthesesAroundTheCode) {
  // The blanks that fill the name up go as well as the parentheses.
  EXPECT_EQ(DisplayName("(S)ci-Fi       "), "Sci-Fi");
  EXPECT_EQ(DisplayName("(B)            "), "B");
  EXPECT_EQ(DisplayName("Mine"), "Mine");
  EXPECT_EQ(DisplayName(""), "");
}

}  // namespace
}  // namespace taplog
