// The code page 437 glyphs against the recorded glyph table
// (tests/fixtures/terminal/cp437.tsv: byte, code point, UTF-8 bytes, glyph,
// glibc's width, Unicode name), one line per character code.
#include "console/cp437.h"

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

}  // namespace
}  // namespace taplog
