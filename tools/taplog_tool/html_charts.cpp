/*
 * Turns statistic totals into SVG markup appended to the caller's string. AppendStatisticsCharts
 * opens the section and hands each statistic to AppendChart, which goes over the totals twice:
 * first to pick the rows and find the largest count and cost, then to write the rows, because the
 * drawing's height and the bar scale must be known before the first row. Counts and costs are
 * scaled separately, so a count bar and a cost bar of equal length say nothing about each other.
 */
#include "html_charts.h"

#include <algorithm>
#include <cctype>

#include "console/base/text.h"
#include "html_text.h"
#include "text_codec.h"

namespace taplog::tool {
namespace {

// Geometry of a chart, in SVG user units: the name, then the count right
// aligned before its bar, then the cost right aligned before its bar.
constexpr int kRowHeight = 22;
constexpr int kHeadHeight = 26;
constexpr int kCountRight = 230;
constexpr int kCountBar = 240;
constexpr int kCostRight = 520;
constexpr int kCostBar = 530;
constexpr int kBarWidth = 160;
// Comes to 530 + 160 + 10 = 700 units. A full count bar ends at 400, which leaves 120 units for
// the cost figure up to its right edge at 520.
constexpr int kChartWidth = kCostBar + kBarWidth + 10;

// "category", "rating", "origin": the chart's name in the page.
std::string StatisticKey(Statistic statistic) {
  std::string key = StatisticName(statistic);
  // The cast keeps std::tolower defined for bytes above 0x7F, which are negative where char is
  // signed.
  for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return key;
}

// The length of a bar for value out of largest: at least 1 for any value
// above 0.
int BarLength(double value, double largest) {
  if (value <= 0 || largest <= 0) return 0;
  // Adding 0.5 rounds to the nearest unit: 50 of 200 gives 40, while 1 of 1000 comes to 0.16,
  // rounds to 0 and is raised to 1 so that it stays visible.
  return std::max(1, static_cast<int>(value / largest * kBarWidth + 0.5));
}

void AppendText(const char* cssClass, int x, int y, const std::string& text, std::string& out) {
  out += "<text class=\"";
  out += cssClass;
  out += "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\">";
  AppendHtmlText(text, out);
  out += "</text>";
}

void AppendBar(const char* cssClass, int x, int y, int length, std::string& out) {
  if (length == 0) return;
  out += "<rect class=\"";
  out += cssClass;
  out += "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(length) + "\" height=\"" + std::to_string(kRowHeight - 8) + "\"/>";
}

void AppendChart(const StatisticTotals& totals, const CodeTables& codes, std::string& out) {
  std::vector<size_t> shown;
  uint64_t mostCount = 0;
  int64_t mostCents = 0;
  for (size_t n = 0; n < totals.counts.size(); ++n) {
    // A code with a count but no cost keeps its row. The index is stored rather than the figures
    // because it also selects the row's name later.
    if (totals.counts[n] == 0 && totals.cents[n] == 0) continue;
    shown.push_back(n);
    mostCount = std::max(mostCount, totals.counts[n]);
    mostCents = std::max(mostCents, totals.cents[n]);
  }
  const std::string key = StatisticKey(totals.statistic);
  // Three rows give 26 + 66 + 6 = 98 units.
  const int height = kHeadHeight + static_cast<int>(shown.size()) * kRowHeight + 6;
  out += "<figure class=\"chart\" id=\"chart-" + key + "\">\n<figcaption id=\"chart-" + key +
         "-caption\">Recordings and cost per " + key +
         "</figcaption>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(kChartWidth) +
         " " + std::to_string(height) + "\" width=\"" + std::to_string(kChartWidth) +
         "\" height=\"" + std::to_string(height) + "\" role=\"img\" aria-labelledby=\"chart-" +
         key + "-caption\">\n";
  out += "<g class=\"head\">";
  AppendText("name", 0, 18, StatisticName(totals.statistic), out);
  AppendText("count", kCountRight, 18, "Recordings", out);
  AppendText("cost", kCostRight, 18, "Cost", out);
  out += "</g>\n";
  int y = kHeadHeight;
  for (size_t n : shown) {
    const int textY = y + kRowHeight - 7;
    out += "<g class=\"row\">";
    // Trimming comes before the conversion, so it works on the code page 437 bytes and not on
    // UTF-8.
    AppendText("name", 0, textY,
               Cp437ToUtf8(Trim(StatisticRowName(totals.statistic, codes, static_cast<int>(n)))),
               out);
    AppendText("count", kCountRight, textY, CountFigure(totals.counts[n]), out);
    AppendBar("count-bar", kCountBar, y + 4,
              BarLength(static_cast<double>(totals.counts[n]), static_cast<double>(mostCount)), out);
    AppendText("cost", kCostRight, textY, totals.cents[n] != 0 ? CostFigure(totals.cents[n]) : "",
               out);
    AppendBar("cost-bar", kCostBar, y + 4,
              BarLength(static_cast<double>(totals.cents[n]), static_cast<double>(mostCents)), out);
    out += "</g>\n";
    y += kRowHeight;
  }
  out += "</svg>\n</figure>\n";
}

}  // namespace

void AppendStatisticsCharts(const std::array<StatisticTotals, 3>& statistics,
                            const CodeTables& codes, std::string& out) {
  out += "<section id=\"statistics\">\n<h2>Statistics</h2>\n";
  for (const StatisticTotals& totals : statistics) AppendChart(totals, codes, out);
  out += "</section>\n";
}

}  // namespace taplog::tool
