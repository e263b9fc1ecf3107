/*
 * Converts text between code page 437 bytes and UTF-8, and rewrites file text for messages. Going
 * out, each byte is mapped on its own, with no failure to report. Coming back, the text is decoded
 * one sequence at a time and each code point folded to one byte; control bytes are looked for only
 * in the finished result, so a decoding or folding fault is reported ahead of them. ShownText uses
 * the same decoder but carries on past bad bytes instead of stopping.
 */
#include "text_codec.h"

#include <cstdio>

#include "console/base/cp437.h"

namespace taplog::tool {
namespace {

// Decodes the UTF-8 sequence at text[at]; gives its length, 0 when it is
// not a well-formed sequence (overlong forms and surrogates included).
size_t DecodeUtf8(const std::string& text, size_t at, char32_t& codePoint) {
  // Reads without a bounds check, so at must lie inside text; the bytes after the lead are read
  // only once the length has been checked.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  char32_t lowest = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    length = 2, codePoint = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // For the bytes E2 82 AC codePoint starts as 2; the loop below makes it 0x82, then 0x20AC.
    length = 3, codePoint = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, lowest = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below lowest, and F4 90 80
  // 80 to 0x110000.
  if (codePoint < lowest || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

// "U+20AC \"€\""; a C1 control character is named by its number alone, as
// some terminals act on it.
std::string CodePointName(char32_t codePoint, const std::string& utf8) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
  if (codePoint >= 0x80 && codePoint <= 0x9F) return name;
  return std::string(name) + " \"" + utf8 + "\"";
}

bool IsControlByte(unsigned char code) { return code < 0x20 || code == 0x7F; }

// The format must take exactly one unsigned value; a result longer than 15 characters is cut off.
std::string ByteName(const char* format, unsigned code) {
  char name[16];
  std::snprintf(name, sizeof name, format, code);
  return name;
}

// "U+0009 (tab) is a control character; no field holds one".
std::string ControlCharacterFault(unsigned char code) {
  const char* what = code == 0 ? " (NUL)"
                     : code == '\t' ? " (tab)"
                     : code == '\n' || code == '\r' ? " (line break)"
                     : code == 0x1B ? " (escape)"
                     : "";
  return ByteName("U+%04X", code) + what + " is a control character; no field holds one";
}

// The first control byte of bytes, converted from text, as a fault: a
// control character of the text itself, or a glyph that stands for one.
bool RefuseControlBytes(const std::string& text, const std::string& bytes, std::string& error) {
  // The text goes first: a tab in it is also byte 0x09 in bytes, and the second loop would report
  // it as a glyph the user never typed.
  for (char ch : text)
    if (IsControlByte(static_cast<unsigned char>(ch))) {
      error = ControlCharacterFault(static_cast<unsigned char>(ch));
      return false;
    }
  for (char ch : bytes) {
    const auto code = static_cast<unsigned char>(ch);
    if (!IsControlByte(code)) continue;
    error = CodePointName(Cp437ToUnicode(code), Cp437Glyph(code)) + " stands for the control byte " +
            ByteName("0x%02X", code) + " in code page 437; no field holds one";
    return false;
  }
  return true;
}

}  // namespace

void AppendCp437AsUtf8(const std::string& bytes, std::string& out) {
  for (char ch : bytes) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 0x20 && code < 0x7F) {
      out += ch;
    } else {
      out += Cp437Glyph(code);
    }
  }
}

std::string Cp437ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendCp437AsUtf8(bytes, out);
  return out;
}

// After a failure bytes may hold part of the text, so callers must go by the result.
bool Utf8ToCp437(const std::string& text, std::string& bytes, std::string& error) {
  error.clear();
  size_t at = 0;
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  bytes.assign(text, 0, at);  // ASCII stands for itself
  while (at < text.size()) {
    char32_t codePoint = 0;
    const size_t length = DecodeUtf8(text, at, codePoint);
    if (length == 0) {
      error = "not valid UTF-8 text";
      return false;
    }
    const int code = codePoint < 128 ? static_cast<int>(codePoint) : FoldToCp437(codePoint);
    if (code < 0) {
      error = CodePointName(codePoint, text.substr(at, length)) +
              " has no code page 437 character";
      return false;
    }
    bytes += static_cast<char>(code);
    at += length;
  }
  // This has to wait for the converted bytes, as a glyph such as ♪ shows itself to be a control
  // byte only after folding.
  return RefuseControlBytes(text, bytes, error);
}

std::string ShownText(const std::string& utf8) {
  std::string shown;
  for (size_t at = 0; at < utf8.size();) {
    char32_t codePoint = 0;
    const size_t length = DecodeUtf8(utf8, at, codePoint);
    const unsigned char byte = static_cast<unsigned char>(utf8[at]);
    if (length == 0) {
      shown += ByteName("0x%02X", byte);
      // Moving on by one byte lets decoding resume at the next good sequence: 9B 41 comes out as
      // "0x9BA".
      ++at;
      continue;
    }
    // Only a one-byte sequence can begin with a control byte, so testing the lead byte is enough.
    if (IsControlByte(byte))
      AppendCp437AsUtf8(utf8.substr(at, 1), shown);
    else if (codePoint >= 0x80 && codePoint <= 0x9F)
      shown += CodePointName(codePoint, "");
    else
      shown.append(utf8, at, length);
    at += length;
  }
  return shown;
}

}  // namespace taplog::tool
