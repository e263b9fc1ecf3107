#include "console/base/cp437.h"

#include <array>
#include <unordered_map>

namespace taplog {
namespace {

// Code 0 is a blank; 1-31 and 127 are the IBM PC glyphs; 128-255 follow the
// usual code page 437 mapping.
constexpr char32_t kToUnicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 0x38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 0x48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 0x58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 0x68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 0x78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

const std::array<std::string, 256>& GlyphTable() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> glyphs;
    for (int code = 0; code < 256; ++code) AppendUtf8(glyphs[code], kToUnicode[code]);
    return glyphs;
  }();
  return table;
}

const std::unordered_map<char32_t, int>& ReverseTable() {
  static const std::unordered_map<char32_t, int> table = [] {
    std::unordered_map<char32_t, int> reverse;
    // From the top down, so that U+0020 ends on 32 rather than on 0.
    for (int code = 255; code >= 1; --code) reverse[kToUnicode[code]] = code;
    reverse[0x03B2] = 0xE1;  // Greek small beta, for sharp s
    reverse[0x03BC] = 0xE6;  // Greek small mu, for the micro sign
    reverse[0x00F8] = 0xED;  // o with stroke, for phi
    reverse[0x2205] = 0xED;  // empty set, for phi
    return reverse;
  }();
  return table;
}

// The plain forms of FoldToCp437, one character code per code point of a
// block ('_': none, or code page 437 has the character itself). Built from
// the Unicode decompositions (the base letter, or the base with the first
// accents where code page 437 has that letter: ǖ is ü) and, for letters
// with no decomposition (a stroke, a hook, a bar), the letter named.
// U+00A0 to U+024F: Latin-1 Supplement, Latin Extended-A and -B.
constexpr char kLatin[] =
    "______|_________"  // 00A0
    "___3'____1______"  // 00B0
    "AAAA____E_EEIIII"  // 00C0
    "D_OOOO_xOUUU_Y__"  // 00D0
    "___a____________"  // 00E0
    "d____o_______y__"  // 00F0
    "AaAaAaCcCcCcCcDd"  // 0100
    "DdEeEeEeEeEeGgGg"  // 0110
    "GgGgHhHhIiIiIiIi"  // 0120
    "Ii__JjKk_LlLlLlL"  // 0130
    "lLlNnNnNn___OoOo"  // 0140
    "Oo__RrRrRrSsSsSs"  // 0150
    "SsTtTtTtUuUuUuUu"  // 0160
    "UuUuWwYyYZzZzZzs"  // 0170
    "bBBb___Cc_DDd___"  // 0180
    "_F_G___IKkl__NnO"  // 0190
    "Oo__Pp_____tTtTU"  // 01A0
    "u_VYyZz_________"  // 01B0
    "_____________AaI"  // 01C0
    "iOoUu\x9A\x81\x9A\x81\x9A\x81\x9A\x81_\x8E\x84"  // 01D0
    "Aa\x92\x91GgGgKkOoOo__"  // 01E0
    "j___Gg__Nn\x8F\x86\x92\x91O\xED"  // 01F0
    "AaAaEeEeIiIiOoOo"  // 0200
    "RrRrUuUuSsTt__Hh"  // 0210
    "Nd__ZzAaEe\x99\x94OoOo"  // 0220
    "OoYylntj__ACcLTs"  // 0230
    "z__BU_EeJjQqRrYy"  // 0240
    ;
// U+1E00 to U+1EFF: Latin Extended Additional.
constexpr char kLatinAdditional[] =
    "AaBbBbBb\x80\x87" "DdDdDd"  // 1E00
    "DdDdEeEeEeEeEeFf"  // 1E10
    "GgHhHhHhHhHhIiI\x8B"  // 1E20
    "KkKkKkLlLlLlLlMm"  // 1E30
    "MmMmNnNnNnNnOoOo"  // 1E40
    "OoOoPpPpRrRrRrRr"  // 1E50
    "SsSsSsSsSsTtTtTt"  // 1E60
    "TtUuUuUuUuUuVvVv"  // 1E70
    "WwWwWwWwWwXxXxYy"  // 1E80
    "ZzZzZzhtwyas__\xE1_"  // 1E90
    "AaAaA\x83" "A\x83" "A\x83" "A\x83" "AaAa"  // 1EA0
    "AaAaAaAaEeEeEeE\x88"  // 1EB0
    "E\x88" "E\x88" "E\x88" "EeIiIiOoOo"  // 1EC0
    "O\x93O\x93O\x93O\x93OoOoOoOo"  // 1ED0
    "OoOoUuUuUuUuUuUu"  // 1EE0
    "UuYyYyYyYy____Yy"  // 1EF0
    ;

constexpr char32_t kLatinFirst = 0xA0, kLatinAdditionalFirst = 0x1E00;

// Single signs and runs of them with one plain form each.
struct PlainRun {
  char32_t first, last;
  char plain;
};
constexpr PlainRun kPlainRuns[] = {
    {0x02B9, 0x02B9, '\''}, {0x02BA, 0x02BA, '"'},  {0x02BC, 0x02BC, '\''},  // modifier primes
    {0x02C6, 0x02C6, '^'},  {0x02C8, 0x02C8, '\''}, {0x02CB, 0x02CB, '`'},
    {0x02DC, 0x02DC, '~'},
    {0x2000, 0x200A, ' '},  {0x202F, 0x202F, ' '},  {0x205F, 0x205F, ' '},   // spaces
    {0x3000, 0x3000, ' '},
    {0x2010, 0x2015, '-'},  {0x2043, 0x2043, '-'},  {0x2212, 0x2212, '-'},   // dashes, minus
    {0x2017, 0x2017, '_'},
    {0x2018, 0x201B, '\''}, {0x2032, 0x2032, '\''}, {0x2035, 0x2035, '`'},  // quotes, primes
    {0x201C, 0x201F, '"'},  {0x2033, 0x2033, '"'},
    {0x2024, 0x2024, '.'},  {0x2039, 0x2039, '<'},  {0x203A, 0x203A, '>'},
    {0x2044, 0x2044, '/'},  {0x2215, 0x2215, '/'},  {0x2216, 0x2216, '\\'},
    {0x2217, 0x2217, '*'},  {0x2223, 0x2223, '|'},  {0x223C, 0x223C, '~'},
};

// Full-width forms of the ASCII characters ! to ~.
constexpr char32_t kFullWidthFirst = 0xFF01, kFullWidthLast = 0xFF5E, kFullWidthOffset = 0xFEE0;

// The table entry for a code point inside a block, or -1.
int BlockEntry(const char* block, size_t size, char32_t first, char32_t codePoint) {
  if (codePoint < first || codePoint - first >= size) return -1;
  const auto code = static_cast<unsigned char>(block[codePoint - first]);
  return code == '_' ? -1 : code;
}

int PlainForm(char32_t cp) {
  if (int code = BlockEntry(kLatin, sizeof kLatin - 1, kLatinFirst, cp); code >= 0) return code;
  if (int code = BlockEntry(kLatinAdditional, sizeof kLatinAdditional - 1, kLatinAdditionalFirst,
                            cp);
      code >= 0) {
    return code;
  }
  if (cp >= kFullWidthFirst && cp <= kFullWidthLast) return static_cast<int>(cp - kFullWidthOffset);
  for (const PlainRun& run : kPlainRuns) {
    if (cp >= run.first && cp <= run.last) return static_cast<unsigned char>(run.plain);
  }
  return -1;
}

}  // namespace

char32_t Cp437ToUnicode(unsigned char code) { return kToUnicode[code]; }

const std::string& Cp437Glyph(unsigned char code) { return GlyphTable()[code]; }

int UnicodeToCp437(char32_t codePoint) {
  if (codePoint >= 32 && codePoint <= 126) return static_cast<int>(codePoint);
  auto found = ReverseTable().find(codePoint);
  return found == ReverseTable().end() ? -1 : found->second;
}

int FoldToCp437(char32_t codePoint) {
  const int code = UnicodeToCp437(codePoint);
  return code >= 0 ? code : PlainForm(codePoint);
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace taplog
