// A printout as data: the texts sent before the first item (the printer
// codes), the texts each item makes (one record for the catalogue, all the
// recordings of one tape for a label, one recording for a card), and the
// closing texts. Each text goes to the printer with one write; a printout
// is a pure function of its items, so the bytes it sends can be built and
// tested without a printer (PrintoutBytes).
//
// RunPrintout is the one loop every printout goes through:
//   1. send the start texts;
//   2. for each item: a key waiting stops (the key is taken); the attempt
//      count goes up and is shown; the next item is fetched (status 123
//      ends the printout as complete, another non-zero status as a failed
//      read); its texts are sent;
//   3. while the printer accepts everything, the closing texts are sent
//      (told whether the last item was reached).
// A text the printer does not take whole stops the printout at once; nothing
// after it is sent, not even the closing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/tape_record.h"
#include "console/base/printer.h"

namespace taplog {

using PrintItem = std::vector<TapeRecord>;
using PrintTexts = std::vector<std::string>;

struct Printout {
  PrintTexts start;
  std::function<PrintTexts(const PrintItem&)> item;  // may keep page state
  std::function<PrintTexts(bool complete)> closing;
};

// How a printout ended.
enum class PrintEnd { Complete, StoppedByKey, PrinterFailed, ReadFailed };

// The printer as the loop sees it: write gives PrinterWrite's result (-1
// when the whole text was taken).
struct PrinterLink {
  std::function<int(const std::string&)> write;
};

// The loop's view of the outside: the next item (status 0, 123 at the end,
// other on failure), whether a key asks to stop, and where the count goes.
struct PrintSource {
  std::function<int(PrintItem&)> next;
  std::function<bool()> stopRequested = [] { return false; };
  std::function<void(int)> showCount = [](int) {};
};

// Sends texts in order, stopping at the first one not taken whole; gives
// -1 when all were taken, otherwise that text's result.
int SendTexts(const PrinterLink& printer, const PrintTexts& texts);

// printed, when given, gets the number of items whose texts all went out.
PrintEnd RunPrintout(Printout& printout, const PrintSource& source, const PrinterLink& printer,
                     int* printed = nullptr);

// The bytes a complete printout of items sends to a printer that takes
// everything.
std::string PrintoutBytes(Printout printout, const std::vector<PrintItem>& items);

// A printer link writing to an open printer job.
PrinterLink JobPrinter(PrinterJob& job);

// Each text with CR LF after it.
PrintTexts WithLineEnds(const std::vector<std::string>& lines);

}  // namespace taplog
