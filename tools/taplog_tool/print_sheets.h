// Printed sections laid out on sheets of paper, each sheet one page of the
// PDF, every page at the same place on its sheet: an 80-column printer's
// line (8 inches at 10 characters an inch) centred across the sheet, the
// first line a sixth of an inch below the top, 6 lines an inch, and as many
// lines as fit above a sixth of an inch at the bottom (64 on Letter, 68 on
// A4; a printed page holds at most 64).
//
// Each section starts a sheet. Its lines go on sheets of that length: a
// page longer than a sheet runs on to the next, as on a printer's
// continuous paper. Labels and cards (label_runs.h) go on a sheet only
// whole, as many as fit; a run of them printed in the COMPRESSED layout is
// drawn COMPRESSED even where no LabelCodes switched the pitch (a printer
// set to it by its own buttons), and what follows the run in the same
// section is another printout, on a sheet of its own and NORMAL until a
// printout begins with the codes again (PrintSection::beginsPrintout). A line
// longer than the printer's line (80 columns NORMAL, 137 COMPRESSED) goes
// on over the next lines, as the printer carries it on.
#pragma once

#include <string>
#include <vector>

#include "print_stream.h"

namespace taplog::tool {

// Sizes in points (1/72 inch).
struct Paper {
  double width;
  double height;
};

constexpr Paper kLetter{612, 792};
constexpr Paper kA4{595.2756, 841.8898};

constexpr double kLineHeight = 12;          // 6 lines an inch
constexpr double kNormalAdvance = 7.2;      // 10 characters an inch
constexpr double kCompressedAdvance = 4.2;  // 120/7 characters an inch
constexpr double kTopMargin = kLineHeight;  // and the least margin at the bottom
constexpr int kNormalColumns = 80;
constexpr int kCompressedColumns = 137;  // the same 8 inches

// Lines a sheet holds; the left edge of the printer's line.
int LinesPerSheet(const Paper& paper);
double LeftMargin(const Paper& paper);

struct Sheet {
  std::vector<PrintedLine> lines;
};

std::vector<Sheet> LayOutSheets(const std::vector<PrintSection>& sections, const Paper& paper);

}  // namespace taplog::tool
