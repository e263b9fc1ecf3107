// The statistics of a web page as bar charts in inline SVG: for category,
// rating and origin one chart, a row per code that has recordings (the
// "(?)unknown" row for records whose code is no valid one), with the count
// and the cost total written as the Statistics screen writes them
// (CountFigure, CostFigure: "1,234", "12,345.50"; no cost where it is 0)
// beside a bar of each, scaled to the largest of the chart.
#pragma once

#include <array>
#include <string>

#include "records/code_tables.h"
#include "reports/statistics.h"

namespace taplog::tool {

// Appends <section id="statistics"> with the three charts, in the order
// category, rating, origin.
void AppendStatisticsCharts(const std::array<StatisticTotals, 3>& statistics,
                            const CodeTables& codes, std::string& out);

}  // namespace taplog::tool
