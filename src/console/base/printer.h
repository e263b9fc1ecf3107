// Printer helpers. Printer port N (1-4) is the file LPT<N> in the current
// directory:
//   - a regular file (created when missing) collects the output, appended;
//   - a character device (say a link to /dev/usb/lp0) or a FIFO that a
//     spooler reads is written directly. A FIFO without a reader, like a
//     device that cannot be opened, accepts nothing.
// A character is accepted when its write succeeds. PrinterWrite and
// PrinterReady open the port for each call and close it before they return;
// a printout opens it once as a PrinterJob, so a spooler reading a FIFO sees
// the whole printout as one stream (one open, one end of file). Nothing ever
// blocks for long: a device that is busy gets a short wait before a
// character's second offer. These report only through their results and
// never show anything.
#pragma once

#include <string>

namespace taplog {

// The file that stands for printer port (1-4); "" for any other port.
std::string PrinterPortFile(int port);

// Sends the characters of text in order, each offered at most twice. When a
// second offer fails, result <- the number accepted so far, modulo 256;
// when all were accepted, or text is empty (the port is not touched), -1.
void PrinterWrite(int port, const std::string& text, int& result);

// The port held open for one printout. A port that could not be opened
// accepts nothing (every write and test fails).
struct PrinterJob {
  int fd = -1;
  bool regularFile = false;
};

PrinterJob OpenPrinterJob(int port);
void ClosePrinterJob(PrinterJob& job);
// As PrinterWrite and PrinterReady, on the open job.
void PrinterJobWrite(PrinterJob& job, const std::string& text, int& result);
int PrinterJobReady(PrinterJob& job);

// -1 when the port accepts output, else 0. A device or FIFO is sent a blank
// and a backspace, one offer each (they cancel out on paper); a regular file
// is only checked for appending, so nothing is added to it.
int PrinterReady(int port);

}  // namespace taplog
