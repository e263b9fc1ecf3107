// Printing a document (F4 in the viewer). The dialog asks whether the
// printer can print line-drawing characters: y prints the lines as they are,
// n through PlainLineDrawing, Esc prints nothing. Then the PrinterCodes go
// out, every line of the document with CR LF after it (a line ends at its
// line feed and shows up to its carriage return, as in the viewer; lines of
// any length), and a form feed. The count of lines sent stands at (15, 20);
// a key stops after the current line. The end is reported at (17, 20):
// "Print Finished!", "Print Stopped by Key!", "Printer Error" (the printer
// stopped taking characters; nothing more is sent, the form feed neither)
// or the file error and the document's name (after the alert tune for the
// last two); a key then closes the viewer.
#pragma once

#include <functional>
#include <string>

#include "config/configuration.h"
#include "console/screen/colour_scheme.h"
#include "console/screen/console.h"
#include "reports/document_viewer.h"
#include "reports/printout.h"

namespace taplog {

enum class DocumentPrintEnd { Complete, StoppedByKey, PrinterFailed, ReadFailed };

// Sends the document's lines (translated when plain), each with CR LF,
// then a form feed; the codes go first. openError gets the file error
// number when the document cannot be opened (then only the codes and the
// form feed are sent).
DocumentPrintEnd PrintDocumentFile(const std::string& fileName, const std::string& codes,
                                   bool plain, const PrinterLink& printer,
                                   const std::function<bool()>& stopRequested,
                                   const std::function<void(int)>& showCount, int& openError);

// The dialog in the viewer's window, on the PrinterPort.
void DocumentPrintDialog(Console& con, const Settings& settings, const ColourTable& colours,
                         const DocumentInfo& document);

}  // namespace taplog
