// The code page 437 glyphs against the recorded glyph table
// (tests/fixtures/terminal/cp437.tsv: byte, code point, UTF-8 bytes, glyph,
// glibc's width, Unicode name), one line per character code.
#include "console/base/cp437.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/outside_files.h"

namespace taplog {
namespace {

std::string Hex(const std::string& bytes) {
  std::ostringstream out;
  out << std::hex;
  for (unsigned char c : bytes) out << (c < 16 ? "0" : "") << int(c);
  return out.str();
}

TEST(Cp437, EveryCodeShowsTheGlyphOfTheRecordedTable) {
  std::ifstream file(testing::FixturePath("terminal/cp437.tsv"));
  ASSERT_TRUE(file) << "cp437.tsv not found";
  int codes = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string byte, codePoint, utf8, glyph, width;
    std::getline(fields, byte, '\t');
    std::getline(fields, codePoint, '\t');
    std::getline(fields, utf8, '\t');
    std::getline(fields, glyph, '\t');
    std::getline(fields, width, '\t');
    const auto code = static_cast<unsigned char>(std::stoi(byte, nullptr, 16));
    SCOPED_TRACE(line);
    EXPECT_EQ(code, codes) << "the table runs in code order";
    EXPECT_EQ(uint32_t(Cp437ToUnicode(code)), std::stoul(codePoint.substr(2), nullptr, 16));
    EXPECT_EQ(Hex(Cp437Glyph(code)), utf8);
    EXPECT_EQ(Cp437Glyph(code), glyph);
    EXPECT_EQ(width, "1") << "every glyph takes one cell";
    // Typed back, a glyph gives its code (code 0 shows as the blank, 32).
    if (code != 0) {
      EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(code)), code);
    }
    ++codes;
  }
  EXPECT_EQ(codes, 256);
}

// A character the code page lacks is taken as its plain form.
TEST(Cp437, FoldTakesAMissingLetterAsItsBaseLetterAndTypographicSignsAsPlainOnes) {
  struct Case {
    char32_t codePoint;
    int code;
  } cases[] = {
      {U'\u00E3', 'a'},  {U'\u0151', 'o'},  {U'\u010D', 'c'},  {U'\u0141', 'L'},  // ã ő č Ł
      {U'\u00D8', 'O'},  {U'\u00C3', 'A'},  {U'\u00D5', 'O'},  {U'\u0111', 'd'},  // Ø Ã Õ đ
      {U'\u015F', 's'},  {U'\u021B', 't'},  {U'\u0131', 'i'},  {U'\u0142', 'l'},  // ş ț ı ł
      {U'\u01D6', 0x81}, {U'\u01DE', 0x8E}, {U'\u01FB', 0x86}, {U'\u1EA5', 0x83},  // ǖ Ǟ ǻ ấ
      {U'\u1EC7', 'e'},  {U'\u1EF3', 'y'},  {U'\u00DD', 'Y'},  {U'\u00D7', 'x'},  // ệ ỳ Ý ×
      {U'\u2019', '\''}, {U'\u2018', '\''}, {U'\u201C', '"'},  {U'\u201E', '"'},  // ’ ‘ “ „
      {U'\u2013', '-'},  {U'\u2014', '-'},  {U'\u2212', '-'},  {U'\u2009', ' '},  // – — − thin space
      {U'\uFF21', 'A'},  {U'\uFF01', '!'},                                          // full width
      {U'\u00E9', 0x82}, {U'\u00F1', 0xA4}, {U'a', 'a'},                           // é ñ: its own
      {U'\u263A', 1},                                  // ☺: the glyph of code 1, as it stands
      {U'\u20AC', -1}, {U'\u0153', -1}, {U'\u00FE', -1}, {U'\u2026', -1},        // € œ þ …
      {U'\u0301', -1}, {U'\u65E5', -1}, {U'\u0085', -1}, {U'\u00A9', -1},        // ́ 日 C1 ©
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldToCp437(c.codePoint), c.code) << "U+" << std::hex << uint32_t(c.codePoint);
  }
}

// Over the blocks the table covers: a code point the code page has keeps its
// code, the plain form of any other is a printable character, and the two
// cases of a letter fold to the same letter, so folding and then making
// capitals gives what making capitals first and then folding gives.
TEST(Cp437, FoldGivesPrintableCodesAndAgreesForBothCasesOfALetter) {
  for (char32_t cp = 0xA0; cp < 0x2070; ++cp) {
    if (cp == 0x250) cp = 0x1E00;
    if (cp == 0x1F00) cp = 0x2000;
    SCOPED_TRACE("U+" + std::to_string(uint32_t(cp)));
    const int direct = UnicodeToCp437(cp), folded = FoldToCp437(cp);
    if (direct >= 0) {
      EXPECT_EQ(folded, direct);
      continue;
    }
    if (folded < 0) continue;
    EXPECT_TRUE((folded >= 32 && folded < 127) || folded >= 128) << folded;
  }
  auto capital = [](int code) { return code >= 'a' && code <= 'z' ? code - 32 : code; };
  auto checkPair = [&](char32_t upper, char32_t lower) {
    const int u = FoldToCp437(upper), l = FoldToCp437(lower);
    if (u < 0 || l < 0 || l >= 128) return;  // a small letter the code page has (ǖ -> ü) stays small
    EXPECT_EQ(u, capital(l)) << "U+" << std::hex << uint32_t(upper) << " and U+" << uint32_t(lower);
  };
  for (char32_t cp = 0xC0; cp <= 0xDE; ++cp) checkPair(cp, cp + 0x20);
  // Latin Extended-A: capital and small side by side, the pairs shifted by
  // one after ĸ and ŉ (which have no capital) and after Ÿ (whose small is ÿ).
  for (char32_t cp = 0x100; cp < 0x178; cp += 2) {
    if (cp == 0x138 || cp == 0x149) ++cp;
    checkPair(cp, cp + 1);
  }
  checkPair(0x178, 0xFF);
  for (char32_t cp = 0x179; cp < 0x17F; cp += 2) checkPair(cp, cp + 1);
  for (char32_t cp = 0x1E00; cp < 0x1E96; cp += 2) checkPair(cp, cp + 1);
  for (char32_t cp = 0x1EA0; cp < 0x1F00; cp += 2) checkPair(cp, cp + 1);
}

}  // namespace
}  // namespace taplog
