// The catalogue as one web page: the document taplog-tool's
// `export --format html` writes.
//
// The page stands alone: its style sheet and script are inline (a content
// security policy lets only those two run and nothing be fetched), its text
// is UTF-8. It holds
//   - a table of the recordings in title order, one row each: tape number,
//     title, stars, rating, category, time, year, cabinet and shelf, and who
//     has it on loan since when; readable as it stands, without the script;
//   - the statistics of the Statistics screen (recordings and cost per
//     category, rating and origin) as bar charts in inline SVG;
//   - a JSON data block with every value of every record, in the order of
//     the table rows, and the row orders of the sortable columns;
//   - the script: a filter box that looks in every value ("N of M
//     recordings", kept in the address as #q=text), sorting by a click on a
//     column head, and the whole record in a dialog on a click on a row.
// Every catalogue value is written as text (html_text.h): nothing stored in
// a record or a name becomes markup or script.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/tape_record.h"
#include "records/code_tables.h"
#include "reports/statistics.h"

namespace taplog::tool {

class OutputStream;

// The values of a recording the page shows, in the order of the record
// view; kPageLabels names them. A value's place (PagePlace) is its place in
// the page's data block too, where the script finds it.
enum class PageValue {
  TapeNumber, Title, Stars, Category, Rating, Origin, Picture, Cost, Circa, Language, Subtitles,
  Cabinet, Shelf, LoanedTo, LoanDate, Time, Speed, Start, End, Description, Starring, Director,
  Studio, Awards
};
constexpr std::size_t kPageValueCount = 24;
constexpr std::size_t PagePlace(PageValue value) { return static_cast<std::size_t>(value); }
static_assert(PagePlace(PageValue::Awards) + 1 == kPageValueCount, "one label per value");
extern const char* const kPageLabels[kPageValueCount];

// A recording's values as display text in UTF-8: stored bytes with the
// blanks at both ends taken off, every byte shown as its code page 437
// glyph (a control byte as the IBM PC glyph, a NUL as a blank), codes as
// their names (stars "***½", "(C)omedy", "(P)arental Guidance", "Color" or
// "B&W", "Yes" or "No", "EP"); the three description lines and the two
// award lines each joined by line breaks.
struct PageRecord {
  std::array<std::string, kPageValueCount> values;  // in place order
  std::string& operator[](PageValue value) { return values[PagePlace(value)]; }
  const std::string& operator[](PageValue value) const { return values[PagePlace(value)]; }
};
PageRecord PageRecordOf(const TapeRecord& record, const CodeTables& codes);

struct CataloguePage {
  std::string name;                  // the catalogue's base name
  std::vector<PageRecord> records;   // in title order: the rows of the table
  std::vector<uint32_t> tapeOrder;     // rows in tape-number order (index 1)
  std::vector<uint32_t> cabinetOrder;  // rows in cabinet order (index 3)
  std::array<StatisticTotals, 3> statistics{EmptyTotals(Statistic::Category),
                                            EmptyTotals(Statistic::Rating),
                                            EmptyTotals(Statistic::Origin)};
};

// The rows in the order of a column without an index of its own, ties in
// title order: category by name, time by minutes ("1:30", "01:30", "90"),
// year by the year the text names ("1984", "Jun86" and "'86" all 1986);
// rows without a value come last.
std::vector<uint32_t> CategoryOrder(const std::vector<PageRecord>& records);
std::vector<uint32_t> TimeOrder(const std::vector<PageRecord>& records);
std::vector<uint32_t> YearOrder(const std::vector<PageRecord>& records);

// Writes the whole page to out (flushed as it grows).
void WriteCataloguePage(const CataloguePage& catalogue, const CodeTables& codes,
                        OutputStream& out);

}  // namespace taplog::tool
