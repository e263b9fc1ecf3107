// EditText: a small word-wrapping editor for a few lines of free text in a
// rectangle of the screen (the record form's description and awards).
//
// Text: lines[1] .. lines[N], N = lines.size() - 1 (element 0 is not used).
// The window shows `height` rows from `firstLine` and `width` columns from
// `firstColumn`; its top-left cell is where the screen cursor stands when
// the window is opened. With a margin other than 0, lines wrap: a line never
// grows past the margin while a following line can take the words (line N
// and a text with no free line keep their excess; nothing is lost).
//
// The editor is driven one key at a time, so its caller sees every key first:
//   action 1 (open): fixes the window, re-wraps the whole text, draws it, acts
//     on the key handed in (0 for none); gives key 0 and action 3.
//   action 3 (continue): acts on the key handed in (0 for none), then reads
//     one key without waiting into key (0 when none is waiting). To let the
//     editor act on a key it handed back, call again with it unchanged.
//   action 5 (close): leaves the overwrite cursor shape; gives action 1.
// Keys are the console's key codes (character code, or minus the scan code).
//
// Keys: characters (insert or overwrite), Backspace and Del (joining lines at
// their ends), Enter (splits in insert mode while a line is free, else goes
// to the next line), Tab and Shift-Tab (tab stops; insert mode inserts and
// deletes blanks), the arrows (a second waiting arrow of the same kind is
// taken too), Home, End, Ctrl-Left and Ctrl-Right (word-wise), PgUp, PgDn,
// Ctrl-Home and Ctrl-End (the window's first and last row), Ctrl-PgUp and
// Ctrl-PgDn (start and end of the text), Ins, Ctrl-Y (delete the line),
// Ctrl-N (insert an empty line while the last line is free), Ctrl-P (the next
// key is typed as a character, so character 20 can be typed: a forced break
// for the wrapping). Esc, other control characters and other keys without a
// character do nothing: they are the caller's.
//
// Lines never grow beyond lineLimit (the stored field's width): a key whose
// effect would make any line longer than that is refused with the bell and
// changes nothing, so what the window shows is what gets stored. The cursor
// stays within lines 1..N and columns 1..lineLimit; with wrapping on it may
// also stand just after a line that fills the limit (a blank typed at its
// end puts it there, and the next word typed goes on to the next line).
// Trailing blanks are removed from a line the cursor leaves after editing it.
//
// The window record lives for the run: the cursor, the view and the insert
// mode carry over from one visit of the field to the next. A caller that
// opens it on another text calls StartAtTextTop first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace taplog {

struct Console;

struct TextWindow {
  // Set by the caller.
  int height = 3;
  int width = 60;
  int margin = 59;   // the longest a wrapped line may be; 0 turns wrapping off
  int tabWidth = 4;
  int textAttr = 112;
  int lineLimit = 255;  // the longest any line may become
  // The caller's own mark of whose text the window was last opened on (the
  // record form keeps the record number there); the editor never reads it.
  uint32_t textOf = 0;

  // Kept by the editor.
  int topRow = 1, leftColumn = 1;  // screen cell of the window's first row and column
  int firstLine = 1, firstColumn = 1;
  int cursorLine = 1, cursorColumn = 1;
  bool insert = true;
  int lastUsedLine = 0;
  bool literalNext = false;  // Ctrl-P was the last key
  bool lineEdited = false;   // the cursor line was changed since the cursor came to it
};

constexpr int kTextOpen = 1;
constexpr int kTextContinue = 3;
constexpr int kTextClose = 5;

void EditText(Console& con, std::vector<std::string>& lines, int& key, int& action,
              TextWindow& window);

// The cursor and the view go to line 1, column 1, for a window that is to
// open on another text; the insert mode and the rest of the record stay.
void StartAtTextTop(TextWindow& window);

}  // namespace taplog
