/*
 * Escapes text for the places of a page it is written to, and recodes hex digests as base64. The
 * two Append functions add to the end of a caller's string, so a page can be built in one buffer.
 * Bytes outside the escaped set pass through unchanged, which keeps UTF-8 sequences whole.
 */
#include "html_text.h"

#include "json_io.h"

namespace taplog::tool {

// Looks at each input character once and never at its own output, so the ampersand of a new
// reference is not escaped again. Text that is already escaped would be: "&lt;" becomes
// "&amp;lt;".
void AppendHtmlText(const std::string& text, std::string& out) {
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch; break;
    }
  }
}

std::string HtmlText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlText(text, out);
  return out;
}

void AppendScriptJsonString(const std::string& text, std::string& out) {
  std::string json;
  AppendJsonString(text, json);
  // <, > and & stand only inside strings in JSON, and never inside one of
  // its escapes, so each can be replaced by its \u form wherever it stands.
  for (size_t at = 0; at < json.size(); ++at) {
    const char ch = json[at];
    if (ch == '<') {
      out += "\\u003c";
    } else if (ch == '>') {
      out += "\\u003e";
    } else if (ch == '&') {
      out += "\\u0026";
    } else if (ch == '\xE2' && at + 2 < json.size() && json[at + 1] == '\x80' &&
               (json[at + 2] == '\xA8' || json[at + 2] == '\xA9')) {
      // The three bytes E2 80 A8 or E2 80 A9 are the UTF-8 form of U+2028 or U+2029. One escape
      // replaces all three, so the index skips the other two.
      out += json[at + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      at += 2;
    } else {
      out += ch;
    }
  }
}

namespace {

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::string Base64OfHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return "";
  std::string bytes;
  // Two digits make a byte: "e3" is 14 * 16 + 3 = 227. One bad digit empties the whole result.
  for (size_t at = 0; at < hex.size(); at += 2) {
    const int high = HexDigit(hex[at]), low = HexDigit(hex[at + 1]);
    if (high < 0 || low < 0) return "";
    bytes += static_cast<char>(high * 16 + low);
  }
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    const size_t left = bytes.size() - at;
    const auto byte = [&](size_t i) {
      return i < left ? static_cast<unsigned>(static_cast<unsigned char>(bytes[at + i])) : 0u;
    };
    // Three bytes form 24 bits, read out as four 6-bit digits: e3 b0 c4 splits into 56, 59, 3, 4
    // and gives "47DE". Bytes past the end count as zero, and '=' marks the places they would
    // fill, so a lone ff gives "/w==".
    const unsigned group = byte(0) << 16 | byte(1) << 8 | byte(2);
    out += kDigits[group >> 18 & 63];
    out += kDigits[group >> 12 & 63];
    out += left > 1 ? kDigits[group >> 6 & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

}  // namespace taplog::tool
