/*
 * Tells from the printed lines alone which label or card stock starts at a given line and how many
 * whole items of it follow. For each stock and format, FindLabelRun counts items one pitch apart
 * by matching their fixed lines, and keeps the stock whose run covers the most lines. The helpers
 * index the lines without a range check, so ItemAt has to make sure a whole pitch is left before
 * it calls them.
 */
#include "label_runs.h"

#include <string>

namespace taplog::tool {
namespace {

using Lines = std::vector<PrintedLine>;

bool IsTapeLine(const std::string& cells) { return cells.compare(0, 5, "Tape ") == 0; }

bool IsRule(const std::string& cells, int width) {
  return cells == std::string(size_t(width), '-');
}

// Lines [at, at + count) are at most width wide.
bool FitWithin(const Lines& lines, size_t at, int count, int width) {
  for (int i = 0; i < count; ++i) {
    if (int(lines[at + size_t(i)].cells.size()) > width) return false;
  }
  return true;
}

// Half-open range [from, to): a stock whose text fills its whole pitch gives an empty range, which
// passes.
bool FreeLines(const Lines& lines, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (!lines[i].cells.empty()) return false;
  }
  return true;
}

const std::string& Cells(const Lines& lines, size_t at) { return lines[at].cells; }

bool FaceAt(const Lines& lines, size_t at, LabelFormatKind format) {
  const int width = StockOf(LabelKind::Face, format).width;
  return IsTapeLine(Cells(lines, at)) && IsRule(Cells(lines, at + 1), width) &&
         FitWithin(lines, at, StockOf(LabelKind::Face, format).textLines, width);
}

bool ItemAt(const Lines& lines, size_t at, LabelKind kind, LabelFormatKind format) {
  const LabelStock stock = StockOf(kind, format);
  if (at + size_t(stock.pitch) > lines.size()) return false;
  if (!FreeLines(lines, at + size_t(stock.textLines), at + size_t(stock.pitch))) return false;
  switch (kind) {
    case LabelKind::Spine:
      return IsTapeLine(Cells(lines, at + 2)) && FitWithin(lines, at, stock.textLines, stock.width);
    case LabelKind::Face:
      return FaceAt(lines, at, format);
    case LabelKind::OverUnder:
      return IsTapeLine(Cells(lines, at + 2)) && Cells(lines, at + 3).empty() &&
             FitWithin(lines, at, 3, stock.width) && FaceAt(lines, at + 4, format);
    case LabelKind::Card3x5:
    case LabelKind::Card4x6:
      return IsRule(Cells(lines, at + 1), stock.width) &&
             FitWithin(lines, at, stock.textLines, stock.width);
  }
  return false;
}

size_t ItemsFrom(const Lines& lines, size_t from, LabelKind kind, LabelFormatKind format) {
  // Item n starts at from + n * pitch, and the first mismatch ends the count: three items of pitch
  // 6 cover from to from + 17.
  const size_t pitch = size_t(StockOf(kind, format).pitch);
  size_t items = 0;
  while (ItemAt(lines, from + items * pitch, kind, format)) ++items;
  return items;
}

}  // namespace

LabelRun FindLabelRun(const std::vector<PrintedLine>& lines, size_t from) {
  LabelRun best;
  for (LabelKind kind : {LabelKind::OverUnder, LabelKind::Card4x6, LabelKind::Card3x5,
                         LabelKind::Face, LabelKind::Spine}) {
    for (LabelFormatKind format : {LabelFormatKind::Normal, LabelFormatKind::Compressed}) {
      const LabelRun run{kind, format, StockOf(kind, format).pitch,
                         ItemsFrom(lines, from, kind, format)};
      // Lines covered are compared, not items: 2 items of pitch 18 (36 lines) beat 5 of pitch 6
      // (30). On a tie the stock tried earlier stays, so the loop order is a ranking.
      if (run.items * size_t(run.pitch) > best.items * size_t(best.pitch)) best = run;
    }
  }
  return best;
}

}  // namespace taplog::tool
