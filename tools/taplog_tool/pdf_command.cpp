/*
 * Turns a print file into a PDF and delivers it. MakePdf reads the bytes, splits them into
 * sections with the configured printer sequences, lays those out on sheets, draws them and hands
 * the result to WritePdf. The whole PDF is built in memory first, so a failure in an earlier step
 * leaves the destination unwritten. RunPdf puts the terminal check before this and the removal of
 * an empty output file after it.
 */
#include "pdf_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "console/base/files.h"
#include "exit_status.h"
#include "output_stream.h"
#include "pdf_writer.h"
#include "print_sheets.h"
#include "reports/printer_codes.h"
#include "tool_catalogue.h"

namespace taplog::tool {
namespace {

int Fail(std::FILE* err, const std::string& message) {
  std::fprintf(err, "taplog-tool: %s\n", message.c_str());
  return kExitFailed;
}

// fread returns 0 at the end of the file and on an error alike; ferror tells the two apart. Bytes
// read before an error stay in bytes.
bool ReadStream(std::FILE* from, std::string& bytes) {
  std::vector<char> chunk(1 << 16);
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), from)) > 0)
    bytes.append(chunk.data(), got);
  return !std::ferror(from);
}

// The print file's bytes; false with error when it cannot be read.
bool ReadPrintFile(const std::string& path, std::FILE* in, std::string& bytes, std::string& error) {
  if (path == "-") {
    if (ReadStream(in, bytes)) return true;
    error = "cannot read standard input: " + std::string(std::strerror(errno));
    return false;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = errno == ENOENT ? path + ": no such file (nothing has been printed to it)"
                            : "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // Asked before opening, because fopen can open a folder for reading and only the read would then
  // fail, with a less helpful message.
  if (S_ISDIR(info.st_mode)) {
    error = path + " is a folder, not a print file";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  const bool read = file != nullptr && ReadStream(file, bytes);
  // Saved at once, since fclose may change errno before the message is made.
  const int failure = errno;
  if (file != nullptr) std::fclose(file);
  if (!read) error = "cannot read " + path + ": " + std::strerror(failure);
  return read;
}

PrinterSequences SequencesOf(const std::string& baseName) {
  Settings settings;
  CodeTables codes;
  LoadCatalogueConfiguration(baseName, settings, codes);
  return {PrinterCodeText(settings.PrinterCodes), PrinterCodeText(settings.LabelCodes)};
}

int WritePdf(const std::string& pdf, const std::string& output, std::FILE* out, std::FILE* err) {
  if (!output.empty()) {
    // The result is an errno value, 0 when the file was replaced.
    const int failure = ReplaceWholeFile(output, pdf);
    if (failure == 0) return kExitSuccess;
    return Fail(err, "cannot write " + output + ": " + std::strerror(failure));
  }
  OutputStream stream(out);
  // A PDF of 1 MiB or more is flushed by this call already; a failure there is kept in stream, and
  // FinishOutput reports it.
  stream.Write(pdf);
  return FinishOutput(stream, "PDF", err);
}

int MakePdf(const PdfRequest& request, std::FILE* in, std::FILE* out, std::FILE* err) {
  const std::string name = request.printFile == "-" ? "standard input" : request.printFile;
  std::string bytes, error;
  if (!ReadPrintFile(request.printFile, in, bytes, error)) return Fail(err, error);
  if (bytes.empty()) return Fail(err, name + " is empty: nothing has been printed to it");
  const std::vector<PrintSection> sections = ReadPrintStream(bytes, SequencesOf(request.baseName));
  // A file can have bytes and still print nothing, so this is a separate check from the empty one
  // above.
  if (!HoldsText(sections))
    return Fail(err, name + " holds no printout: nothing in it would print");
  // Any value other than "a4" gives Letter.
  const Paper paper = request.paper == "a4" ? kA4 : kLetter;
  std::string pdf;
  if (!DrawSheetsAsPdf(LayOutSheets(sections, paper), paper, name, pdf, error))
    return Fail(err, error);
  return WritePdf(pdf, request.output, out, err);
}

}  // namespace

int RunPdf(const PdfRequest& request, std::FILE* in, std::FILE* out, std::FILE* err) {
  // Comes before any reading, so a refused run takes nothing from standard input.
  if (request.output.empty() && isatty(fileno(out)))
    return Fail(err, "a PDF is no text for the terminal: give --output FILE or send it to a file");
  const int status = MakePdf(request, in, out, err);
  // With an output file named, out is not where the PDF goes, so whatever it refers to is left
  // alone.
  if (status != kExitSuccess && request.output.empty()) RemoveEmptyOutputFile(out);
  return status;
}

}  // namespace taplog::tool
