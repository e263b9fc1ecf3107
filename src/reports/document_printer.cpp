/*
 * Sends a document to the printer line by line and runs the dialog around that. PrintDocumentFile
 * reads through the viewer's sliding buffer with a state of its own, and reaches the printer, the
 * stop key and the count display only through the functions passed in. DocumentPrintDialog
 * supplies those functions, opens and closes the printer job around the call, and turns the result
 * into a message.
 */
#include "reports/document_printer.h"

#include "console/base/printer.h"
#include "console/base/text.h"
#include "console/screen/keys.h"
#include "console/screen/speaker.h"
#include "reports/printer_codes.h"

namespace taplog {
namespace {

constexpr char kCtrlZ = 26;

// The line from at on (up to its line feed, shown up to its first carriage
// return, a final Ctrl-Z dropped); at moves past the line feed. False when
// no line is left.
bool NextLine(ViewerState& s, std::string& buffer, int64_t& at, std::string& line) {
  line.clear();
  // A document that ends in a line feed stops here, so no empty line follows its last one.
  if (DocumentByte(s, buffer, at) < 0) return false;
  bool visible = true;
  for (int c; (c = DocumentByte(s, buffer, at)) >= 0;) {
    ++at;
    if (c == '\n') break;
    // The rest of the line is still read but dropped: ab, carriage return, cd, line feed gives
    // "ab".
    if (c == '\r') visible = false;
    if (visible) line += char(c);
  }
  if (!line.empty() && line.back() == kCtrlZ) line.pop_back();
  return true;
}

}  // namespace

DocumentPrintEnd PrintDocumentFile(const std::string& fileName, const std::string& codes,
                                   bool plain, const PrinterLink& printer,
                                   const std::function<bool()>& stopRequested,
                                   const std::function<void(int)>& showCount, int& openError) {
  openError = 0;
  // Here and below, any result but -1 from write counts as a printer failure.
  if (printer.write(PrinterCodeText(codes)) != -1) return DocumentPrintEnd::PrinterFailed;
  ViewerState state;
  std::string buffer;
  DocumentPrintEnd end = DocumentPrintEnd::Complete;
  if (!OpenDocument(state, buffer, fileName)) {
    openError = state.openError;
    end = DocumentPrintEnd::ReadFailed;
  } else {
    int64_t at = 0;
    std::string line;
    for (int count = 1; NextLine(state, buffer, at, line); ++count) {
      if (plain) PlainLineDrawing(line);
      if (printer.write(line + "\r\n") != -1) {
        // This return skips the CloseDocument after the loop, so the file must be closed here.
        CloseDocument(state);
        return DocumentPrintEnd::PrinterFailed;
      }
      showCount(count);
      // Asked only after a line has gone out whole, so a stop never cuts a line in two.
      if (stopRequested()) {
        end = DocumentPrintEnd::StoppedByKey;
        break;
      }
    }
    // NextLine does not report read errors, so the file state is checked once the loop is over; an
    // error found here replaces even a stop by key.
    if (FileError(state.fileState)) {
      openError = FileErrorCode(state.fileState);
      end = DocumentPrintEnd::ReadFailed;
    }
    CloseDocument(state);
  }
  // A failure here replaces the earlier result, a read error included.
  if (printer.write("\f") != -1) return DocumentPrintEnd::PrinterFailed;
  return end;
}

void DocumentPrintDialog(Console& con, const Settings& settings, const ColourTable& colours,
                         const DocumentInfo& document) {
  const int text = Colour(colours, 15, 1);
  FillArea(con, 6, 11, 20, 73, Colour(colours, 2, 1), ' ');
  PrintAt(con, std::string("To Print: ") + document.title, 6, 20, Colour(colours, 14, 1));
  PrintAt(con, "Is your printer in the proper mode to", 7, 20, text);
  PrintAt(con, std::string("print line drawing characters ") + char(215) + ' ' + char(203) +
                   ' ' + char(197) + "   (Y/N)?: ",
          8, 20, text);
  int key = 0;
  do key = WaitKey(con);
  while (key != 'y' && key != 'Y' && key != 'n' && key != 'N' && key != kKeyEsc);
  if (key == kKeyEsc) return;

  // Opened only after the question is answered, so Esc leaves the printer port alone.
  PrinterJob job = OpenPrinterJob(settings.PrinterPort);
  int openError = 0;
  const DocumentPrintEnd end = PrintDocumentFile(
      document.fileName, settings.PrinterCodes, key == 'n' || key == 'N', JobPrinter(job),
      [&con] { return ReadKey(con) != kNoKey; },
      [&con, text](int count) { PrintAt(con, " " + std::to_string(count), 15, 20, text); },
      openError);
  ClosePrinterJob(job);
  std::string message;
  switch (end) {
    case DocumentPrintEnd::Complete: message = "Print Finished!"; break;
    case DocumentPrintEnd::StoppedByKey: message = "Print Stopped by Key!"; break;
    case DocumentPrintEnd::PrinterFailed: message = "Printer Error"; break;
    case DocumentPrintEnd::ReadFailed:
      message = FileErrorText(openError) + ": " + document.fileName;
      break;
  }
  if (end == DocumentPrintEnd::PrinterFailed || end == DocumentPrintEnd::ReadFailed)
    PlayTune(con, kAlertTune);
  PrintAt(con, message, 17, 20, text);
  WaitKey(con);
}

}  // namespace taplog
