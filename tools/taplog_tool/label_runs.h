// Labels and cards among printed lines: the items of the label printouts
// (reports/label_layouts.h) are known by their fixed lines, so the stock
// they were printed on, and with it their pitch, can be told from the lines
// alone:
//   spine label       the tape line ("Tape ...") third, then a free line
//   face label        the tape line first, then a rule as wide as the label
//   over-under label  a spine label, a free line, a face label
//   index cards       a rule as wide as the card second
// Every item is exactly its pitch long, no line wider than the stock, and
// the lines below the text area free. The rule's width (or, on a spine
// label, a line too wide for NORMAL) tells the format.
#pragma once

#include <cstddef>
#include <vector>

#include "config/configuration.h"
#include "print_stream.h"
#include "reports/label_layouts.h"

namespace taplog::tool {

struct LabelRun {
  LabelKind kind = LabelKind::Spine;
  LabelFormatKind format = LabelFormatKind::Normal;
  int pitch = 0;
  size_t items = 0;  // 0: the lines at from are no label or card
};

// The longest run of whole items of one stock from lines[from] on.
LabelRun FindLabelRun(const std::vector<PrintedLine>& lines, size_t from);

}  // namespace taplog::tool
