/*
 * Checks the text helpers of console/base/text.h, mostly through tables of input and expected
 * output. The searches count positions from 1 and use 0 for "not found", and IsBlank answers -1 or
 * 0. Strings are handled as bytes, so NULs and codes above 127 are ordinary content. The last
 * tests cover calls that shift lines within a vector or copy raw bytes, where the order of moves
 * and the limits at the ends matter.
 */
#include "console/base/text.h"

#include <gtest/gtest.h>

namespace taplog {
namespace {

// Built from a count, because a literal of NULs would end at its first one and give an empty
// string.
const std::string kNuls(3, '\0');

TEST(TextTrim, BlanksAndNulsGoFromTheEnds) {
  // Inputs with NULs inside are given with a length. "\0 a b\0" is 6 bytes: Trim drops the NUL and
  // blank in front and the NUL at the end, TrimRight leaves 5 bytes, and 2 leading blanks are
  // counted.
  struct Case { std::string in, trim, right; int isBlank, leading; } cases[] = {
      {"  ab  ", "ab", "  ab", 0, 2},
      {kNuls, "", "", -1, 3},
      {"", "", "", -1, 0},
      {"   ", "", "", -1, 3},
      {std::string("\0 a b\0", 6), "a b", std::string("\0 a b", 5), 0, 2},
      {"x", "x", "x", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.in + "]");
    EXPECT_EQ(Trim(c.in), c.trim);
    EXPECT_EQ(TrimRight(c.in), c.right);
    EXPECT_EQ(IsBlank(c.in), c.isBlank);
    EXPECT_EQ(LeadingBlanks(c.in), c.leading);
  }
}

TEST(TextCodes, FirstCodeIsUnsignedAndLengthCountsBytes) {
  // -1 can't be mistaken for a character, as byte codes run from 0 to 255. Read as a signed char,
  // the \xc4 below would give -60 instead of 196.
  EXPECT_EQ(FirstCode(""), -1);
  EXPECT_EQ(FirstCode("A"), 65);
  EXPECT_EQ(FirstCode("\xc4--"), 196);
  EXPECT_EQ(TextLength(std::string("a\0b", 3)), 3);
  EXPECT_EQ(MaxOf(-3, 2), 2);
  EXPECT_EQ(MinOf(-3, 2), -3);
}

TEST(TextSearch, FindIgnoresCaseOfLettersOnly) {
  // A ? in the pattern matches any character. Searching "abab" for "AB" from 2 passes over the
  // match at 1 and gives 3. The brackets and braces differ by 32, just as the two cases of a
  // letter do, so folding by that bit alone would wrongly match them.
  struct Case { int start; std::string text, pattern; int expected; } cases[] = {
      {1, "Home TAPE", "tape", 6},
      {1, "abc", "a?c", 1},
      {0, "abc", "a", 0},
      {-1, "abc", "a", 0},
      {4, "abc", "", 0},    // start beyond the end
      {2, "abc", "", 2},    // empty pattern gives start
      {1, "", "", 0},
      {2, "abab", "AB", 3},
      {1, "abc", "abcd", 0},  // does not fit
      {1, "Color is off", "OFF", 10},
      {1, "\x82", "\x90", 0},  // above 127 compares exactly
      {1, "[x]", "{X}", 0},    // only a-z fold
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(c.start, c.text, c.pattern), c.expected)
        << c.start << " [" << c.text << "] [" << c.pattern << "]";
}

TEST(TextSearch, FindLastIsExactAndSearchesLeftwards) {
  // A start of -1 means from the end. The start limits where a match begins, not where it ends:
  // from 5 in "abcabc", the match at 4 counts although it runs on to 6. A start of 0 or -2 finds
  // nothing.
  struct Case { int start; std::string text, pattern; int expected; } cases[] = {
      {-1, "a b c", " ", 4},
      {3, "a b c", " ", 2},
      {1, "a b c", " ", 0},
      {-1, "Tape", "tape", 0},  // case matters
      {-1, "abcabc", "a?c", 4},
      {5, "abcabc", "abc", 4},
      {3, "abcabc", "abc", 1},
      {99, "a b", " ", 2},      // beyond the end searches everything
      {-1, "ab", "abc", 0},
      {0, "abc", "a", 0},
      {-2, "abc", "a", 0},
      {-1, "", "a", 0},
      {2, "abc", "", 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindLast(c.start, c.text, c.pattern), c.expected)
        << c.start << " [" << c.text << "] [" << c.pattern << "]";
}

TEST(TextSearch, CountMatchesDoesNotOverlap) {
  // The search goes on after the end of a match, so "aaa" holds "aa" once. The ? is a wildcard
  // here too and counts all three characters of "a?c".
  struct Case { std::string text, pattern; int expected; } cases[] = {
      {"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"27,14,36", ",", 2}, {"abAB", "ab", 1},
      {"a?c", "?", 3},   {"", "a", 0},     {"abc", "", 0},       {"ab", "abc", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CountMatches(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
}

TEST(TextIncrement, IncrementCodeCarriesOverDigitsAndLetters) {
  // The rightmost digit or letter goes up by one; 9, Z and z wrap to 0, A and a and carry to the
  // next digit or letter on the left. In "12-9" the 9 becomes 0, the carry passes over the dash
  // and 2 becomes 3: "13-0". A carry out of the left end is lost, so the length never changes, as
  // with "ZZ" to "AA".
  struct Case { std::string in, out; } cases[] = {
      {"A0099", "A0100"}, {"12-9", "13-0"}, {"ZZ", "AA"},   {"A-9", "B-0"},
      {"Z99", "A00"},     {"zz9", "aa0"},   {"Ay", "Az"},   {"        12", "        13"},
      {"       999", "       000"},         {"", ""},       {"--", "--"},
      {"9\xc4", "0\xc4"},  // characters above 127 are passed over
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    IncrementCode(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(TextFormatNumber, FormatNumberFollowsThePicture) {
  // The result is as wide as the mask. A number that needs more room loses its front, and % takes
  // the first place: 12345.678 rounds to 12345.68, 8 characters for a mask of 7, so "345.68" is
  // kept behind the %. Rounding comes before the fit is judged: 99999.5 becomes 100,000 and no
  // longer fits ",#####", though 99,999 would.
  struct Case { std::string number, mask, expected; } cases[] = {
      {" 12.5", "####.##", "  12.50"},
      {"-3", "####.##", "  -3.00"},
      {" 1234567", ",#####", "%4,567"},
      {" 123456.789", ",######.##", "123,456.79"},
      {" .5", "##.##", " 0.50"},
      {" 7", "**$###", "****$7"},
      {" 12", "+$$###", "  +$12"},
      {" 12345.678", "####.##", "%345.68"},
      {" 1.5E-03", "#.####", "0.0015"},
      {" 3.14159", "###", "  3"},
      {" 999.6", ",#####", " 1,000"},
      {" 1000", ",#####", " 1,000"},
      {" 1234", ",###,###", "    1234"},  // two commas: no separators
      {" 0", "####.##", "   0.00"},
      {" .996", "#.##", "1.00"},        // carry out of the leading digit
      {" .6", "###", "  1"},
      {" 99999.5", ",#####", "%0,000"},  // the carry's 1 gets a separator too
      {" 12", "+###", " +12"},
      {"-12", "+###", " -12"},
      {" 5", ".##", "%00"},             // no integer position to hold the 5
      {" .5", ".##", ".50"},
      {" 2.5D+02", "####", " 250"},
      {" 7", "##.", " 7."},
      {" 123", ",############", "          123"},
      {" 1234567890", ",############", "1,234,567,890"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNumber(c.number, c.mask), c.expected) << "[" << c.number << "] " << c.mask;
}

TEST(TextFormatNumber, MasksThatBreakThePatternGiveEmptyText) {
  // Empty text marks a mask that can't be used: no digit position, a foreign character, a second
  // point, a doubled comma, a single $, a sign at the end or a comma after the point.
  for (const char* mask : {"", "+", "#x#", "##..#", ",,#", "$#", "##+", "#.#,#"})
    EXPECT_EQ(FormatNumber(" 12", mask), "") << mask;
  EXPECT_EQ(FormatNumber(" 12", "###,"), "  12");  // a comma may end the mask
}

TEST(TextFormatNumber, GarbledNumberTextsReadAsFarAsTheyGo) {
  // Reading stops at the first character that doesn't fit and keeps what came before: "1.2.3" is
  // read as 1.2, and a text that starts with a letter as 0.
  struct Case { std::string number, mask, expected; } cases[] = {
      {"", "###", "  0"},        {"x", "#.#", "0.0"},       {"12abc", "###", " 12"},
      {"1.2.3", "#.##", "1.20"}, {" 1E+99", "###", "%00"},  {" 1E-99", "#.#", "0.0"},
      {"+5", "##", " 5"},        {" 7E", "##", " 7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNumber(c.number, c.mask), c.expected) << "[" << c.number << "] " << c.mask;
}

TEST(TextFormatNumber, AnyInputGivesTheMasksWidthOrNothing) {
  const std::string numberChars = " -+.0123456789ED";
  const std::string maskChars = "#,.+$*";
  // The fixed seed makes every run try the same 20000 pairs, so a failure can be repeated. The
  // product wraps in unsigned arithmetic, which is well defined, and the shift by 16 skips the low
  // bits, the least random ones in such a generator.
  unsigned seed = 12345;
  auto next = [&seed](size_t n) {
    seed = seed * 1103515245u + 12345u;
    return size_t((seed >> 16) % n);
  };
  for (int i = 0; i < 20000; ++i) {
    std::string number, mask;
    for (size_t k = next(12); k > 0; --k) number += numberChars[next(numberChars.size())];
    for (size_t k = next(10); k > 0; --k) mask += maskChars[next(maskChars.size())];
    const std::string out = FormatNumber(number, mask);
    if (!out.empty()) {
      // Fatal, so the first bad pair ends the loop instead of filling the log.
      ASSERT_EQ(out.size(), mask.size()) << "[" << number << "] " << mask;
    }
  }
}

TEST(TextPlainLineDrawing, PlainLineDrawingReplacesUpperCharacters) {
  // One sample per outcome group: \xb0 to \xde become bars, \xc4 a dash, \xcd and \xf0 equals
  // signs, and \x80, \xff and \xc9 plus signs. The plain letters at both ends stay.
  std::string text = "a\xb0\xb3\xba\xdb\xde\xc4\xcd\xf0\x80\xff\xc9z";
  PlainLineDrawing(text);
  EXPECT_EQ(text, "a|||||-==+++z");
}

TEST(TextArrays, InsertLineShiftsDownAndLosesTheLast) {
  std::vector<std::string> lines = {"a", "b", "c", "d"};
  // The last argument is how many lines move down: "b" and "c" move one place and "d" is
  // overwritten. The vector keeps its size.
  InsertLine(lines, 1, "new", 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "new", "b", "c"}));
  InsertLine(lines, 2, "end", 9);  // the shift stops at the vector's end
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "new", "end", "b"}));
  // A count of 0 or an index past the end changes nothing; even the new text is not stored.
  InsertLine(lines, 0, "x", 0);
  InsertLine(lines, 7, "x", 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "new", "end", "b"}));
}

TEST(TextArrays, DeleteLineShiftsUpAndKeepsTheLast) {
  std::vector<std::string> lines = {"a", "b", "c", "d"};
  // Two lines move up, "c" and "d". Nothing moves into the last place, so "d" now stands there
  // twice; a caller that wants it empty must clear it.
  DeleteLine(lines, 1, 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "c", "d", "d"}));
  DeleteLine(lines, 0, 9);
  EXPECT_EQ(lines, (std::vector<std::string>{"c", "d", "d", "d"}));
  DeleteLine(lines, 0, -1);
  EXPECT_EQ(lines, (std::vector<std::string>{"c", "d", "d", "d"}));
}

TEST(TextArrays, LastUsedLineCountsBackFromTheLastElement) {
  std::vector<std::string> lines = {"x", "a", "", "b", "", ""};
  // The second argument is the index of the last element looked at, the third how many elements
  // are looked at. The answer counts from 1 within that stretch, so "b" is 3 here but 4 when the
  // stretch starts at "x" below.
  EXPECT_EQ(LastUsedLine(lines, 5, 5), 3);  // elements 1..5: "a", "", "b", "", ""
  EXPECT_EQ(LastUsedLine(lines, 2, 1), 0);
  EXPECT_EQ(LastUsedLine(lines, 5, 6), 4);
  EXPECT_EQ(LastUsedLine(lines, 5, 2), 0);
  EXPECT_EQ(LastUsedLine(lines, 0, 1), 1);
}

TEST(TextCopyBytes, CopyBytesDirectionMattersWhenRangesOverlap) {
  char forward[] = "abcdef";
  // The target starts one byte after the source, so each copied "a" is the next byte read.
  CopyBytes(forward, forward + 1, 4, 0);  // runs from the first byte: a smear
  EXPECT_STREQ(forward, "aaaaaf");
  char backward[] = "abcdef";
  // With -1 the copy runs from the last byte, so each source byte is read before it is
  // overwritten.
  CopyBytes(backward, backward + 1, 4, -1);
  EXPECT_STREQ(backward, "aabcdf");
  char record[4] = {'w', 'x', 'y', 'z'};
  const std::string image = "1234";
  CopyBytes(image.data(), record, 4, 0);
  EXPECT_EQ(std::string(record, 4), "1234");
  CopyBytes(image.data(), record, 0, 0);
}

}  // namespace
}  // namespace taplog
