/*
 * Edits a fixed-width text on one screen row. Both entry points go to RunField, which works on a
 * copy held in Field, changes it key by key and repaints after a change, until a key arrives that
 * it hands back. The caller's text is written only at that point, while cursor follows the moves
 * through its reference. Insert or overwrite mode shows as the cursor shape, and the shape found
 * at entry is put back at the end.
 */
#include "console/widgets/field_editor.h"

#include "console/screen/console.h"
#include "console/screen/keys.h"

namespace taplog {

namespace {

constexpr int kCursorLinesMask = 0x1F;  // the start line without the cursor-off bit

bool IsBlankChar(char ch) { return ch == ' ' || ch == '\0'; }

// Only a to z change; codes above 127 pass through as they are.
char Capital(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; }

bool NumericChar(int ch) {
  return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'E' ||
         ch == 'e';
}

// Number of characters up to and including the last one that is not blank.
int UsedLength(const std::string& field) {
  int n = static_cast<int>(field.size());
  while (n > 0 && IsBlankChar(field[n - 1])) --n;
  return n;
}

struct Field {
  Console& con;
  std::string chars;  // what the field holds; shown in capitals when asked
  bool capitals;
  int row, column, width;
  int editAttr;

  int Last() const { return column + width - 1; }
  char Shown(char ch) const { return capitals ? Capital(ch) : ch; }

  void Paint(int attr) {
    std::string shown(chars);
    for (char& ch : shown) ch = Shown(ch);
    PrintAt(con, shown, row, column, attr);
  }
  // Cells from the cursor to the end move one place right; the last falls off.
  void OpenGapAt(int offset) {
    // Dropping the last character keeps the length at width: "ABCD" with offset 1 becomes "A BC".
    chars.insert(chars.begin() + offset, ' ');
    chars.pop_back();
  }
  // Cells after the cursor move one place left; the last cell gets a blank.
  void CloseGapAt(int offset) {
    chars.erase(chars.begin() + offset);
    chars.push_back(' ');
  }
  // The column just after the last character, bounded to the field.
  int EndColumn() const {
    const int used = UsedLength(chars);
    if (used == 0) return column;
    // With column 5 and width 10, three used characters give column 8, but a full field gives 14,
    // its last cell, not 15.
    return used >= width ? Last() : column + used;
  }
};

void ShowMode(Console& con, bool insert, int row, int cursor) {
  const bool mono = MonochromeDisplayClass(con);
  if (insert) {
    SetCursorShape(con, mono ? 6 : 3, mono ? 13 : 7);
  } else {
    SetCursorShape(con, mono ? 12 : 6, mono ? 13 : 7);
  }
  LocateCursor(con, row, cursor);
}

void RunField(Console& con, std::string& text, int& length, int& key, int numeric,
              int capitals, int exitAttr, int editAttr, int row, int column, int& cursor,
              bool keepCase) {
  const int width = static_cast<int>(text.size());
  // Must come before the cursor is bounded, since a field without cells has no valid offset.
  if (width == 0) {
    length = 0;
    key = kNoKey;
    return;
  }
  const bool digitsOnly = numeric == 1;
  const bool upper = capitals == 1;
  Field field{con, text, upper, row, column, width, editAttr};
  if (upper && !keepCase) {
    for (char& ch : field.chars) ch = Capital(ch);
  }
  // Taken after any change to capitals, so Alt-R brings back the capitals, not the small letters
  // first passed in.
  const std::string passedIn = field.chars;
  field.Paint(editAttr);

  // Keeps offset within 0 to width - 1, which the indexing and the gap functions rely on.
  if (cursor < column) cursor = column;
  if (cursor > field.Last()) cursor = field.Last();
  const int entryStart = con.cursorStart, entryEnd = con.cursorEnd;
  // Shape 3-7 gives 4 and starts in insert mode, 6-7 gives 1 and overwrites. As the entry shape is
  // restored on leaving, a change made with Ins does not by itself reach the next call.
  bool insert = (entryEnd & kCursorLinesMask) - (entryStart & kCursorLinesMask) >= 4;
  ShowMode(con, insert, row, cursor);

  int leave = kNoKey;
  while (leave == kNoKey) {
    const int k = NextKey(con);
    const int offset = cursor - column;
    if (k >= 32 && k <= 255) {
      if (digitsOnly && !NumericChar(k)) continue;
      if (insert) field.OpenGapAt(offset);
      // In insert mode this fills the blank just opened; in overwrite mode it replaces the
      // character under the cursor.
      field.chars[offset] = upper ? Capital(static_cast<char>(k)) : static_cast<char>(k);
      field.Paint(editAttr);
      if (cursor == field.Last()) {
        // The character is already stored and painted, so the caller gets its code as a signal to
        // move on, and the cursor stays put.
        leave = k;
      } else {
        ++cursor;
      }
    } else if (k == kKeyBackspace) {
      if (cursor == column) {
        leave = k;
      } else {
        --cursor;
        // offset still belongs to the old cursor column, so offset - 1 is the cell the cursor has
        // just moved to.
        field.CloseGapAt(offset - 1);
        field.Paint(editAttr);
      }
    } else if (k >= 1 && k <= 31) {
      // Backspace (8) also lies in this range, so it has to be tested first.
      leave = k;
    } else if (k == kKeyDel) {
      field.CloseGapAt(offset);
      field.Paint(editAttr);
    } else if (k == kKeyLeft) {
      if (cursor == column) leave = k; else --cursor;
    } else if (k == kKeyRight) {
      if (cursor == field.Last()) leave = k; else ++cursor;
    } else if (k == kKeyHome) {
      cursor = column;
    } else if (k == kKeyEnd) {
      cursor = field.EndColumn();
    } else if (k == kKeyIns) {
      insert = !insert;
    } else if (k == kKeyAltC) {
      field.chars.assign(width, ' ');
      field.Paint(editAttr);
      cursor = column;
    } else if (k == kKeyAltR) {
      field.chars = passedIn;
      field.Paint(editAttr);
    } else {
      leave = k;
    }
    // Skipped on leaving: no leaving key moves the cursor, and the entry shape is about to return.
    if (leave == kNoKey) ShowMode(con, insert, row, cursor);
  }

  key = leave;
  length = UsedLength(field.chars);
  text = field.chars;
  PaintArea(con, row, column, row, field.Last(), exitAttr);
  SetCursorShape(con, entryStart, entryEnd);
}

}  // namespace

void EditField(Console& con, std::string& text, int& length, int& key, int numeric,
               int capitals, int exitAttr, int editAttr, int row, int column, int& cursor) {
  RunField(con, text, length, key, numeric, capitals, exitAttr, editAttr, row, column, cursor,
           false);
}

void EditFieldKeepingCase(Console& con, std::string& text, int& length, int& key, int numeric,
                          int capitals, int exitAttr, int editAttr, int row, int column,
                          int& cursor) {
  RunField(con, text, length, key, numeric, capitals, exitAttr, editAttr, row, column, cursor,
           true);
}

}  // namespace taplog
