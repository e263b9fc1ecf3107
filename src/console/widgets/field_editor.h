// EditField: the one-line field editor every dialog builds on. It edits
// text in place on the screen at (row, column), as wide as text is long
// (the field never scrolls and text keeps its length), and hands back every
// key it does not handle itself; the caller decides whether to stay in the
// field (call again with the same text and cursor), move on or close.
//
// Keys it handles: characters 32-255 (typed at the cursor; the numeric flag
// lets only 0-9 + - . E e through), Del, Backspace (except on the first
// column), Left and Right (except at the field's ends), Home, End, Ins
// (insert or overwrite), Alt-C (blank the field), Alt-R (the text as it was
// passed in). It leaves with:
//   - the character typed into the field's last column (its code);
//   - 8 for Backspace on the first column, -75 / -77 for Left / Right at the
//     first / last column;
//   - any other control character 1-31 and any other key without a
//     character (arrows Up and Down, PgUp, function keys, Shift-Tab ...).
//
// On leaving: text holds the field's characters (capitals where the
// capitals flag asked for them), length counts up to the last character
// that is not a blank (blanks and NULs count as blank), cursor is the
// cursor's screen column, the field is painted in the exit attribute and
// the cursor shape of entry is back.
//
// A call starts in insert mode when the cursor shape at entry is at least
// four scan lines tall, else in overwrite mode; the mode shows as the cursor
// shape (insert 3-7, overwrite 6-7; 6-13 and 12-13 on the monochrome display
// class). Flags count as set only when they are exactly 1. Keys typed ahead
// are kept: every key reaches the field. Showing and hiding the cursor is
// the caller's (CursorOn before, CursorOff after). An empty text returns at
// once with key 0, writing nothing.
#pragma once

#include <string>

namespace taplog {

struct Console;

void EditField(Console& con, std::string& text, int& length, int& key, int numeric,
               int capitals, int exitAttr, int editAttr, int row, int column, int& cursor);

// As EditField, but with the capitals flag set the letters already in text
// keep their case unless they are typed again: the field shows capitals and
// what is typed becomes capitals, while a stored small letter that the user
// only moved past (or shifted by typing or deleting around it) stays small in
// text. The record form edits TAPENO and TITLE this way.
void EditFieldKeepingCase(Console& con, std::string& text, int& length, int& key, int numeric,
                          int capitals, int exitAttr, int editAttr, int row, int column,
                          int& cursor);

}  // namespace taplog
