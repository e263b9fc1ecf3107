/*
 * Turns catalogue records into one self-contained HTML page. PageRecordOf makes the display text
 * of a record; WriteCataloguePage then appends head, table, charts, dialog and JSON data block, in
 * document order, to the text buffer of an OutputStream that is flushed on the way. A row is known
 * only by its position in CataloguePage::records: the table, the data block and the sort orders
 * all count in that one sequence, so none of them may be reordered alone.
 */
#include "html_page.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "console/base/text.h"
#include "html_charts.h"
#include "html_page_assets.h"
#include "html_text.h"
#include "output_stream.h"
#include "records/code_display.h"
#include "text_codec.h"

namespace taplog::tool {

// Position is the only link to PageValue: entry 8, "Circa", labels the value whose place is 8. The
// compiler does not notice labels in the wrong order, and a list that is too short leaves null
// pointers at its end, so change this together with the enum.
const char* const kPageLabels[kPageValueCount] = {
    "Tape#",   "Title",    "Stars",    "Category",  "Rating",      "Origin",   "Picture",
    "Cost",    "Circa",    "Language", "Subtitles", "Cabinet",     "Shelf",    "Loaned To",
    "Date",    "Time",     "Speed",    "Start",     "End",         "Description",
    "Starring", "Director", "Studio",  "Awards"};

namespace {

// Stored bytes as the page shows them.
std::string Shown(const std::string& bytes) { return Cp437ToUtf8(Trim(bytes)); }

// Lines joined by line breaks, the blank ones at the end left out.
std::string Lines(const TapeRecord& record, std::initializer_list<FieldId> fields) {
  std::string text;
  size_t kept = 0;  // the length up to the end of the last line that is not blank
  bool first = true;
  for (FieldId field : fields) {
    if (!first) text += '\n';
    first = false;
    const std::string bytes = record.Get(field);
    text += Cp437ToUtf8(TrimRight(bytes));
    // A blank line is appended too, but only a line with content moves the cut. So "A", blank, "B"
    // keeps its empty middle line, "A", blank, blank is cut back to "A", and blank lines alone
    // give an empty text.
    if (IsBlank(bytes) == 0) kept = text.size();
  }
  text.resize(kept);
  return text;
}

// ------------------------------------------------------------ sort orders

constexpr long kNoValue = -1;

// Sorts row numbers, not records: the result lists, first to last, which row of records belongs at
// each place. The sort is stable, so rows that compare equal stay in their incoming title order.
std::vector<uint32_t> OrderBy(const std::vector<PageRecord>& records,
                              const std::function<bool(uint32_t, uint32_t)>& before) {
  std::vector<uint32_t> rows(records.size());
  for (uint32_t i = 0; i < rows.size(); ++i) rows[i] = i;
  std::stable_sort(rows.begin(), rows.end(), before);
  return rows;
}

std::vector<uint32_t> OrderByNumber(const std::vector<PageRecord>& records,
                                    const std::function<long(const std::string&)>& number,
                                    PageValue value) {
  // Each text is parsed once up front, not at every comparison of the sort.
  std::vector<long> numbers(records.size());
  for (size_t i = 0; i < records.size(); ++i) numbers[i] = number(records[i][value]);
  return OrderBy(records, [&](uint32_t a, uint32_t b) {
    // When just one of the two has no value, the other goes first. Without this test kNoValue,
    // being -1, would sort ahead of every real number.
    if ((numbers[a] == kNoValue) != (numbers[b] == kNoValue)) return numbers[b] == kNoValue;
    return numbers[a] < numbers[b];
  });
}

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
    return std::isdigit(static_cast<unsigned char>(ch)) != 0;
  });
}

// Minutes in "H:MM" or in a plain count: "1:30", "01:30" and "90" all give 90. Empty text, other
// characters or a second colon give kNoValue. The length limits are checked before std::stol runs,
// so it cannot throw for a number out of range.
long Minutes(const std::string& time) {
  const size_t colon = time.find(':');
  if (colon == std::string::npos) return AllDigits(time) && time.size() <= 6 ? std::stol(time) : kNoValue;
  const std::string hours = time.substr(0, colon), minutes = time.substr(colon + 1);
  if (!AllDigits(hours) || !AllDigits(minutes) || hours.size() > 4 || minutes.size() > 2)
    return kNoValue;
  return std::stol(hours) * 60 + std::stol(minutes);
}

// The year a CIRCA text names: its first run of four digits, or else a run
// of two digits standing for a year of the 1900s ("Jun86", "'86").
long Year(const std::string& circa) {
  long twoDigits = kNoValue;
  for (size_t at = 0; at < circa.size();) {
    if (!std::isdigit(static_cast<unsigned char>(circa[at]))) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < circa.size() && std::isdigit(static_cast<unsigned char>(circa[end]))) ++end;
    if (end - at == 4) return std::stol(circa.substr(at, 4));
    // Only the first two-digit run is remembered, and a later run of four still wins: "12/25/1984"
    // notes 1912, passes over 25 and returns 1984. Runs of any other length count for nothing.
    if (end - at == 2 && twoDigits == kNoValue) twoDigits = 1900 + std::stol(circa.substr(at, 2));
    // Jumps past the whole run, so that the tail of a longer number is never read as a year of its
    // own.
    at = end;
  }
  return twoDigits;
}

// ------------------------------------------------------------ the page

void AppendCell(const std::string& text, std::string& out) {
  out += "<td>";
  AppendHtmlText(text, out);
  out += "</td>";
}

std::string PlaceText(const PageRecord& r) {
  if (r[PageValue::Shelf].empty()) return r[PageValue::Cabinet];
  if (r[PageValue::Cabinet].empty()) return r[PageValue::Shelf];
  return r[PageValue::Cabinet] + " / " + r[PageValue::Shelf];
}

// The date is shown only beside a borrower; a loan date on its own gives an empty cell.
std::string LoanText(const PageRecord& r) {
  if (r[PageValue::LoanedTo].empty() || r[PageValue::LoanDate].empty())
    return r[PageValue::LoanedTo];
  return r[PageValue::LoanedTo] + " since " + r[PageValue::LoanDate];
}

// The cells must follow the order of kColumnHeads, since nothing but position ties a cell to its
// head.
void AppendTableRow(const PageRecord& r, std::string& out) {
  out += "<tr>";
  AppendCell(r[PageValue::TapeNumber], out);
  AppendCell(r[PageValue::Title], out);
  AppendCell(r[PageValue::Stars], out);
  AppendCell(r[PageValue::Rating], out);
  AppendCell(r[PageValue::Category], out);
  AppendCell(r[PageValue::Time], out);
  AppendCell(r[PageValue::Circa], out);
  AppendCell(PlaceText(r), out);
  AppendCell(LoanText(r), out);
  out += "</tr>\n";
}

// The column heads; those with a sort key sort on a click.
struct ColumnHead {
  const char* text;
  const char* sortKey;  // nullptr: not sortable
};
// Each sort key here is also the name of an entry in the "orders" object that AppendData writes; a
// new sortable column needs both. Columns without a key have no order there.
constexpr ColumnHead kColumnHeads[] = {
    {"Tape#", "tape"}, {"Title", "title"},       {"Stars", nullptr},  {"Rating", nullptr},
    {"Category", "category"}, {"Time", "time"}, {"Year", "year"},     {"Cabinet / Shelf", "cabinet"},
    {"On loan", nullptr}};

void AppendHead(const std::string& name, size_t count, std::string& out) {
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // The policy names the style sheet and the script by digest. Browsers expect that digest in
  // base64, while the assets carry it in hex, hence Base64OfHex.
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'sha256-";
  out += Base64OfHex(kPageStyleSha256);
  out += "'; script-src 'sha256-";
  out += Base64OfHex(kPageScriptSha256);
  out += "'; img-src data:\">\n";
  out += "<meta name=\"generator\" content=\"taplog-tool\">\n";
  out += "<title>TAPLOG catalogue ";
  AppendHtmlText(name, out);
  out += "</title>\n<link rel=\"icon\" href=\"data:,\">\n<style>";
  // Written raw and with nothing added between the tags: the browser hashes exactly the bytes
  // found there, so even one extra line break would make the digest differ and the style sheet be
  // refused. The same holds for the script below.
  out += kPageStyle;
  out += "</style>\n<script>";
  out += kPageScript;
  out += "</script>\n</head>\n<body>\n<header>\n<h1>TAPLOG catalogue ";
  AppendHtmlText(name, out);
  out += "</h1>\n<p id=\"total\">" + std::to_string(count) + " recordings</p>\n</header>\n";
}

void AppendTableStart(size_t count, std::string& out) {
  out += "<main>\n<section id=\"list\" aria-label=\"Recordings\">\n";
  // The filter bar starts out hidden because it does nothing without the script.
  out += "<div id=\"filter-bar\" hidden>\n<label for=\"filter\">Filter</label>\n";
  out += "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\" ";
  out += "placeholder=\"Title, name, year, cabinet ...\">\n";
  out += "<output id=\"count\" for=\"filter\" aria-live=\"polite\">" + std::to_string(count) +
         " of " + std::to_string(count) + " recordings</output>\n</div>\n";
  out += "<table id=\"recordings\">\n<thead>\n<tr>";
  for (const ColumnHead& head : kColumnHeads) {
    out += "<th scope=\"col\"";
    if (head.sortKey != nullptr) {
      out += " data-sort=\"";
      out += head.sortKey;
      out += "\"";
      // The rows are written in title order, so this column is marked as the sorted one from the
      // start. Wrapping the key in std::string compares the characters rather than the pointers.
      if (std::string(head.sortKey) == "title") out += " aria-sort=\"ascending\"";
    }
    out += ">";
    out += head.text;
    out += "</th>";
  }
  out += "</tr>\n</thead>\n<tbody>\n";
}

// Starts with a comma, so another member must already stand in the object. The key is written
// unescaped and has to be a plain literal.
void AppendOrder(const char* key, const std::vector<uint32_t>& rows, std::string& out) {
  out += ",\n\"";
  out += key;
  out += "\":[";
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i != 0) out += ',';
    out += std::to_string(rows[i]);
  }
  out += ']';
}

void AppendData(const CataloguePage& catalogue, OutputStream& output) {
  // This reference is used across the flushes below, so it relies on Text() giving the same string
  // for the whole run.
  std::string& out = output.Text();
  out += "<script type=\"application/json\" id=\"catalogue-data\">\n{\"labels\":[";
  for (std::size_t v = 0; v < kPageValueCount; ++v) {
    if (v != 0) out += ',';
    AppendScriptJsonString(kPageLabels[v], out);
  }
  out += "],\n\"records\":[\n";
  // Record i here describes table row i, and the numbers in the orders below refer to the same i.
  // Within a record the values stand in PageValue order, without names, matching the labels above.
  for (size_t i = 0; i < catalogue.records.size(); ++i) {
    out += i == 0 ? "[" : ",\n[";
    for (std::size_t v = 0; v < kPageValueCount; ++v) {
      if (v != 0) out += ',';
      AppendScriptJsonString(catalogue.records[i].values[v], out);
    }
    out += ']';
    output.FlushWhenLarge();
  }
  // Title order needs no list, as the rows already stand in it; the null entry also gives the
  // comma of the first AppendOrder something to follow.
  out += "],\n\"orders\":{\"title\":null";
  AppendOrder("tape", catalogue.tapeOrder, out);
  AppendOrder("cabinet", catalogue.cabinetOrder, out);
  AppendOrder("category", CategoryOrder(catalogue.records), out);
  AppendOrder("time", TimeOrder(catalogue.records), out);
  AppendOrder("year", YearOrder(catalogue.records), out);
  out += "}}\n</script>\n";
}

void AppendRecordDialog(std::string& out) {
  out += "<dialog id=\"record\" aria-labelledby=\"record-title\">\n";
  out += "<div class=\"dialog-head\"><h2 id=\"record-title\"></h2>";
  out += "<button type=\"button\" id=\"record-close\">Close</button></div>\n";
  out += "<dl id=\"record-values\"></dl>\n</dialog>\n";
}

}  // namespace

// Names found through the code tables pass through Shown just like stored text, so everything
// taken from the record or the tables is trimmed and in UTF-8 before any sorting or writing sees
// it.
PageRecord PageRecordOf(const TapeRecord& record, const CodeTables& codes) {
  PageRecord r;
  r[PageValue::TapeNumber] = Shown(record.Get(FieldId::TAPENO));
  r[PageValue::Title] = Shown(record.Get(FieldId::TITLE));
  r[PageValue::Stars] = Shown(StarsDisplay(codes, record.Code(FieldId::STARS)));
  r[PageValue::Category] = Shown(CategoryName(codes, record.Code(FieldId::CATEGORY)));
  r[PageValue::Rating] = Shown(RatingEntry(codes, record.Code(FieldId::RATE)));
  r[PageValue::Origin] = Shown(OriginName(codes, record.Code(FieldId::ORIGIN)));
  r[PageValue::Picture] = Shown(BwDisplay(record.Code(FieldId::BW)));
  r[PageValue::Cost] = Shown(record.Get(FieldId::COST));
  r[PageValue::Circa] = Shown(record.Get(FieldId::CIRCA));
  r[PageValue::Language] = Shown(record.Get(FieldId::LANGUAGE));
  // Any code other than 'Y', a blank included, reads as "No".
  r[PageValue::Subtitles] = record.Code(FieldId::SUBTITLES) == 'Y' ? "Yes" : "No";
  r[PageValue::Cabinet] = Shown(record.Get(FieldId::CABINET));
  r[PageValue::Shelf] = Shown(record.Get(FieldId::SHELF));
  r[PageValue::LoanedTo] = Shown(record.Get(FieldId::LOANTO));
  r[PageValue::LoanDate] = Shown(record.Get(FieldId::LOANDATE));
  r[PageValue::Time] = Shown(record.Get(FieldId::TIMELEN));
  r[PageValue::Speed] = Shown(SpeedDisplay(codes, record.Code(FieldId::SPEED)));
  r[PageValue::Start] = Shown(record.Get(FieldId::START));
  r[PageValue::End] = Shown(record.Get(FieldId::ENDFOOT));
  r[PageValue::Description] = Lines(record, {FieldId::DESC1, FieldId::DESC2, FieldId::DESC3});
  r[PageValue::Starring] = Shown(record.Get(FieldId::STARRING));
  r[PageValue::Director] = Shown(record.Get(FieldId::DIRECTOR));
  r[PageValue::Studio] = Shown(record.Get(FieldId::STUDIO));
  r[PageValue::Awards] = Lines(record, {FieldId::AWARDS1, FieldId::AWARDS2});
  return r;
}

// Compares the category names byte by byte, so upper case sorts before lower case. Rows with an
// empty name go last.
std::vector<uint32_t> CategoryOrder(const std::vector<PageRecord>& records) {
  return OrderBy(records, [&](uint32_t a, uint32_t b) {
    const std::string& x = records[a][PageValue::Category];
    const std::string& y = records[b][PageValue::Category];
    if (x.empty() != y.empty()) return y.empty();
    return x < y;
  });
}

// Works on the display text: times "90", "" and "1:05" give the rows 2, 0, 1, that is 65 minutes,
// 90 minutes, then no value.
std::vector<uint32_t> TimeOrder(const std::vector<PageRecord>& records) {
  return OrderByNumber(records, Minutes, PageValue::Time);
}

std::vector<uint32_t> YearOrder(const std::vector<PageRecord>& records) {
  return OrderByNumber(records, Year, PageValue::Circa);
}

void WriteCataloguePage(const CataloguePage& catalogue, const CodeTables& codes,
                        OutputStream& output) {
  std::string& out = output.Text();
  const size_t count = catalogue.records.size();
  AppendHead(catalogue.name, count, out);
  AppendTableStart(count, out);
  for (const PageRecord& record : catalogue.records) {
    AppendTableRow(record, out);
    // Flushing after each row keeps the buffer from growing with the size of the catalogue.
    output.FlushWhenLarge();
  }
  out += "</tbody>\n</table>\n</section>\n";
  AppendStatisticsCharts(catalogue.statistics, codes, out);
  out += "</main>\n";
  AppendRecordDialog(out);
  AppendData(catalogue, output);
  out += "</body>\n</html>\n";
  output.Flush();
}

}  // namespace taplog::tool
