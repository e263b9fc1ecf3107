// Code page 437: the glyph of every character code 0-255 for display, and
// the way back from typed or imported Unicode text to a code.
//
// The display table holds no control characters: 0 shows as a blank and
// 1-31 and 127 as the IBM PC glyphs (1 is U+263A, 24 U+2191), so whatever a
// cell holds, its glyph is printable text.
#pragma once

#include <string>

namespace taplog {

// The Unicode code point shown for a character code (0-255).
char32_t Cp437ToUnicode(unsigned char code);

// The glyph of a character code, UTF-8 encoded (1 to 3 bytes).
const std::string& Cp437Glyph(unsigned char code);

// The character code whose glyph is the code point, or -1 when code page 437
// has none. Code points 32-126 give themselves; a few look-alikes are taken
// too (Greek small beta for 225, micro sign for 230, o with stroke and the
// empty set for 237).
int UnicodeToCp437(char32_t codePoint);

// The character code that stands for a code point in a catalogue field: its
// own code where code page 437 has it (UnicodeToCp437), else its plain form
// where the code page has that: the base letter of a letter with an accent,
// a stroke or a hook (ã -> a, ő -> o, č -> c, Ł -> L, Ø -> O, ǖ -> ü), the
// ASCII form of a typographic quote, dash or space (’ -> ', – -> -) and of a
// full-width character. -1 where there is none (€, œ, þ, …, a combining
// accent). A built-in table covers Latin-1 Supplement, Latin Extended-A, -B
// and Additional, General Punctuation and a few other signs. The keyboard
// and taplog-tool's import both read text this way.
int FoldToCp437(char32_t codePoint);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace taplog
