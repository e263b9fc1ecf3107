#include "console/screen/console.h"

#include <algorithm>
#include <stdexcept>

#include "console/screen/backend.h"
#include "console/screen/keys.h"
#include "console/screen/speaker.h"

namespace taplog {
namespace {

constexpr int kTypeAheadSize = 15;
constexpr int kPlainAttribute = 7;
constexpr int kColourTextMode = 3;
constexpr int kMonochromeTextMode = 7;
constexpr int kPageBytes = 4096;
constexpr int kCursorOffBit = 0x20;  // in the start line: the cursor is hidden

// The number of text columns of the display, read on every cell access like
// the display's own row length.
int Columns(const Console&) { return kScreenColumns; }

// The cell at (row, column) without clipping: column 81 is column 1 of the
// next row. Null outside the screen.
Cell* CellPtr(Console& con, int row, int column) {
  long index = static_cast<long>(row - 1) * Columns(con) + (column - 1);
  if (index < 0 || index >= static_cast<long>(con.cells.size())) return nullptr;
  return &con.cells[index];
}

void Put(Console& con, int row, int column, int ch, int attr) {
  Cell* cell = CellPtr(con, row, column);
  if (cell == nullptr) return;
  cell->ch = static_cast<uint8_t>(ch);
  if (attr != kCharactersOnly) cell->attr = static_cast<uint8_t>(attr);
}

struct Frame {
  int horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};

Frame FrameOf(int style) {
  switch (style) {
    case 1: return {196, 179, 218, 191, 192, 217};
    case 2: return {205, 186, 201, 187, 200, 188};
    case 3: return {205, 179, 213, 184, 212, 190};
    case 4: return {196, 186, 214, 183, 211, 189};
    default: return {style, style, style, style, style, style};
  }
}

// Characters first to first + width - 1 (from 0) of text, blank beyond its end.
char CharOf(const std::string& text, int position) {
  return position >= 0 && position < static_cast<int>(text.size()) ? text[position] : ' ';
}

// Moves the rectangle's cells by (dRow, dColumn) within it; cells the move
// leaves behind keep their attribute and get a blank.
void ScrollArea(Console& con, int top, int left, int bottom, int right, int dRow,
                int dColumn) {
  int height = bottom - top + 1, width = right - left + 1;
  if (height <= 0 || width <= 0) return;
  std::vector<Cell> copy;
  copy.reserve(static_cast<size_t>(height) * width);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      Cell* cell = CellPtr(con, r, c);
      copy.push_back(cell ? *cell : Cell{});
    }
  }
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      Cell* cell = CellPtr(con, r, c);
      if (cell == nullptr) continue;
      int fromRow = r - dRow, fromColumn = c - dColumn;
      if (fromRow < top || fromRow > bottom || fromColumn < left || fromColumn > right) {
        cell->ch = ' ';
      } else {
        *cell = copy[static_cast<size_t>(fromRow - top) * width + (fromColumn - left)];
      }
    }
  }
}

// The teletype's line feed: down one row, scrolling the screen at the bottom.
void NewLine(Console& con) {
  con.cursorColumn = 1;
  if (con.cursorRow < kScreenRows) {
    ++con.cursorRow;
    return;
  }
  ScrollAreaUp(con, 1, 1, kScreenRows, kScreenColumns, 1, 0);
  PaintArea(con, kScreenRows, 1, kScreenRows, kScreenColumns, kPlainAttribute);
}

// --- keyboard ---

ConsoleBackend& BackendOf(Console& con) {
  if (con.backend == nullptr) throw std::logic_error("console has no backend");
  return *con.backend;
}

bool IsKey(const InputEvent& event) { return event.kind == InputEvent::Kind::kKey; }

void ApplyAlt(KeyboardState& keyboard, const InputEvent& event) {
  keyboard.altDown = event.kind == InputEvent::Kind::kAltDown;
}

// A character typed that code page 437 has no form for reaches no program:
// it is taken out of the input as it arrives and answered with the bell
// (one bell for all that arrived together).
void RefuseForeignCharacters(Console& con) {
  std::deque<InputEvent>& pending = BackendOf(con).keyboard.pending;
  const auto foreign = [](const InputEvent& event) {
    return IsKey(event) && event.key == kKeyForeignCharacter;
  };
  const auto kept = std::remove_if(pending.begin(), pending.end(), foreign);
  if (kept == pending.end()) return;
  pending.erase(kept, pending.end());
  PlayTune(con, kAlertTune);
}

bool InputGoesOn(Console& con) { return BackendOf(con).keyboard.endCode < 0; }

// A read that finds the input ended: the program hears of it first (and may
// end there), then the read gives kKeyInputEnded.
int EndOfInput(Console& con) {
  if (con.onInputEnd) con.onInputEnd(BackendOf(con).keyboard.endCode);
  return kKeyInputEnded;
}

// Shows what was drawn and takes in what has arrived; false once the input
// has ended.
bool LookAtKeyboard(Console& con) {
  Flush(con);
  BackendOf(con).CollectInput();
  if (!InputGoesOn(con)) return false;
  RefuseForeignCharacters(con);
  return true;
}

// Asks the backend for input when nothing is waiting; false once the input
// has ended.
bool AskForInput(Console& con, int timeoutMs) {
  ConsoleBackend& backend = BackendOf(con);
  if (!InputGoesOn(con)) return false;
  if (!backend.keyboard.pending.empty()) return true;
  backend.AwaitInput(timeoutMs);
  if (!InputGoesOn(con)) return false;
  RefuseForeignCharacters(con);
  return true;
}

// The keys waiting go (Alt presses still count); false once the input has
// ended.
bool DropTypeAhead(Console& con) {
  if (!LookAtKeyboard(con)) return false;
  KeyboardState& keyboard = BackendOf(con).keyboard;
  keyboard.keyAlt = false;
  for (const InputEvent& event : keyboard.pending) {
    if (!IsKey(event)) ApplyAlt(keyboard, event);
  }
  keyboard.pending.clear();
  return true;
}

// The step every read takes: an Alt press or release at the head of the
// input takes a read of its own, which returns no key, so that a program
// polling once per pass sees Alt down before the key typed with it and sees
// a lone Alt press and release at all. Otherwise the head key is returned
// (and removed when take is set).
int HeadKey(KeyboardState& keyboard, bool take) {
  if (keyboard.pending.empty()) return kNoKey;
  InputEvent head = keyboard.pending.front();
  if (!IsKey(head)) {
    ApplyAlt(keyboard, head);
    keyboard.pending.pop_front();
    return kNoKey;
  }
  if (take) {
    keyboard.pending.pop_front();
    keyboard.keyAlt = head.alt;
  }
  return head.key;
}

int ReadOneKey(Console& con, int timeoutMs) {
  if (!LookAtKeyboard(con)) return EndOfInput(con);
  KeyboardState& keyboard = BackendOf(con).keyboard;
  keyboard.keyAlt = false;
  if (!AskForInput(con, timeoutMs)) return EndOfInput(con);
  return HeadKey(keyboard, true);
}

}  // namespace

void AttachBackend(Console& con, ConsoleBackend& backend) { con.backend = &backend; }

// --- screen output ---

void PrintAt(Console& con, const std::string& text, int row, int column, int attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    Put(con, row, column + static_cast<int>(i), static_cast<unsigned char>(text[i]), attr);
  }
}

void PrintAtCursor(Console& con, const std::string& text, int attr) {
  PrintAt(con, text, con.cursorRow, con.cursorColumn, attr);
}

void FillArea(Console& con, int top, int left, int bottom, int right, int attr, int ch) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) Put(con, r, c, ch, attr);
  }
}

void DrawBox(Console& con, int top, int left, int bottom, int right, int style, int attr) {
  Frame f = FrameOf(style);
  for (int c = left + 1; c < right; ++c) {
    Put(con, top, c, f.horizontal, attr);
    Put(con, bottom, c, f.horizontal, attr);
  }
  for (int r = top + 1; r < bottom; ++r) {
    Put(con, r, left, f.vertical, attr);
    Put(con, r, right, f.vertical, attr);
  }
  Put(con, top, left, f.topLeft, attr);
  Put(con, top, right, f.topRight, attr);
  Put(con, bottom, left, f.bottomLeft, attr);
  Put(con, bottom, right, f.bottomRight, attr);
}

void PaintArea(Console& con, int top, int left, int bottom, int right, int attr) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (Cell* cell = CellPtr(con, r, c)) cell->attr = static_cast<uint8_t>(attr);
    }
  }
}

void PrintRows(Console& con, const std::string* lines, int count, int start, int width,
               int attr) {
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < width; ++k) {
      Put(con, con.cursorRow + i, con.cursorColumn + k,
          static_cast<unsigned char>(CharOf(lines[i], start - 1 + k)), attr);
    }
  }
}

void PrintRowsColoured(Console& con, const std::string* lines, const std::string* colours,
                       int count, int start, int width, int /*page*/) {
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < width; ++k) {
      Cell* cell = CellPtr(con, con.cursorRow + i, con.cursorColumn + k);
      if (cell == nullptr) continue;
      int position = start - 1 + k;
      cell->ch = static_cast<unsigned char>(CharOf(lines[i], position));
      if (position >= 0 && position < static_cast<int>(colours[i].size())) {
        cell->attr = static_cast<unsigned char>(colours[i][position]);
      }
    }
  }
}

void ScrollAreaUp(Console& con, int top, int left, int bottom, int right, int n, int) {
  if (n > 0) ScrollArea(con, top, left, bottom, right, -n, 0);
}

void ScrollAreaDown(Console& con, int top, int left, int bottom, int right, int n, int) {
  if (n > 0) ScrollArea(con, top, left, bottom, right, n, 0);
}

void ScrollAreaLeft(Console& con, int top, int left, int bottom, int right, int n, int) {
  if (n > 0) ScrollArea(con, top, left, bottom, right, 0, -n);
}

void ScrollAreaRight(Console& con, int top, int left, int bottom, int right, int n, int) {
  if (n > 0) ScrollArea(con, top, left, bottom, right, 0, n);
}

void ClearScreen(Console& con) {
  std::fill(con.cells.begin(), con.cells.end(), Cell{' ', kPlainAttribute});
  con.cursorRow = 1;
  con.cursorColumn = 1;
}

void PrintText(Console& con, const std::string& text) {
  for (char ch : text) {
    if (ch == '\n') {
      NewLine(con);
      continue;
    }
    if (ch == '\r') {
      con.cursorColumn = 1;
      continue;
    }
    Put(con, con.cursorRow, con.cursorColumn, static_cast<unsigned char>(ch),
        kPlainAttribute);
    if (++con.cursorColumn > kScreenColumns) NewLine(con);
  }
}

void PrintLine(Console& con, const std::string& text) {
  PrintText(con, text);
  NewLine(con);
}

// --- save and restore ---

int AreaCells(int top, int left, int bottom, int right) {
  return (bottom - top + 1) * (right - left + 1);
}

void SaveArea(Console& con, int top, int left, int bottom, int right, SaveBuffer& buffer) {
  size_t cells = static_cast<size_t>(std::max(0, AreaCells(top, left, bottom, right)));
  if (buffer.size() < cells) buffer.resize(cells);
  size_t i = 0;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c, ++i) {
      Cell* cell = CellPtr(con, r, c);
      buffer[i] = cell ? static_cast<uint16_t>(cell->ch | (cell->attr << 8)) : 0;
    }
  }
}

void RestoreArea(Console& con, int top, int left, int bottom, int right,
                 const SaveBuffer& buffer) {
  size_t i = 0;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right && i < buffer.size(); ++c, ++i) {
      if (Cell* cell = CellPtr(con, r, c)) {
        cell->ch = static_cast<uint8_t>(buffer[i] & 0xFF);
        cell->attr = static_cast<uint8_t>(buffer[i] >> 8);
      }
    }
  }
}

Window OpenWindow(Console& con, int top, int left, int bottom, int right, int style,
                  int frameAttr, int fillAttr, int shadowAttr) {
  Window window{top, left, bottom, right, style, {}};
  SaveArea(con, top, left, bottom + 1, right + 2, window.saved);
  PaintArea(con, top + 1, left + 2, bottom + 1, right + 2, shadowAttr);
  FillArea(con, top, left, bottom, right, fillAttr, ' ');
  DrawBox(con, top, left, bottom, right, style, frameAttr);
  return window;
}

void JoinWindowFrame(Console& con, const Window& window) {
  JoinFrame(con, window.top, window.left, window.bottom, window.right, window.style);
}

void CloseWindow(Console& con, Window& window) {
  RestoreArea(con, window.top, window.left, window.bottom + 1, window.right + 2,
              window.saved);
  window.saved.clear();
  window.saved.shrink_to_fit();
}

// --- cursor and display ---

void CursorOn(Console& con) {
  con.cursorVisible = true;
  con.cursorStart &= ~kCursorOffBit;
}

void CursorOff(Console& con) { con.cursorVisible = false; }

void LocateCursor(Console& con, int row, int column) {
  con.cursorRow = row;
  con.cursorColumn = column;
}

void SetCursorShape(Console& con, int startLine, int endLine) {
  con.cursorStart = startLine;
  con.cursorEnd = endLine;
}

void ScreenInfo(Console& con, int& mode, int& page, int& pageBytes, int& rows, int& columns) {
  mode = MonochromeDisplayClass(con) ? kMonochromeTextMode : kColourTextMode;
  page = 0;
  pageBytes = kPageBytes;
  rows = kScreenRows;
  columns = Columns(con);
}

bool MonochromeDisplayClass(Console& con) {
  return con.backend != nullptr && con.backend->Monochrome();
}

// --- keyboard ---

void DiscardTypeAhead(Console& con) {
  if (!DropTypeAhead(con)) EndOfInput(con);
}

int WaitKey(Console& con) {
  if (!DropTypeAhead(con)) return EndOfInput(con);
  KeyboardState& keyboard = BackendOf(con).keyboard;
  for (;;) {
    if (!AskForInput(con, kWaitForKey)) return EndOfInput(con);
    int key = HeadKey(keyboard, true);
    if (key != kNoKey) return key;
  }
}

int NextKey(Console& con) {
  for (;;) {
    int key = ReadOneKey(con, kWaitForKey);
    if (key != kNoKey) return key;
  }
}

int ReadKey(Console& con) { return ReadOneKey(con, kNoWait); }

// Waits until something arrives; but when the key read last came with Alt
// on a terminal that reports no Alt events (Alt counted as held for that key
// only), it only takes what has already arrived, so that the program sees
// Alt go before the next key is typed.
int IdleReadKey(Console& con) {
  KeyboardState& keyboard = BackendOf(con).keyboard;
  if (!keyboard.keyAlt) return ReadOneKey(con, kWaitIdle);
  if (!LookAtKeyboard(con)) return EndOfInput(con);
  keyboard.keyAlt = false;
  return HeadKey(keyboard, true);
}

int KeyReady(Console& con) {
  if (!LookAtKeyboard(con) || !AskForInput(con, kNoWait)) return EndOfInput(con);
  return HeadKey(BackendOf(con).keyboard, false);
}

int KeysWaiting(Console& con) {
  if (!LookAtKeyboard(con)) {
    EndOfInput(con);
    return 0;
  }
  const KeyboardState& keyboard = BackendOf(con).keyboard;
  int keys = 0;
  for (const InputEvent& event : keyboard.pending) {
    if (!IsKey(event)) break;
    ++keys;
  }
  return std::min(keys, kTypeAheadSize);
}

int AltHeld(Console& con) {
  const KeyboardState& keyboard = BackendOf(con).keyboard;
  return keyboard.altDown || keyboard.keyAlt ? -1 : 0;
}

bool LoneAltSeen(Console& con) { return BackendOf(con).SeesLoneAlt(); }

// --- sound and time ---

void PlayTune(Console& con, int tune) {
  if (TuneNotes(tune).empty()) return;
  ConsoleBackend& backend = BackendOf(con);
  const int64_t now = backend.Ticks();
  if (now < con.tuneEndTick) return;  // the speaker is busy: this one is dropped
  backend.Sound(tune);
  con.tuneEndTick = now + TuneTicks(tune);
}

void DelayTicks(Console& con, int ticks) {
  if (ticks <= 0) return;
  Flush(con);
  ConsoleBackend& backend = BackendOf(con);
  backend.WaitUntilTick(backend.Ticks() + ticks);
}

void Flush(Console& con) {
  if (con.backend != nullptr) con.backend->Present(con);
}

// --- cell access ---

Cell& CellAt(Console& con, int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    throw std::out_of_range("CellAt(" + std::to_string(row) + ", " + std::to_string(column) +
                            ") is off the screen");
  }
  return *CellPtr(con, row, column);
}

std::string RowText(const Console& con, int row) {
  if (row < 1 || row > kScreenRows) return std::string();
  std::string text(kScreenColumns, ' ');
  for (int c = 0; c < kScreenColumns; ++c) {
    text[c] = static_cast<char>(con.cells[(row - 1) * kScreenColumns + c].ch);
  }
  return text;
}

}  // namespace taplog
