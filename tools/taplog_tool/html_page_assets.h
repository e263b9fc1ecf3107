// The web page's style sheet and script (html_page.css, html_page.js),
// built into the program, with the SHA-256 digest of each in hex: the
// page's content security policy names them, so only these two run.
#pragma once

namespace taplog::tool {

extern const char* const kPageStyle;
extern const char* const kPageScript;
extern const char* const kPageStyleSha256;
extern const char* const kPageScriptSha256;

}  // namespace taplog::tool
