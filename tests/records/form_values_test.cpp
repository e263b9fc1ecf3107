// The values the record form works out itself: the new-record defaults, the
// suggested tape number and COST in its picture.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/tape_record.h"
#include "console/base/text.h"
#include "records/cost.h"
#include "records/form_values.h"

namespace taplog {
namespace {

TEST(SetNewRecordDefaults, TheFieldsANewRecordStartsWith) {
  TapeRecord record;
  // Starts from an image full of 'x', so a byte the defaults fail to reset cannot pass for a
  // blank.
  record.SetImage(std::string(kRecordLength, 'x'));
  SetNewRecordDefaults(record);
  const std::pair<FieldId, std::string> set[] = {
      {FieldId::CATEGORY, "U"},  {FieldId::RATE, "N"},         {FieldId::ORIGIN, "T"},
      {FieldId::BW, "N"},        {FieldId::COST, "   0.00"},   {FieldId::LANGUAGE, "English   "},
      {FieldId::SUBTITLES, "N"}, {FieldId::CABINET, "  Main"},
  };
  // Works on a copy of the image: each default that has been checked is blanked out at its offset,
  // and whatever is left must then be blank as well. A field set without being listed above shows
  // up in the last comparison.
  std::string blanks = record.Image();
  for (const auto& [field, value] : set) {
    EXPECT_EQ(record.Get(field), value) << LayoutOf(field).name;
    // The value has the field's full width, so the replacement covers the whole field and keeps
    // the image's length.
    blanks.replace(size_t(LayoutOf(field).offset), value.size(), std::string(value.size(), ' '));
  }
  EXPECT_EQ(blanks, std::string(kRecordLength, ' '));  // the deletion flag and the rest
}

// Counting starts at the last letter or digit and a wrap carries to the left, past a dash. A carry
// that reaches a blank puts a new character there, of the kind that wrapped: "999" becomes "1000",
// "Z99" becomes "AA00" and "zz" becomes "aaa". Trailing blanks stay where they are.
TEST(SuggestTapeNumber, CountsUpAndCarriesIntoALeadingBlank) {
  struct Case {
    std::string highest, next;
  } cases[] = {
      {"        12", "        13"}, {"       999", "      1000"}, {"     A0099", "     A0100"},
      {"       Z99", "      AA00"}, {"        zz", "       aaa"}, {"      12-9", "      13-0"},
      {"     12-99", "     13-00"}, {"    -99   ", "   1-00   "}, {"          ", "          "},
      {"9999999999", "0000000000"},  // no room: the counter's own wrap
      {"ZZZZZZZZZZ", "AAAAAAAAAA"},  {"     ab c ", "     ab d "},
  };
  for (const Case& c : cases) EXPECT_EQ(SuggestTapeNumber(c.highest), c.next) << c.highest;
}

// Unlike SuggestTapeNumber, IncrementCode changes its argument in place and drops a carry that
// meets a blank, so 999 goes to 000.
TEST(SuggestTapeNumber, TheTextHelpersCounterKeepsItsOwnRule) {
  std::string text = "       999";
  IncrementCode(text);
  EXPECT_EQ(text, "       000");
}

TEST(CostText, TheLeadingNumberInThePicture) {
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {"12.5", "  12.50"},   {"       ", "   0.00"}, {"abc", "   0.00"},   {"  -3", "  -3.00"},
      {"1.5E3", "1500.00"},  {"12.345", "  12.35"}, {"0012.5", "  12.50"}, {"+5", "   5.00"},
      {".5", "   0.50"},     {"12abc", "  12.00"},  {"9999.99", "9999.99"}, {"-0", "   0.00"},
      {"2e-2", "   0.02"},   {"5E", "   5.00"},    {"1.2.3", "   1.20"},  {"-999.99", "-999.99"},
  };
  for (const Case& c : cases) EXPECT_EQ(CostText(c.typed), c.stored) << c.typed;
}

// The picture has seven columns. 9999.995 rounds up to 10000.00 and -1000.00 needs its sign, so
// both come to eight characters. The mark replaces the first character shown, and the text still
// fits the field.
TEST(CostText, AValueTooLargeForThePictureIsMarked) {
  for (const char* typed : {"10000", "9999.995", "-1000", "1E99", "123456789012345678901234"}) {
    const std::string stored = CostText(typed);
    EXPECT_EQ(stored.size(), 7u) << typed;
    EXPECT_EQ(stored[0], '%') << typed;
  }
}

}  // namespace
}  // namespace taplog
