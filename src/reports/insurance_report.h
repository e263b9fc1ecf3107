// The insurance report: what the collection is worth, as an 80-column report
// of numbered pages in tape-number order, one line per recording (tape,
// title, year, category, cost as the record form shows it: CostInCents of
// cost.h), at most 50 recordings a page. Each page ends
// with its total (recordings and cost); the last one also with the total of
// the collection (recordings, tapes, cost), or with a note that the report
// stopped early and the totals cover only what is printed. Pages end with a
// form feed; every line ends with CR LF and is at most 77 characters long.
// An empty collection gives one page with totals of 0.
#pragma once

#include <cstdint>
#include <string>

#include "config/configuration.h"
#include "records/code_tables.h"
#include "reports/printout.h"

namespace taplog {

constexpr int kInsuranceRowsPerPage = 50;

// The PrinterCodes, then the pages; items of one record each, in tape order.
Printout InsurancePrintout(const Settings& settings, const CodeTables& codes);

}  // namespace taplog
