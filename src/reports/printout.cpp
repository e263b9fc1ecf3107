/*
 * Drives a printout: the start texts, then one item after another from the source, then the
 * closing. Writes report success as -1, and the first other result ends the sending at once.
 */
#include "reports/printout.h"

#include "catalogue/engine/table_engine.h"

namespace taplog {

int SendTexts(const PrinterLink& printer, const PrintTexts& texts) {
  for (const std::string& text : texts) {
    const int result = printer.write(text);
    if (result != -1) return result;
  }
  return -1;
}

PrintEnd RunPrintout(Printout& printout, const PrintSource& source, const PrinterLink& printer,
                     int* printed) {
  int done = 0;
  if (printed == nullptr) printed = &done;
  *printed = 0;
  if (SendTexts(printer, printout.start) != -1) return PrintEnd::PrinterFailed;
  PrintEnd end = PrintEnd::Complete;
  PrintItem item;
  for (int count = 1;; ++count) {
    if (source.stopRequested()) {
      end = PrintEnd::StoppedByKey;
      break;
    }
    // Shown before the fetch, so after three items the display has reached 4 while *printed stays
    // 3.
    source.showCount(count);
    item.clear();
    const int status = source.next(item);
    if (status != kStatusOk) {
      end = status == kStatusEndOfIndex ? PrintEnd::Complete : PrintEnd::ReadFailed;
      break;
    }
    if (SendTexts(printer, printout.item(item)) != -1) return PrintEnd::PrinterFailed;
    ++*printed;
  }
  // After a stop or a read error closing still runs, with false, so a report can end its page; a
  // failed printer gets nothing more.
  if (SendTexts(printer, printout.closing(end == PrintEnd::Complete)) != -1)
    return PrintEnd::PrinterFailed;
  return end;
}

// Runs the same loop with a list as the source and a string as the printer.
std::string PrintoutBytes(Printout printout, const std::vector<PrintItem>& items) {
  std::string bytes;
  size_t next = 0;
  PrintSource source;
  source.next = [&](PrintItem& item) {
    if (next == items.size()) return kStatusEndOfIndex;
    item = items[next++];
    return kStatusOk;
  };
  PrinterLink printer{[&](const std::string& text) {
    bytes += text;
    return -1;
  }};
  RunPrintout(printout, source, printer);
  return bytes;
}

// Holds job by reference, so it must outlive the link; nothing here closes it.
PrinterLink JobPrinter(PrinterJob& job) {
  return PrinterLink{[&job](const std::string& text) {
    int result = -1;
    PrinterJobWrite(job, text, result);
    return result;
  }};
}

PrintTexts WithLineEnds(const std::vector<std::string>& lines) {
  PrintTexts texts;
  texts.reserve(lines.size());
  for (const std::string& line : lines) texts.push_back(line + "\r\n");
  return texts;
}

}  // namespace taplog
