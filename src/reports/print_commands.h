// The Print menu's printouts with their dialog: a window on rows 7-14,
// columns 30-54 naming the printout, asking whether the printer is on and
// the paper (labels, cards) loaded, and asking to begin:
//   - the catalogue and the insurance report: "Begin? (Y/N): ", y or Y
//     begins, any other key closes;
//   - labels and cards: "(T)his tape or (A)ll: ", t or T prints for the
//     tape of the highlighted recording, a or A for every tape, any other
//     key closes.
// Then the printer is tested ("Testing Printer Connect"; "Printer Failure"
// after the alert tune when it does not answer, nothing sent), and while
// printing ("Printing ...") a count at (11, 40) shows each item being
// fetched; any key stops after the current item. The port is held open for
// the whole printout. At the end (13, 31) tells how many records, labels or
// cards went out, and the end report at (11, 31), after which a key closes
// the window, how it ended:
//   "Print Finished!"          the last item went out
//   "Print Stopped by Key!"    a key stopped it
//   "Printer Error"            the printer stopped taking characters (tune)
//   "Error Reading DataBase"   a record could not be read (tune)
// The catalogue walks the title index, the labels, cards and the insurance
// report the number index (tape order, recordings by counter position).
#pragma once

#include <cstdint>
#include <functional>

#include "reports/label_layouts.h"
#include "reports/print_context.h"
#include "reports/printout.h"

namespace taplog {

// The printer a command prints on, opened when printing starts: ready gives
// -1 when it answers the test; link sends. The default is the PrinterPort.
struct PrinterPort {
  std::function<int()> ready;
  PrinterLink link;
};
using PrinterOpener = std::function<PrinterPort(int port)>;
PrinterOpener PortOpener();

// Print -> Catalog (full).
void PrintCatalogue(PrintContext& ctx, const PrinterOpener& printer = PortOpener());

// Print -> Insurance Report.
void PrintInsuranceReport(PrintContext& ctx, const PrinterOpener& printer = PortOpener());

// Print -> the labels and cards; highlighted is the record number of the
// browser's current row (0 when it is empty).
void PrintLabels(PrintContext& ctx, LabelKind kind, uint32_t highlighted,
                 const PrinterOpener& printer = PortOpener());

}  // namespace taplog
