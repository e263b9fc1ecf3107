// Sheets of printed lines drawn as the pages of a PDF, through cairo's PDF
// surface. The font is DejaVu Sans Mono, found through fontconfig and
// refused when fontconfig gives another family or one without a glyph for
// every character of code page 437 (32-126, 128-255); cairo embeds the
// part of it the pages use. Characters are real text (selectable and
// searchable) placed on the printer's grid: NORMAL 10 characters an inch,
// COMPRESSED 120/7 an inch as narrower glyphs of the same height, 6 lines
// an inch, where print_sheets.h puts the page on the sheet.
#pragma once

#include <string>
#include <vector>

#include "print_sheets.h"

namespace taplog::tool {

constexpr const char* kPrinterFontFamily = "DejaVu Sans Mono";

// The PDF's bytes in pdf, titled title. False with error (one line) when
// the font is missing or cairo fails.
bool DrawSheetsAsPdf(const std::vector<Sheet>& sheets, const Paper& paper, const std::string& title,
                     std::string& pdf, std::string& error);

}  // namespace taplog::tool
