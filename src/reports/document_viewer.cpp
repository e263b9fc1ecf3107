/*
 * Pages through a text file in a window without loading it whole. Code that needs a byte asks
 * DocumentByte, which slides the two-half buffer until it covers the position; stepping, row
 * building and the printer all rest on it. ShowDocument calls ViewFile again and again, and each
 * call acts on the key read by the one before, redraws if needed and reads the next. The view is
 * defined by the top line's file position and the column offset, both in the ViewerState that
 * travels with the buffer through the calls.
 */
#include "reports/document_viewer.h"

#include <algorithm>
#include <cstring>

#include "console/screen/keys.h"
#include "reports/document_printer.h"

namespace taplog {
namespace {

constexpr int kPageLines = 15;
constexpr int kPageDownSteps = 17;
constexpr int kPageDownBack = 2;
constexpr int kEndBack = 13;

// Copies length bytes of the file to index at of the buffer; the two together must stay within the
// buffer's size. Errors are not acted on here but left in s.fileState.
void LoadPiece(ViewerState& s, std::string& buffer, int64_t position, int at, int64_t length) {
  if (length <= 0) return;
  std::string piece(size_t(length), '\0');
  SeekFile(s.fileState, s.handle, position);
  ReadBlock(s.fileState, s.handle, piece);
  std::memcpy(&buffer[size_t(at)], piece.data(), piece.size());
  ++s.blockReads;
}

// The upper half moves down and the next 16 KB of the file come after it.
bool SlideForward(ViewerState& s, std::string& buffer) {
  if (s.bufferStart + s.bufferBytes >= s.fileSize) return false;
  std::memmove(&buffer[0], &buffer[kViewHalfBytes], kViewHalfBytes);
  s.bufferStart += kViewHalfBytes;
  const int64_t from = s.bufferStart + kViewHalfBytes;
  // The last piece may be short. For a file of 40000 bytes the first slide sets bufferStart to
  // 16384 and reads 7232 bytes from 32768, so bufferBytes becomes 23616 and the buffer ends
  // exactly at 40000.
  const int64_t length = std::min<int64_t>(kViewHalfBytes, s.fileSize - from);
  LoadPiece(s, buffer, from, kViewHalfBytes, length);
  s.bufferBytes = kViewHalfBytes + length;
  return true;
}

// The lower half moves up and the 16 KB of the file before it come first.
bool SlideBackward(ViewerState& s, std::string& buffer) {
  // bufferStart moves in whole halves, so when it is not 0 it is at least 16384 and cannot drop
  // below 0 here.
  if (s.bufferStart == 0) return false;
  std::memmove(&buffer[kViewHalfBytes], &buffer[0], kViewHalfBytes);
  s.bufferStart -= kViewHalfBytes;
  LoadPiece(s, buffer, s.bufferStart, 0, kViewHalfBytes);
  s.bufferBytes = kViewBufferBytes;
  return true;
}

bool StepForward(ViewerState& s, std::string& buffer) {
  for (int64_t at = s.top;; ++at) {
    const int c = DocumentByte(s, buffer, at);
    if (c < 0) break;
    if (c != '\n') continue;
    if (DocumentByte(s, buffer, at + 1) < 0) break;  // nothing after the last line
    s.top = at + 1;
    ++s.lineNumber;
    return true;
  }
  s.endReached = true;
  return false;
}

bool StepBack(ViewerState& s, std::string& buffer) {
  if (s.top == 0) return false;
  int64_t at = s.top - 2;  // before the line feed that ends the line above
  while (at >= 0 && DocumentByte(s, buffer, at) != '\n') --at;
  // The search stopped on an earlier line feed or at -1, so the new top is just after that line
  // feed or at 0.
  s.top = at + 1;
  --s.lineNumber;
  return true;
}

void StepBackLines(ViewerState& s, std::string& buffer, int lines) {
  for (int i = 0; i < lines && StepBack(s, buffer); ++i) {
  }
}

// One window row from at on: the line's characters with tabs expanded, the
// offset columns skipped, cut to the width; at moves past the line feed.
std::string RowFrom(ViewerState& s, std::string& buffer, int64_t& at) {
  std::string row(kViewColumns, ' ');
  int column = 0;
  bool visible = true;
  for (;;) {
    const int c = DocumentByte(s, buffer, at);
    if (c < 0) break;
    ++at;
    if (c == '\n') break;
    if (!visible) continue;
    if (c == '\r') {
      visible = false;
    } else if (c == '\t') {
      // Tab stops count from the start of the line, not the window's edge, so sliding sideways
      // does not shift them: column 3 goes to 8, column 8 to 16.
      column = (column / s.tabWidth + 1) * s.tabWidth;
    } else {
      if (column >= s.offset && column - s.offset < kViewColumns)
        row[size_t(column - s.offset)] = char(c);
      ++column;
    }
  }
  return row;
}

void DrawPage(Console& con, ViewerState& s, std::string& buffer) {
  int64_t at = s.top;
  for (int row = 0; row < kViewRows; ++row) {
    // A row past the end is still painted, as blanks, to cover what the page before left there.
    std::string text(kViewColumns, ' ');
    if (DocumentByte(s, buffer, at) < 0) {
      s.endReached = true;
    } else {
      text = RowFrom(s, buffer, at);
    }
    PrintAt(con, text, kViewTop + row, kViewLeft, s.textAttr);
  }
}

// Acts on a paging key; true when the page must be drawn again.
bool PagingKey(ViewerState& s, std::string& buffer, int key) {
  switch (key) {
    case kKeyUp:
      // Cleared before the move; DrawPage sets it again if the end is still in view.
      s.endReached = false;
      StepBack(s, buffer);
      return true;
    case kKeyDown:
      return !s.endReached && StepForward(s, buffer);
    case kKeyPgUp:
      s.endReached = false;
      StepBackLines(s, buffer, kPageLines);
      return true;
    case kKeyPgDn:
      if (s.endReached) return false;
      for (int i = 0; i < kPageDownSteps; ++i) {
        if (!StepForward(s, buffer)) {
          StepBackLines(s, buffer, kEndBack);
          return true;
        }
      }
      StepBackLines(s, buffer, kPageDownBack);
      return true;
    case kKeyHome:
      s.top = 0;
      s.lineNumber = 1;
      s.offset = 0;
      s.endReached = false;
      return true;
    case kKeyEnd:
      if (s.endReached) return false;
      // Each step scans to the next line feed, so End reads through the rest of the document.
      while (StepForward(s, buffer)) {
      }
      StepBackLines(s, buffer, kEndBack);
      return true;
    case kKeyLeft:
      if (s.offset == 0) return false;
      --s.offset;
      return true;
    case kKeyRight:
      ++s.offset;
      return true;
    default:
      return false;
  }
}

}  // namespace

DocumentInfo DocumentOf(Document document) {
  switch (document) {
    case Document::LabelInformation: return {"TAPLOG.LBL", "Label Information"};
    case Document::Documentation: return {"TAPLOG.DOC", "Documentation"};
    case Document::Features: return {"TAPLOG.FEA", "Features List"};
    case Document::Support: return {"TAPLOG.SUP", "Support Details"};
  }
  return {"", ""};
}

bool OpenDocument(ViewerState& s, std::string& buffer, const std::string& fileName) {
  s.openError = 0;
  s.handle = -1;
  if (!FileExists(s.fileState, fileName)) {
    // FileExists gives false both for a missing file and for a failed check; the file state tells
    // the two apart.
    s.openError = FileError(s.fileState) ? FileErrorCode(s.fileState) : kErrorFileNotFound;
    return false;
  }
  OpenFileForReading(s.fileState, fileName, s.handle);
  if (FileError(s.fileState)) {
    s.openError = FileErrorCode(s.fileState);
    s.handle = -1;
    return false;
  }
  s.fileSize = std::max<int64_t>(0, FileSize(s.fileState, s.handle));
  buffer.assign(kViewBufferBytes, ' ');
  s.bufferStart = 0;
  s.bufferBytes = std::min<int64_t>(kViewBufferBytes, s.fileSize);
  LoadPiece(s, buffer, 0, 0, s.bufferBytes);
  s.top = 0;
  s.lineNumber = 1;
  s.endReached = false;
  return true;
}

void CloseDocument(ViewerState& s) {
  if (s.handle >= 0) CloseFile(s.fileState, s.handle);
  s.handle = -1;
}

int DocumentByte(ViewerState& s, std::string& buffer, int64_t position) {
  if (position < 0 || position >= s.fileSize) return -1;
  // A distant position takes several slides, one piece read for each.
  while (position >= s.bufferStart + s.bufferBytes)
    if (!SlideForward(s, buffer)) return -1;
  while (position < s.bufferStart)
    if (!SlideBackward(s, buffer)) return -1;
  // Without the cast, bytes from 128 up could come out negative, and 255 would look like the -1
  // that means no byte.
  return static_cast<unsigned char>(buffer[size_t(position - s.bufferStart)]);
}

void ViewFile(Console& con, const std::string& fileName, int& key, int& mode, ViewerState& state,
              std::string& buffer) {
  if (mode == kViewClose) {
    CloseDocument(state);
    return;
  }
  if (mode == kViewOpen) {
    if (!OpenDocument(state, buffer, fileName)) {
      // Esc ends the caller's key loop, which looks only at key.
      key = kKeyEsc;
      mode = kViewClose;
      return;
    }
    DrawPage(con, state, buffer);
    mode = kViewPage;
  }
  // A newly opened document comes through here too, with the key the caller passed in.
  if (PagingKey(state, buffer, key)) DrawPage(con, state, buffer);
  key = IdleReadKey(con);
}

void ShowDocument(Console& con, const Settings& settings, const ColourTable& colours,
                  Document document) {
  const DocumentInfo info = DocumentOf(document);
  const int frame = Colour(colours, 2, 1);
  Window window = OpenWindow(con, 5, 10, 21, 74, kSingleLine, frame, frame);
  PrintAt(con, std::string("  ") + char(24) + "  " + char(25) + "  <ESC>  <F4>print  ", 5, 47,
          Colour(colours, 14, 1));
  ViewerState state;
  state.textAttr = Colour(colours, 15, 1);
  std::string buffer(kViewBufferBytes, ' ');
  int key = kNoKey;
  int mode = kViewOpen;
  ViewFile(con, info.fileName, key, mode, state, buffer);
  while (key != kKeyEsc && key != kKeyF4) ViewFile(con, info.fileName, key, mode, state, buffer);
  // The file is closed before the print dialog, which opens it again with its own state and
  // buffer. After a failed open the handle is -1 and closing does nothing.
  mode = kViewClose;
  ViewFile(con, info.fileName, key, mode, state, buffer);
  if (state.openError != 0) {
    const int text = Colour(colours, 15, 1);
    PrintAt(con, FileErrorText(state.openError) + ": " + info.fileName, 7, 13, text);
    PrintAt(con, "Press any key to close", 9, 13, text);
    WaitKey(con);
  } else if (key == kKeyF4) {
    DocumentPrintDialog(con, settings, colours, info);
  }
  CloseWindow(con, window);
}

}  // namespace taplog
