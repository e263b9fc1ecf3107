/*
 * Turns the sections of a print stream into sheets of lines for one size of paper. LayOutSheets
 * hands each section that holds lines to LayOutSection, which takes runs of labels, cut only
 * between items, and then plain text, carried on at the line width before it is cut at the sheet
 * length. The flag ended travels from section to section and tells whether the pitch must be
 * forced back to NORMAL.
 */
#include "print_sheets.h"

#include <algorithm>

#include "console/base/text.h"
#include "label_runs.h"

namespace taplog::tool {
namespace {

using Lines = std::vector<PrintedLine>;

// The line as the printer prints it: carried on over as many lines as its
// length takes.
void AddCarriedOn(Lines& out, const PrintedLine& line) {
  const size_t columns = size_t(line.compressed ? kCompressedColumns : kNormalColumns);
  if (line.cells.size() <= columns) {
    out.push_back(line);
    return;
  }
  // A length that is an exact multiple makes no extra line: 160 NORMAL cells give two lines, 161
  // give three.
  for (size_t at = 0; at < line.cells.size(); at += columns)
    out.push_back({TrimRight(line.cells.substr(at, columns)), line.compressed});
}

void AddSheets(std::vector<Sheet>& sheets, Lines::const_iterator from, Lines::const_iterator to,
               size_t perSheet) {
  while (from != to) {
    const auto end = from + std::min<std::ptrdiff_t>(to - from, std::ptrdiff_t(perSheet));
    sheets.push_back({Lines(from, end)});
    from = end;
  }
}

// ended: a run of labels was followed by something else in its section, so
// that printout is over; what comes until the next one begins is NORMAL.
void LayOutSection(std::vector<Sheet>& sheets, Lines lines, size_t perSheet, bool& ended) {
  size_t at = 0;
  if (ended)
    for (PrintedLine& line : lines) line.compressed = false;
  while (at < lines.size()) {
    const LabelRun run = FindLabelRun(lines, at);
    if (run.items == 0) {
      Lines carried;
      for (size_t i = at; i < lines.size(); ++i) AddCarriedOn(carried, lines[i]);
      AddSheets(sheets, carried.begin(), carried.end(), perSheet);
      return;
    }
    const size_t pitch = size_t(run.pitch);
    const size_t end = at + run.items * pitch;
    for (size_t i = at; i < end; ++i)
      lines[i].compressed = lines[i].compressed || run.format == LabelFormatKind::Compressed;
    // With 64 lines a sheet and a pitch of 6, 10 items or 60 lines go on each; an item taller than
    // the sheet still gets one to itself.
    const size_t itemsPerSheet = std::max<size_t>(1, perSheet / pitch);
    AddSheets(sheets, lines.begin() + std::ptrdiff_t(at), lines.begin() + std::ptrdiff_t(end),
              itemsPerSheet * pitch);
    // A run that reaches the end of its section leaves the next section its own pitch.
    ended = end < lines.size();
    for (size_t i = end; i < lines.size(); ++i) lines[i].compressed = false;
    at = end;
  }
}

}  // namespace

int LinesPerSheet(const Paper& paper) {
  return int((paper.height - 2 * kTopMargin) / kLineHeight + 1e-9);
}

double LeftMargin(const Paper& paper) {
  return (paper.width - kNormalColumns * kNormalAdvance) / 2;
}

std::vector<Sheet> LayOutSheets(const std::vector<PrintSection>& sections, const Paper& paper) {
  std::vector<Sheet> sheets;
  const size_t perSheet = size_t(LinesPerSheet(paper));
  bool ended = false;
  for (const PrintSection& section : sections) {
    ended = ended && !section.beginsPrintout;
    if (section.lines.empty()) {
      if (section.formFeed) sheets.emplace_back();
      continue;
    }
    LayOutSection(sheets, section.lines, perSheet, ended);
  }
  return sheets;
}

}  // namespace taplog::tool
