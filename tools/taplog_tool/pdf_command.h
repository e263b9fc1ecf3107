// pdf: what the printer would have printed, as a PDF. Reads the bytes the
// printouts sent to a port (a port that is a regular file, LPT1 for port 1,
// holds every printout sent to it, appended), takes them as the printer
// does (print_stream.h) with the PrinterCodes and LabelCodes of
// "<base>.CFG" (none without the file), lays them on Letter or A4 sheets
// (print_sheets.h) and draws them (pdf_writer.h).
//
// The PDF goes to standard output, or to the output file: written beside
// it and renamed over it when whole. A missing, empty or unreadable print
// file, a folder, a file that holds nothing that would print, a missing
// font, standard output on a terminal, or a PDF that cannot be written:
// one line on err, exit status 2, and no PDF (nothing on out, the output
// file untouched; the empty file the shell made for standard output is
// removed, as export does). A reader that closes the pipe early ends the
// command quietly (output_stream.h).
#pragma once

#include <cstdio>
#include <string>

namespace taplog::tool {

struct PdfRequest {
  std::string baseName;
  std::string paper;      // "letter" or "a4"
  std::string output;     // "" for standard output
  std::string printFile;  // "-" for standard input
};

int RunPdf(const PdfRequest& request, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace taplog::tool
