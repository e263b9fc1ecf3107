// The full catalogue as printed: every record in title order, one block of
// lines per record, on numbered pages of an 80-column printer.
//
// A page starts with five heading lines (page number, "Your Name",
// "Tape Log", the column titles, a rule of 74 "-"). Blocks go on a page
// while their line count does not exceed the lines left (59 on a new page;
// each block uses up its lines plus one), so a record never runs across two
// pages; a page after the first begins with a form feed. The printout ends
// with the rule and a form feed. Every line ends with CR LF and is at most
// 77 characters long.
#pragma once

#include <string>
#include <vector>

#include "config/configuration.h"
#include "records/code_tables.h"
#include "reports/printout.h"

namespace taplog {

constexpr int kCatalogueLinesPerPage = 59;

// The lines of one record's block (2 to 14, without line ends): the title
// line, the origin and storage lines when they hold anything, the three
// description lines, the credits and awards that are filled, the rule.
// Control characters in the fields print as blanks.
std::vector<std::string> CatalogueRecordBlock(const TapeRecord& record, const CodeTables& codes);

// The five heading lines of page (from 1).
std::vector<std::string> CataloguePageHeading(int page);

std::string CatalogueRule();  // 74 "-"

// The printout: the PrinterCodes first, then the records (items of one
// record each), then the rule and a form feed.
Printout CataloguePrintout(const Settings& settings, const CodeTables& codes);

}  // namespace taplog
