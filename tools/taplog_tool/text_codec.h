// Field text between the table's bytes (code page 437) and UTF-8, for the
// files taplog-tool writes and reads.
//
// Bytes 0-127 are ASCII and stand for themselves, control characters
// included, so a line break stored in a field is a line break in the file;
// bytes 128-255 become the code page's letters, signs and line-drawing
// characters. The way back takes every code point the code page holds, the
// IBM PC glyphs of the control bytes and the few look-alikes the console
// accepts too (cp437.h), so whatever the export writes reads back as the
// same bytes.
#pragma once

#include <string>

namespace taplog::tool {

// Appends the UTF-8 text of bytes to out.
void AppendCp437AsUtf8(const std::string& bytes, std::string& out);
std::string Cp437ToUtf8(const std::string& bytes);

// The text as TAPLOG's screen shows it, for listings and messages read on a
// terminal: every byte as its glyph (cp437.h), so a control byte shows as
// the IBM PC glyph and a NUL as a blank, and nothing reaches the terminal as
// a control character.
std::string Cp437ForDisplay(const std::string& bytes);

// The code page 437 bytes of a UTF-8 text, a character the code page lacks
// taken as its plain form as the keyboard takes it (FoldToCp437: ã as a,
// ’ as '). False when the text is not valid UTF-8 or holds a character with
// no such form; error then says which (e.g. "U+20AC \"€\" has no code page
// 437 character").
bool Utf8ToCp437(const std::string& text, std::string& bytes, std::string& error);

}  // namespace taplog::tool
