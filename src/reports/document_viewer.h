// The document viewer: one of the four documents beside the program, shown
// in a framed window (rows 5-21, columns 10-74; text on rows 6-20, columns
// 11-73), paged with the cursor keys, and printed with F4.
//
// ViewFile reads the document read-only through a 32 KB buffer that slides
// along the file in 16 KB halves, so a document of any size pages both ways
// while paging within the buffer reads nothing. Keys:
//   Up, Down       one line back, forward
//   PgUp, PgDn     a page (15 lines) back, forward
//   Home, End      the first page, the last (the last 14 lines and a blank row)
//   Left, Right    slide the text one column
//   Esc, F4        given back to the caller (close; print)
// When a page drawn reaches the end of the document the end-reached mark is
// set: Down, PgDn and End then do nothing until a move back clears it. The
// top line never goes past the document's last line, so the view never
// moves back and forth at the end. Tabs stop every 8 columns.
//
// A document that cannot be opened shows its file name and the reason in the
// window, and any key closes it.
#pragma once

#include <cstdint>
#include <string>

#include "config/configuration.h"
#include "console/base/files.h"
#include "console/screen/colour_scheme.h"
#include "console/screen/console.h"

namespace taplog {

enum class Document { LabelInformation, Documentation, Features, Support };

struct DocumentInfo {
  const char* fileName;
  const char* title;
};
DocumentInfo DocumentOf(Document document);

constexpr int kViewBufferBytes = 32768;
constexpr int kViewHalfBytes = kViewBufferBytes / 2;
constexpr int kViewRows = 15;
constexpr int kViewColumns = 63;
constexpr int kViewTop = 6;
constexpr int kViewLeft = 11;

// ViewFile modes.
constexpr int kViewOpen = 1;
constexpr int kViewPage = 3;
constexpr int kViewClose = 5;

// The viewer's state, kept by the caller between calls. Positions are byte
// offsets in the file.
struct ViewerState {
  int textAttr = 31;       // (15, 1)
  int offset = 0;          // columns skipped at the left of every line
  int64_t top = 0;         // where the window's first line begins
  int handle = -1;         // the open document, -1 when none
  FileState fileState;     // the error of the last file operation
  int openError = 0;       // file error number when the document did not open
  int64_t fileSize = 0;
  int64_t bufferStart = 0;  // file position of the buffer's first byte
  int64_t bufferBytes = 0;  // bytes of the file in the buffer
  int64_t lineNumber = 1;   // of the top line
  bool endReached = false;  // a page drawn reached the end of the document
  int tabWidth = 8;
  int64_t blockReads = 0;   // pieces read from the file (for tests and benchmarks)
};

// mode 1 opens fileName read-only, draws the first page, acts on key, reads
// the next key without waiting into key (0 when none) and sets mode 3; when
// the file cannot be opened it sets openError, key 27 (Esc) and mode 5.
// Mode 3 acts on key, redraws when the view moved and reads the next key.
// Mode 5 closes the file. buffer must be kViewBufferBytes long.
void ViewFile(Console& con, const std::string& fileName, int& key, int& mode, ViewerState& state,
              std::string& buffer);

// The sliding buffer on its own, for the viewer and the document printer:
// OpenDocument opens fileName read-only and fills the buffer from the start
// (false, with openError set, when it is missing or cannot be opened);
// DocumentByte gives the byte at a file position (-1 outside the file),
// sliding the buffer as far as needed; CloseDocument closes the file.
bool OpenDocument(ViewerState& state, std::string& buffer, const std::string& fileName);
int DocumentByte(ViewerState& state, std::string& buffer, int64_t position);
void CloseDocument(ViewerState& state);

// Print -> Printing Spec's and the Info menu: the whole viewer, with its
// print dialog after F4 (printer_codes.h, the PrinterPort).
void ShowDocument(Console& con, const Settings& settings, const ColourTable& colours,
                  Document document);

}  // namespace taplog
