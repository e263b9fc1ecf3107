// Statistics: the records of the catalogue counted and their costs added
// up, grouped by category, audience rating or origin, shown as a scrollable
// table with one row per code and a first row, "(?)unknown", for records
// whose code is not a valid one. It reads the catalogue and changes nothing.
//
// The command: a small choice list (" Which Statistic? "), then one walk
// over the current order of the browser in a working window that shows how
// many records it has counted, then the result table (Up and Down scroll,
// Esc closes). A record that cannot be read, or an index that cannot be
// walked to its end, ends the command with "Error Reading DataBase" instead
// of a table of partial totals; a damaged index (an entry naming a record
// the table does not have) ends on the fatal screen, as in the browser.
//
// Counts are 64-bit and costs are added in whole cents as 64-bit integers,
// so no catalogue the engine can hold (2^32 - 1 records of at most
// 9,999,999 each) wraps a count or loses a digit of a total. The count and
// cost columns are 6 and 10 characters wide, and grow when a number needs
// more, keeping one blank before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue_files.h"
#include "catalogue/tape_record.h"
#include "records/code_tables.h"

namespace taplog {

struct ColourTable;
struct Console;

enum class Statistic { Category, Rating, Origin };

// "Category", "Rating" or "Origin".
const char* StatisticName(Statistic statistic);

// Number of valid codes R: 26 for category and origin ("A"-"Z"), 6 for
// rating ("G", "P", "3", "R", "X", "N").
int StatisticSize(Statistic statistic);

// Code number 1..R of the record's CATEGORY, RATE or ORIGIN, 0 for any other
// character (a blank, a small letter, "?"): codes compare exactly.
int CodeNumberOf(Statistic statistic, const TapeRecord& record);

struct StatisticTotals {
  Statistic statistic = Statistic::Category;
  std::vector<uint64_t> counts;  // by code number 0..R
  std::vector<int64_t> cents;    // by code number 0..R
};

StatisticTotals EmptyTotals(Statistic statistic);
// Adds one record: its count and its cost (CostInCents, cost.h: what the
// record form shows) under its code number.
void CountRecord(StatisticTotals& totals, const TapeRecord& record);

// The name of row n (0..R): "(?)unknown" for 0, otherwise the table's
// entry as it stands (category and origin names as configured, padded).
std::string StatisticRowName(Statistic statistic, const CodeTables& codes, int n);

// The result rows 0..R, each a 15-character name (row 0 "(?)unknown", then
// the table's entries, category and origin names as configured), the count
// field and the cost field (blank where the count or the total is 0), and
// the heading of the same width: "Category", "Rating" or "Origin", lines,
// "Count" over the end of the count field, lines, "Cost".
struct ResultTable {
  std::vector<std::string> rows;
  std::string heading;
};
ResultTable BuildResultTable(const StatisticTotals& totals, const CodeTables& codes);

// A count and a cost total as the result rows write them, without the
// blanks that align them: "1,234" and "12,345.50".
std::string CountFigure(uint64_t count);
std::string CostFigure(int64_t cents);

// The scrollable result window for rows of equal width W (at most 55): at
// column 20, rows 1-22 for 20 rows or more, else centred; Up and Down move
// one row, Esc closes, every other key is ignored. The screen under it is
// restored.
void ShowResultTable(Console& con, const std::vector<std::string>& rows,
                     const std::string& heading, const ColourTable& colours);

// The whole command, for the Statistics item of the Dynamics menu: walks
// index `order` (1-3) of the open catalogue. current holds the last record
// read.
void ShowStatistics(Console& con, TableEngine& engine, CatalogueFiles& files, int order,
                    TapeRecord& current, const CodeTables& codes, const ColourTable& colours);

}  // namespace taplog
