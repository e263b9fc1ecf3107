// The console: an 80 x 25 grid of cells (code-page-437 character and
// attribute byte), a hardware-like cursor, the keyboard as key codes (see
// keys.h), the speaker and the 18.2 Hz clock.
//
// Every screen of the program draws through these operations; they work on
// the in-memory grid and the backend (backend.h) shows it: on the real
// terminal, or in memory for tests. Output reaches the backend whenever the
// program reads the keyboard or waits, so a frame is everything drawn
// between two reads.
//
// Coordinates are (row, column) from 1. Operations do not clip: text that
// runs past column 80 continues on the next row. Attribute 255 means
// "characters only": the cells keep their attributes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace taplog {

class ConsoleBackend;

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kCharactersOnly = 255;
constexpr int kShadowAttribute = 8;
constexpr int kFieldAttribute = 112;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

// Save buffer: character in the low byte, attribute in the high byte, row by
// row from the top, each row from the left.
using SaveBuffer = std::vector<uint16_t>;

struct Console {
  std::vector<Cell> cells = std::vector<Cell>(kScreenRows * kScreenColumns);
  int cursorRow = 1;
  int cursorColumn = 1;
  bool cursorVisible = true;
  int cursorStart = 6;   // scan lines of the cursor shape, cell of 8 lines
  int cursorEnd = 7;
  ConsoleBackend* backend = nullptr;  // not owned
  // The speaker sounds the tune it last started until this tick; a tune
  // asked for before then is dropped (PlayTune).
  int64_t tuneEndTick = 0;
  // Called, with the exit code the end asks for, when a look at the
  // keyboard finds the input ended (KeyboardState::endCode). The program
  // sets it to end there; without it, or when it returns, the read gives
  // kKeyInputEnded (keys.h) at once, as every later one does.
  std::function<void(int exitCode)> onInputEnd;
};

// A console drawing on the given backend.
void AttachBackend(Console& con, ConsoleBackend& backend);

// Screen output.
void PrintAt(Console& con, const std::string& text, int row, int column, int attr);
void PrintAtCursor(Console& con, const std::string& text, int attr);
void FillArea(Console& con, int top, int left, int bottom, int right, int attr, int ch);
// Box styles of DrawBox, JoinFrame and OpenWindow (3 and 4 mix the two
// weights; any other value draws the frame with that character).
constexpr int kSingleLine = 1;
constexpr int kDoubleLine = 2;
// The attribute bit that makes a cell blink.
constexpr int kBlink = 128;

void DrawBox(Console& con, int top, int left, int bottom, int right, int style, int attr);
// Joins a frame of style 1-4 on the rectangle to the rules drawn across its
// inside: an edge cell (not a corner) that a line inside points at becomes
// the piece with the frame's own arms plus one towards it, where code page
// 437 has that piece. Every other frame cell stays plain, whatever lies
// outside: a window drawn over the list keeps its own edges and corners.
// Characters only; worked out afresh from the style each time, so a second
// call after the inside changed drops joins to rules that are gone.
void JoinFrame(Console& con, int top, int left, int bottom, int right, int style);
// As JoinFrame, for a box hung with its top edge on a line (a pull-down on
// the list's top frame under the menu bar): its top corners also join that
// line where it goes on beside the box.
void JoinHungFrame(Console& con, int top, int left, int bottom, int right, int style);
void PaintArea(Console& con, int top, int left, int bottom, int right, int attr);
void PrintRows(Console& con, const std::string* lines, int count, int start, int width,
               int attr);
void PrintRowsColoured(Console& con, const std::string* lines, const std::string* colours,
                       int count, int start, int width, int page);
void ScrollAreaUp(Console& con, int top, int left, int bottom, int right, int n, int page);
void ScrollAreaDown(Console& con, int top, int left, int bottom, int right, int n, int page);
void ScrollAreaLeft(Console& con, int top, int left, int bottom, int right, int n, int page);
void ScrollAreaRight(Console& con, int top, int left, int bottom, int right, int n, int page);

// Clears the whole screen to blanks in the plain attribute 7 and puts the
// cursor at (1, 1).
void ClearScreen(Console& con);
// Teletype output for the plain start-up and fatal screens: writes text at
// the cursor in attribute 7 and leaves the cursor behind it; PrintLine then
// moves the cursor to column 1 of the next row (scrolling the screen up at
// the bottom).
void PrintText(Console& con, const std::string& text);
void PrintLine(Console& con, const std::string& text = "");

// Save and restore.
int AreaCells(int top, int left, int bottom, int right);
void SaveArea(Console& con, int top, int left, int bottom, int right, SaveBuffer& buffer);
void RestoreArea(Console& con, int top, int left, int bottom, int right,
                 const SaveBuffer& buffer);

// The window convention: save the window and its shadow, paint the shadow
// (one row below, two columns right), fill, frame (plain: it joins nothing
// outside); CloseWindow restores. The shadow is attribute 8 unless a window
// asks for its own. A window that draws rules across its inside calls
// JoinWindowFrame after drawing them (and after erasing them).
struct Window {
  int top = 0, left = 0, bottom = 0, right = 0;
  int style = 0;
  SaveBuffer saved;
};
Window OpenWindow(Console& con, int top, int left, int bottom, int right, int style,
                  int frameAttr, int fillAttr, int shadowAttr = kShadowAttribute);
void JoinWindowFrame(Console& con, const Window& window);
void CloseWindow(Console& con, Window& window);

// Cursor and display.
void CursorOn(Console& con);
void CursorOff(Console& con);
void LocateCursor(Console& con, int row, int column);
void SetCursorShape(Console& con, int startLine, int endLine);
void ScreenInfo(Console& con, int& mode, int& page, int& pageBytes, int& rows, int& columns);
// True on the monochrome display class (cursor cell of 14 scan lines).
bool MonochromeDisplayClass(Console& con);

// Keyboard. Once the input has ended (the terminal gone, a terminating
// signal: backend.h), every read ends at once: the console calls
// onInputEnd, then gives kKeyInputEnded (KeysWaiting 0).
int WaitKey(Console& con);       // discards type-ahead, then waits for one key
void DiscardTypeAhead(Console& con);  // the keys waiting go (Alt presses still count)
int NextKey(Console& con);       // the next key, waiting for it; type-ahead is kept
int ReadKey(Console& con);       // the next waiting key, or 0; does not wait
int IdleReadKey(Console& con);   // as ReadKey, for a loop that has nothing else to do
                                 // until input comes: with nothing waiting it blocks
                                 // until a key, an Alt press or release, or a redraw
int KeyReady(Console& con);      // the waiting key, left waiting, or 0
int KeysWaiting(Console& con);   // 0-15
int AltHeld(Console& con);       // -1 while Alt is held, else 0
// True where a lone press and release of Alt reaches the program (the kitty
// keyboard protocol, the test console); elsewhere F10 does its job.
bool LoneAltSeen(Console& con);

// Sound and time. PlayTune starts tune 1-10 and returns at once: the
// program goes on, keys are read, while it sounds. One tune sounds at a
// time: one asked for while another still sounds is dropped, so a burst of
// bells (a paste of refused keys) costs no time and sounds as one. Any
// other number plays nothing.
void PlayTune(Console& con, int tune);
void DelayTicks(Console& con, int ticks);

// Sends everything drawn so far to the backend.
void Flush(Console& con);

// Cell access for painters and tests.
Cell& CellAt(Console& con, int row, int column);
std::string RowText(const Console& con, int row);  // 80 raw characters

}  // namespace taplog
