// The bytes of printouts read back as the printer takes them (lines,
// sections, pitch), the labels and cards told apart by their layouts, and
// the lines laid out on sheets; no PDF is drawn here, so these run without
// cairo.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "label_runs.h"
#include "print_sheets.h"
#include "print_stream.h"
#include "reports/catalogue_printout.h"
#include "reports/label_layouts.h"
#include "reports/printer_codes.h"
#include "sample/sample_builder.h"
#include "support/temp_dir.h"

namespace taplog::tool {
namespace {

// Both sequences are empty, so no byte counts as a configured code: "X\r\n\017Y\r\n" stays one
// NORMAL section here, where {"", "\017"} makes two sections of it.
const PrinterSequences kNoCodes{};
// The printer code (ESC @) comes first and the label code (ESC SI) second; in the settings below
// the same bytes are written "27,64" and "27,15".
const PrinterSequences kCodes{"\x1b@", "\x1b\x0f"};

// Sections as one text: lines joined by "|", a COMPRESSED line marked "~",
// a section ended by a form feed marked "<FF>", sections joined by " / ".
std::string Shown(const std::vector<PrintSection>& sections) {
  std::string text;
  for (const PrintSection& section : sections) {
    // The first section is known by its address, which works only because the loop holds
    // references into the vector; a copy would get a separator before the first section too.
    if (&section != &sections.front()) text += " / ";
    // An empty line leaves nothing but its "|", so the lines "", "", "A", "B" read "||A|B". A lone
    // empty line looks the same as no line at all.
    for (size_t i = 0; i < section.lines.size(); ++i)
      text += (i > 0 ? "|" : "") + std::string(section.lines[i].compressed ? "~" : "") +
              section.lines[i].cells;
    if (section.formFeed) text += "<FF>";
  }
  return text;
}

TEST(PrintStream, BytesTakenAsThePrinterTakesThem) {
  using namespace std::string_literals;
  // A line is built up as on a carriage: \r goes back to column 0, a later character replaces the
  // one under it, and a blank leaves it standing. So "AB\rCD" gives "CD" but "AB\r  X" gives
  // "ABX". \b steps back one column and stays put at column 0; a tab after A moves on to column 8.
  const struct {
    // Rows with a \0 inside need the s suffix, or the text would end at the first NUL. Parameters
    // are swallowed, not printed: ESC C takes the first B of "\033CBB" and the second is printed,
    // ESC K with the count 2 skips "xy", and ESC * in mode 33 takes three bytes a column, so one
    // column skips "xyz". The \012 inside ESC ( U is data and ends no line.
    std::string bytes;
    // A configured code met after a line begins a new section; one met before any line leaves no
    // empty section behind. The label code makes the lines after it COMPRESSED until the printer
    // code comes.
    PrinterSequences codes;
    std::string shown;
  } cases[] = {
      {"AB\r\nCD\r\n", kNoCodes, "AB|CD"},
      {"A\r\n\fB\r\n\f", kNoCodes, "A<FF> / B<FF>"},
      {"\f\f", kNoCodes, "<FF> / <FF>"},  // two sheets fed through
      {"\r\n\r\nA\r\nB", kNoCodes, "||A|B"},
      {"A\nB\n", kNoCodes, "A|B"},
      {"AB   \r\n", kNoCodes, "AB"},
      {" \b", kNoCodes, ""},  // the printer test
      {"AB\rCD\r\n", kNoCodes, "CD"},
      {"AB\r  X\r\n", kNoCodes, "ABX"},
      {"A\bB\r\n\bC\r\n", kNoCodes, "B|C"},
      {"A\tB\r\n", kNoCodes, "A       B"},
      {"A\x01\x0e\x0f\x12\x14\x18\x7f\0B\r\n"s, kNoCodes, "AB"},
      {"\xc9\xcd\xbb \xab\x82\r\n", kNoCodes, "\xc9\xcd\xbb \xab\x82"},
      // escape sequences (\033), their parameters and data
      {"\033@A\033EB\033!\010C\033W\001D\r\n", kNoCodes, "ABCD"},
      {"\033C\0\013A\033CBB\r\n"s, kNoCodes, "AB"},
      {"\033K\002\0xyA\033*\041\001\0xyzB\033^\0\001\0xyC\r\n"s, kNoCodes, "ABC"},
      {"\033D\010\020\0A\033(U\001\0\012B\033$\020\0C\033\0D\r\n"s, kNoCodes, "ABCD"},
      {"A\033", kNoCodes, "A"},
      {"A\033K\377\377", kNoCodes, "A"},  // data cut short by the end
      // the configured sequences
      {"\033@\033\017LABEL\r\n\033@TEXT\r\n", kCodes, "~LABEL / TEXT"},
      {"\033@ONE\r\n\033@TWO\r\n", kCodes, "ONE / TWO"},
      {"\033@\r\n\033@TWO\r\n", kCodes, " / TWO"},  // an empty line is on the sheet
      {"\033\017A\r\n\033\017B\r\n", kCodes, "~A / ~B"},
      {"X\r\n\017Y\r\n", {"", "\017"}, "X / ~Y"},
      {"X\r\n\017Y\r\n", kNoCodes, "X|Y"},
      {"ABC\r\n", {"A", "B"}, "ABC"},  // printable codes are printed
      {"\033\017\r\nA\r\n", kCodes, "~|~A"},
  };
  for (const auto& c : cases) {
    const std::vector<PrintSection> sections = ReadPrintStream(c.bytes, c.codes);
    // The bytes are printed escaped, so that a failing case can be read and its control bytes do
    // not act on the terminal.
    EXPECT_EQ(Shown(sections), c.shown) << ::testing::PrintToString(c.bytes);
  }
}

TEST(PrintStream, OnlyACharacterMakesAPrintout) {
  for (const std::string bytes : {"", " \b", "\f\f", "\x1b@\r\n", "   \r\n\x07"})
    EXPECT_FALSE(HoldsText(ReadPrintStream(bytes, kCodes))) << ::testing::PrintToString(bytes);
  // One full stop on the second sheet is enough: sections after an empty first one are looked at
  // too.
  EXPECT_TRUE(HoldsText(ReadPrintStream("\r\n\f.", kCodes)));
}

// The demonstration catalogue's recordings, as the label printouts take
// them: one tape's recordings an item, in tape-number order.
struct Demonstration {
  sample::SampleCatalogue sample;
  std::vector<PrintItem> tapes;
  // A card shows a single recording, so each item here holds one, in the order of the sample file.
  std::vector<PrintItem> recordings;
};

const Demonstration& DemonstrationCatalogue() {
  // Built at the first call and shared by the later ones, so a sample that does not parse is
  // reported only in the test that happens to call first.
  static const Demonstration demonstration = [] {
    Demonstration d;
    std::string error;
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which this lambda, having a
    // result, cannot do.
    EXPECT_TRUE(sample::ParseSampleCatalogue(
        taplog::testing::ReadWholeFile(std::string(TAPLOG_SOURCE_DIR) +
                                       "/data/sample_catalogue.txt"),
        d.sample, error))
        << error;
    // The map sorts the tape numbers as text, so "10" would come before "9". Within a tape the
    // recordings keep the order of the file.
    std::map<std::string, PrintItem> byTape;
    for (const TapeRecord& record : d.sample.records) {
      byTape[record.Get(FieldId::TAPENO)].push_back(record);
      d.recordings.push_back({record});
    }
    for (auto& [tape, records] : byTape) d.tapes.push_back(records);
    return d;
  }();
  return demonstration;
}

// The tests below loop over these two lists; a kind or format missing here is not covered by them.
const LabelKind kKinds[] = {LabelKind::Spine, LabelKind::Face, LabelKind::OverUnder,
                            LabelKind::Card3x5, LabelKind::Card4x6};
const LabelFormatKind kFormats[] = {LabelFormatKind::Normal, LabelFormatKind::Compressed};

Settings SettingsWith(LabelFormatKind format, const std::string& printerCodes,
                      const std::string& labelCodes) {
  Settings settings;
  settings.LabelFormat = format;
  settings.PrinterCodes = printerCodes;
  settings.LabelCodes = labelCodes;
  return settings;
}

// Printouts are read back with the settings that wrote them. The order matters: with the two
// swapped, the printer code would be the one that marks lines COMPRESSED.
PrinterSequences SequencesOf(const Settings& settings) {
  return {PrinterCodeText(settings.PrinterCodes), PrinterCodeText(settings.LabelCodes)};
}

// The label printout of every tape (or every recording, for cards).
std::string LabelBytes(LabelKind kind, const Settings& settings) {
  const Demonstration& d = DemonstrationCatalogue();
  return PrintoutBytes(LabelPrintout(kind, settings, d.sample.tables),
                       IsCard(kind) ? d.recordings : d.tapes);
}

// Must choose between the two lists exactly as LabelBytes does, since the tests compare this count
// with the labels found in its bytes.
size_t ItemCount(LabelKind kind) {
  return IsCard(kind) ? DemonstrationCatalogue().recordings.size()
                      : DemonstrationCatalogue().tapes.size();
}

TEST(LabelRuns, EveryLabelAndCardPrintoutIsKnownByItsLayout) {
  // With no label codes the bytes say nothing of the pitch, so kind and format have to be told
  // from the lines alone.
  for (const std::string codes : {"", "27,15"}) {
    for (LabelKind kind : kKinds) {
      for (LabelFormatKind format : kFormats) {
        const Settings settings = SettingsWith(format, "27,64", codes);
        const std::vector<PrintSection> sections =
            ReadPrintStream(LabelBytes(kind, settings), SequencesOf(settings));
        // No form feed or code divides the labels, so the whole printout is one section;
        // sections[0] is read next, hence ASSERT.
        ASSERT_EQ(sections.size(), 1u);
        const LabelRun run = FindLabelRun(sections[0].lines, 0);
        const std::string what = "kind " + std::to_string(int(kind)) + " format " +
                                 std::to_string(int(format)) + " codes " + codes;
        EXPECT_EQ(run.kind, kind) << what;
        EXPECT_EQ(run.pitch, StockOf(kind, format).pitch) << what;
        // The run has to reach the last label: a layout lost halfway would give a smaller count.
        EXPECT_EQ(run.items, ItemCount(kind)) << what;
        // A spine label's lines may all fit NORMAL; the rules tell the others.
        if (kind != LabelKind::Spine) {
          EXPECT_EQ(run.format, format) << what;
        }
      }
    }
  }
}

TEST(LabelRuns, TextThatIsNoLabelIsNone) {
  const Settings settings;
  const std::string catalogue =
      PrintoutBytes(CataloguePrintout(settings, DemonstrationCatalogue().sample.tables),
                    DemonstrationCatalogue().recordings);
  for (const PrintSection& section : ReadPrintStream(catalogue, kNoCodes))
    EXPECT_EQ(FindLabelRun(section.lines, 0).items, 0u);
  // Laid out as a spine label but for the fourth line, which has to be empty; clearing it below is
  // the only change that turns 0 items into 1.
  std::vector<PrintedLine> almost = {{"A TITLE"}, {"1942"}, {"Tape A0001"}, {"not free"}};
  EXPECT_EQ(FindLabelRun(almost, 0).items, 0u);
  almost.back().cells.clear();
  EXPECT_EQ(FindLabelRun(almost, 0).items, 1u);  // a spine label after all
}

// The bytes on sheets, read with the codes of settings.
std::vector<Sheet> SheetsOf(const std::string& bytes, const Settings& settings,
                            const Paper& paper = kLetter) {
  return LayOutSheets(ReadPrintStream(bytes, SequencesOf(settings)), paper);
}

size_t LineCount(const std::vector<Sheet>& sheets) {
  size_t count = 0;
  for (const Sheet& sheet : sheets) count += sheet.lines.size();
  return count;
}

TEST(Sheets, LabelsAndCardsGoOnASheetOnlyWholeAndAsManyAsFit) {
  EXPECT_EQ(LinesPerSheet(kLetter), 64);
  EXPECT_EQ(LinesPerSheet(kA4), 68);
  for (const Paper& paper : {kLetter, kA4}) {
    for (LabelKind kind : kKinds) {
      for (LabelFormatKind format : kFormats) {
        const Settings settings = SettingsWith(format, "27,64", "27,15");
        const std::vector<Sheet> sheets = SheetsOf(LabelBytes(kind, settings), settings, paper);
        const size_t pitch = size_t(StockOf(kind, format).pitch);
        // The integer division drops the part of a label that does not fit. With a pitch of 12,
        // say, 64 / 12 * 12 = 60 lines go on a Letter sheet and 4 stay free.
        const size_t perSheet = size_t(LinesPerSheet(paper)) / pitch * pitch;
        ASSERT_FALSE(sheets.empty());
        // The last sheet is left out, as it may hold fewer labels. Writing i + 1 on the left
        // avoids size() - 1, which would wrap round at zero.
        for (size_t i = 0; i + 1 < sheets.size(); ++i)
          EXPECT_EQ(sheets[i].lines.size(), perSheet) << int(kind);
        EXPECT_EQ(sheets.back().lines.size() % pitch, 0u) << int(kind);
        // Sheets full of whole labels could still lose or repeat one; the total of the lines rules
        // that out.
        EXPECT_EQ(LineCount(sheets), ItemCount(kind) * pitch) << int(kind);
      }
    }
  }
}

bool AllCompressed(const std::vector<Sheet>& sheets, bool compressed) {
  // Without sheets or lines the answer is true for either pitch, so callers need another check
  // that something was laid out.
  for (const Sheet& sheet : sheets)
    for (const PrintedLine& line : sheet.lines)
      if (line.compressed != compressed) return false;
  return true;
}

// Without LabelCodes the printout cannot switch the pitch: a printer set to
// COMPRESSED by its own buttons prints the COMPRESSED layout.
TEST(Sheets, TheCompressedLayoutIsDrawnCompressedWithoutLabelCodes) {
  for (LabelKind kind : kKinds) {
    const Settings compressed = SettingsWith(LabelFormatKind::Compressed, "", "");
    EXPECT_TRUE(AllCompressed(SheetsOf(LabelBytes(kind, compressed), compressed), true))
        << int(kind);
    const Settings normal = SettingsWith(LabelFormatKind::Normal, "", "");
    EXPECT_TRUE(AllCompressed(SheetsOf(LabelBytes(kind, normal), normal), false)) << int(kind);
  }
}

// Labels, then the catalogue, appended to one port without printer codes
// between them: the catalogue begins its own sheet, NORMAL, its pages as
// the form feeds make them.
TEST(Sheets, WhatFollowsLabelsIsAnotherPrintout) {
  const Demonstration& d = DemonstrationCatalogue();
  for (const std::string labelCodes : {"", "27,15"}) {
    // PrinterCodes stay empty, so even with the label code set nothing in the bytes switches back
    // to NORMAL after the labels; the catalogue must be told from them by its lines.
    const Settings settings = SettingsWith(LabelFormatKind::Compressed, "", labelCodes);
    const std::string catalogue =
        PrintoutBytes(CataloguePrintout(settings, d.sample.tables), d.recordings);
    const std::string faceLabels = LabelBytes(LabelKind::Face, settings);
    const std::vector<Sheet> labels = SheetsOf(faceLabels, settings);
    const std::vector<Sheet> pages = SheetsOf(catalogue, settings);
    const std::vector<Sheet> both = SheetsOf(faceLabels + catalogue, settings);
    // The sizes add up only if the catalogue does not fill the free rest of the last label sheet.
    // The ranges and the index below rely on it, hence ASSERT.
    ASSERT_EQ(both.size(), labels.size() + pages.size()) << labelCodes;
    EXPECT_TRUE(AllCompressed({both.begin(), both.begin() + long(labels.size())}, true));
    EXPECT_TRUE(AllCompressed({both.begin() + long(labels.size()), both.end()}, false));
    EXPECT_EQ(both[labels.size()].lines.front().cells, pages.front().lines.front().cells);
  }
}

TEST(Sheets, APageLongerThanASheetAndALineLongerThanTheCarriageRunOn) {
  std::string bytes;
  for (int i = 1; i <= 70; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  // The code and the C's are joined at run time; in one literal, "\x0fC" would be read as a single
  // hex escape. The label code opens a third section after the 70 lines and the line of N's.
  bytes += "\f" + std::string(100, 'N') + "\r\n\x1b\x0f" + std::string(150, 'C') + "\r\n";
  const std::vector<PrintSection> sections = ReadPrintStream(bytes, kCodes);
  const std::vector<Sheet> letter = LayOutSheets(sections, kLetter);
  // Two sheets for the 70 lines (64 + 6), one for the N's and one for the C's.
  ASSERT_EQ(letter.size(), 4u);
  EXPECT_EQ(letter[0].lines.size(), 64u);
  EXPECT_EQ(letter[1].lines.size(), 6u);
  EXPECT_EQ(letter[1].lines[0].cells, "line 65");
  const std::vector<Sheet> a4 = LayOutSheets(sections, kA4);
  EXPECT_EQ(a4[0].lines.size(), 68u);
  EXPECT_EQ(a4[1].lines.size(), 2u);
  // The lines after the form feed: 80 + 20 NORMAL; then, a new printout,
  // 137 + 13 COMPRESSED.
  ASSERT_EQ(letter[2].lines.size(), 2u);
  EXPECT_EQ(letter[2].lines[0].cells, std::string(80, 'N'));
  EXPECT_EQ(letter[2].lines[1].cells, std::string(20, 'N'));
  ASSERT_EQ(letter[3].lines.size(), 2u);
  EXPECT_EQ(letter[3].lines[0].cells, std::string(137, 'C'));
  EXPECT_EQ(letter[3].lines[1].cells, std::string(13, 'C'));
  // The cut-off rest of a line keeps the pitch of the line it came from.
  EXPECT_TRUE(letter[3].lines[1].compressed);
}

TEST(Sheets, AFormFeedAloneIsABlankSheet) {
  // The first form feed ends the sheet of A, the second an empty one. In the next case nothing
  // follows the form feed, so no further sheet is begun.
  EXPECT_EQ(LayOutSheets(ReadPrintStream("A\r\n\f\f", kNoCodes), kLetter).size(), 2u);
  EXPECT_EQ(LayOutSheets(ReadPrintStream("A\r\n\f", kNoCodes), kLetter).size(), 1u);
}

TEST(Sheets, ThePrintersLineIsCentredOnTheSheet) {
  EXPECT_DOUBLE_EQ(LeftMargin(kLetter), 18);
  EXPECT_NEAR(LeftMargin(kA4), 9.64, 0.01);
  // A full COMPRESSED line is no wider than a full NORMAL one, so one left margin serves both
  // pitches.
  EXPECT_LE(kCompressedColumns * kCompressedAdvance, kNormalColumns * kNormalAdvance);
}

}  // namespace
}  // namespace taplog::tool
