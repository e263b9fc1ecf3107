// Text made safe for the places of a web page that hold catalogue values:
// element content and attribute values, and strings of the JSON data block
// a page's script reads. Nothing a value holds can end its place early or
// become markup or script there.
#pragma once

#include <string>

namespace taplog::tool {

// Appends text with &, <, >, " and ' written as character references, for
// element content and quoted attribute values alike.
void AppendHtmlText(const std::string& text, std::string& out);
std::string HtmlText(const std::string& text);

// Appends text as a JSON string for a <script type="application/json">
// block: JSON's own escapes, and besides them <, > and & as \u003c, \u003e
// and \u0026 (so neither "</script" nor "<!--" can appear in the block) and
// U+2028 and U+2029 as \u2028 and \u2029.
void AppendScriptJsonString(const std::string& text, std::string& out);

// The base64 form of the bytes a hex text stands for ("e3b0..." -> "47DE...").
// "" when hex is not an even number of hex digits.
std::string Base64OfHex(const std::string& hex);

}  // namespace taplog::tool
