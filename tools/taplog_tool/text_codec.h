// Field text between the table's bytes (code page 437) and UTF-8, for the
// files taplog-tool writes and reads and the listings it prints.
//
// On the way out every byte is written as TAPLOG's screen shows it
// (cp437.h): 32-126 as themselves, 128-255 as the code page's letters, signs
// and line-drawing characters, the control bytes 1-31 and 127 (which only
// another program can have stored) as their IBM PC glyphs and a NUL as a
// blank, so nothing written is a control character.
//
// The way back takes every code point the code page holds and the few
// look-alikes the console accepts too, but never gives a control byte: a
// control character (U+0000-U+001F, U+007F) is refused, and so is a glyph
// that stands for a control byte (☺ ♪ ← ⌂ ...), as the record form takes no
// such byte either. So whatever the export writes of a field without control
// bytes reads back as the same bytes.
#pragma once

#include <string>

namespace taplog::tool {

// Appends the UTF-8 text of bytes to out.
void AppendCp437AsUtf8(const std::string& bytes, std::string& out);
std::string Cp437ToUtf8(const std::string& bytes);

// The code page 437 bytes of a UTF-8 text, a character the code page lacks
// taken as its plain form as the keyboard takes it (FoldToCp437: ã as a,
// ’ as '). False when the text is not valid UTF-8, holds a character with no
// such form, or would give a control byte; error then says which (e.g.
// "U+20AC \"€\" has no code page 437 character").
bool Utf8ToCp437(const std::string& text, std::string& bytes, std::string& error);

// Text read from a file as a message shows it, so that nothing of the file
// acts on the terminal: a control character as its glyph, a C1 control
// character as its number ("U+009B"), a byte that is no part of UTF-8 as
// its value ("0x9B"); everything else as it is.
std::string ShownText(const std::string& utf8);

}  // namespace taplog::tool
