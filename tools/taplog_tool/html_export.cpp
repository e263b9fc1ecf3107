#include "html_export.h"

#include <limits>
#include <vector>

#include "exit_status.h"
#include "html_page.h"
#include "output_stream.h"
#include "tool_catalogue.h"

namespace taplog::tool {
namespace {

constexpr uint32_t kNoRow = std::numeric_limits<uint32_t>::max();

// The rows of the page in the order of index `order`; rows the index does
// not reach (a damaged index) follow at the end, so every row is there once.
std::vector<uint32_t> RowsInOrder(ToolCatalogue& catalogue, int order,
                                  const std::vector<uint32_t>& rowOf, size_t rowCount) {
  std::vector<uint32_t> rows;
  rows.reserve(rowCount);
  std::vector<bool> placed(rowCount, false);
  ForEachInOrder(catalogue, order, [&](const TapeRecord&, uint32_t recordNumber) {
    const uint32_t row = recordNumber < rowOf.size() ? rowOf[recordNumber] : kNoRow;
    if (row != kNoRow && !placed[row]) {
      placed[row] = true;
      rows.push_back(row);
    }
    return true;
  });
  for (uint32_t row = 0; row < rowCount; ++row)
    if (!placed[row]) rows.push_back(row);
  return rows;
}

}  // namespace

int RunHtmlExport(const std::string& baseName, std::FILE* out, std::FILE* err) {
  ToolCatalogue catalogue(err);
  if (!OpenToolCatalogueForOutput(catalogue, baseName, out)) return kExitFailed;
  CataloguePage page;
  page.name = baseName;
  // Row of each record number, for the other two orders.
  std::vector<uint32_t> rowOf(size_t(RecordCount(catalogue.engine, catalogue.files.tableHandle)) + 1,
                              kNoRow);
  ForEachInOrder(catalogue, 2, [&](const TapeRecord& record, uint32_t recordNumber) {
    if (recordNumber < rowOf.size() && rowOf[recordNumber] == kNoRow)
      rowOf[recordNumber] = static_cast<uint32_t>(page.records.size());
    page.records.push_back(PageRecordOf(record, catalogue.codes));
    for (StatisticTotals& totals : page.statistics) CountRecord(totals, record);
    return true;
  });
  page.tapeOrder = RowsInOrder(catalogue, 1, rowOf, page.records.size());
  page.cabinetOrder = RowsInOrder(catalogue, 3, rowOf, page.records.size());
  CloseToolCatalogue(catalogue);

  OutputStream output(out);
  WriteCataloguePage(page, catalogue.codes, output);
  return FinishOutput(output, "export", err);
}

}  // namespace taplog::tool
