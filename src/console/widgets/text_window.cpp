/*
 * Edits an array of lines in a scrolling window, handling at most one key action per call of
 * EditText. The text and the window settings belong to the caller and carry the state from call to
 * call; an Editor is built anew around references to them. Handle copies both, lets Act change
 * them, then keeps the result or puts the copies back, scrolls to the cursor and draws. The text
 * starts at lines[1]. A window has to be opened before keys are continued, and closing it makes
 * the next call open again.
 */
#include "console/widgets/text_window.h"

#include <algorithm>

#include "console/base/text.h"
#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "console/screen/speaker.h"
#include "console/widgets/text_wrap.h"

namespace taplog {

namespace {

constexpr int kLongestLine = 255;
constexpr int kCtrlN = 14;
constexpr int kCtrlP = 16;
constexpr int kCtrlY = 25;
constexpr int kDeletedLineAttr = 112;
constexpr int kSmallestMargin = 10;

int Length(const std::string& text) { return static_cast<int>(text.size()); }

std::string Blanks(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

// Positions count from 1; any position beyond the end is a delimiter.
bool Delimiter(const std::string& line, int position) {
  if (position < 1 || position > Length(line)) return true;
  static const std::string kDelimiters = " ^*()[]-=+,.<>/\\";
  return kDelimiters.find(line[position - 1]) != std::string::npos;
}

int LongestLine(const std::vector<std::string>& lines) {
  int longest = 0;
  for (size_t k = 1; k < lines.size(); ++k) longest = std::max(longest, Length(TrimRight(lines[k])));
  return longest;
}

struct Editor {
  Console& con;
  std::vector<std::string>& lines;
  TextWindow& w;
  // Number of the last line; lines holds N + 1 elements.
  int N;
  bool refused = false;  // the key was refused; the bell sounds

  bool Wrapping() const { return w.margin != 0; }
  std::string& Cursor() { return lines[w.cursorLine]; }
  void CountUsedLines() { w.lastUsedLine = LastUsedLine(lines, N, N); }

  // The text as the wrapping sees it: the lines, the margin and the cursor.
  WrappedText Text() {
    return WrappedText{lines, N, w.margin, w.cursorLine, w.cursorColumn, w.lastUsedLine};
  }
  void InsertLineAt(int j, const std::string& value) {
    WrappedText text = Text();
    InsertTextLine(text, j, value);
  }
  void DeleteLineAt(int j) {
    WrappedText text = Text();
    DeleteTextLine(text, j);
  }
  void ForwardWrap(int k) {
    WrappedText text = Text();
    taplog::ForwardWrap(text, k);
  }
  int PullUp(int k) {
    WrappedText text = Text();
    return taplog::PullUp(text, k);
  }
  void Rewrap() {
    WrappedText text = Text();
    RewrapText(text);
  }

  // The cursor goes to another line; the one it leaves loses its trailing
  // blanks when it was edited.
  void GoToLine(int line) {
    // Callers may pass a line outside the text, as the clamp brings it in. An edited line must be
    // trimmed before cursorLine changes, since Cursor() follows cursorLine.
    line = std::clamp(line, 1, N);
    if (line == w.cursorLine) return;
    if (w.lineEdited) Cursor() = TrimRight(Cursor());
    w.cursorLine = line;
    w.lineEdited = false;
  }
  // The last column the cursor may stand on: the line limit, and with
  // wrapping one more, just after a line that fills it (a blank typed there
  // leaves the cursor where the next word begins, which the wrap carries on).
  int LastColumn() const { return Wrapping() ? w.lineLimit + 1 : w.lineLimit; }
  void SetColumn(int column) { w.cursorColumn = std::clamp(column, 1, LastColumn()); }

  // --- keys ---

  void Type(int ch) {
    std::string& line = Cursor();
    const int c = w.cursorColumn;
    // On the last line with wrapping there is no line below to carry a word to, so a full line
    // takes no more. The line limit itself is checked afterwards in Handle.
    if (Length(line) > kLongestLine || c > kLongestLine ||
        (Wrapping() && w.cursorLine == N && Length(line) >= w.margin)) {
      refused = true;
      return;
    }
    const bool onText = c <= Length(line);
    // Fills the gap up to the cursor: with 3 characters and the cursor at column 8, 4 blanks are
    // added and the new character becomes the eighth. onText has to be taken before this.
    if (Length(line) < c) line.append(static_cast<size_t>(c - 1 - Length(line)), ' ');
    w.lineEdited = true;
    if (w.insert && onText) {
      line.insert(line.begin() + (c - 1), static_cast<char>(ch));
      if (Wrapping()) ForwardWrap(w.cursorLine);
    } else {
      if (c <= Length(line)) {
        line[c - 1] = static_cast<char>(ch);
      } else {
        line.push_back(static_cast<char>(ch));
      }
      if (Wrapping() && c > w.margin) ForwardWrap(w.cursorLine);
    }
    CountUsedLines();
    ++w.cursorColumn;
    w.lineEdited = true;
  }

  void Backspace() {
    std::string& line = Cursor();
    const int c = w.cursorColumn;
    if (c > 1) {
      w.cursorColumn = c - 1;
      const int at = c - 1;  // the character now under the cursor
      // Past the end of the line just the cursor moves. With abcd and the cursor at column 3,
      // insert mode leaves acd, while overwrite mode puts a blank in place of the b.
      if (at <= Length(line)) {
        w.lineEdited = true;
        if (w.insert) {
          line.erase(at - 1, 1);
          if (Wrapping()) PullUp(w.cursorLine);
        } else if (at == Length(line)) {
          line.pop_back();
        } else {
          line[at - 1] = ' ';
        }
      }
      return;
    }
    if (w.cursorLine == 1) return;
    const int k = w.cursorLine;
    // A copy, because the element is overwritten below and its old length gives the cursor its
    // place: 10 characters and a spacing of 1 put it at column 12, where the joined text begins.
    const std::string previous = lines[k - 1];
    const int spacing = SentenceSpacing(previous);
    lines[k - 1] = previous + Blanks(spacing) + lines[k];
    DeleteLineAt(k);
    w.cursorLine = k - 1;
    w.cursorColumn = Length(previous) + spacing + 1;
    w.lineEdited = true;
    if (Wrapping()) ForwardWrap(k - 1);
  }

  void Enter() {
    if (w.cursorLine == N) return;
    const std::string line = Cursor();
    const int c = w.cursorColumn;
    const int indent = LeadingBlanks(line);
    // Splitting needs a free line at the end. If two blanks and "one two" are split at column 7,
    // the line keeps "one", and "two" moves down with the same indent and the cursor at column 3.
    // Otherwise Enter just moves down.
    if (w.insert && w.lastUsedLine < N) {
      const int cut = std::min(c - 1, Length(line));
      const int newIndent = std::min(indent, c - 1);
      Cursor() = TrimRight(line.substr(0, cut));
      InsertLineAt(w.cursorLine + 1, Blanks(newIndent) + TrimRight(line.substr(cut)));
      w.cursorLine += 1;
      w.cursorColumn = newIndent + 1;
      w.lineEdited = true;
      return;
    }
    GoToLine(w.cursorLine + 1);
    if (!line.empty() || indent > 0) SetColumn(indent + 1);
  }

  void Tab() {
    const int c = w.cursorColumn;
    // Stops stand one past multiples of the width: with 8, column 1 goes to 9 and 9 to 17. The cap
    // at 255 - tabWidth can fall at or before the cursor, and then Tab does nothing.
    const int stop = std::min(((c - 1) / w.tabWidth + 1) * w.tabWidth + 1, 255 - w.tabWidth);
    if (stop <= c || (Wrapping() && stop > w.margin) || stop > w.lineLimit) return;
    std::string& line = Cursor();
    if (w.insert && c <= Length(line)) {
      line.insert(static_cast<size_t>(c - 1), Blanks(stop - c));
      w.lineEdited = true;
      if (Wrapping()) ForwardWrap(w.cursorLine);
    }
    w.cursorColumn = stop;
  }

  void ShiftTab() {
    const int c = w.cursorColumn;
    // The stop before the cursor: with width 8, column 17 goes to 9, 10 to 9 and 9 to 1. In insert
    // mode the characters in between are erased, provided the line reaches up to the cursor.
    const int stop = c <= 1 ? 1 : ((c - 2) / w.tabWidth) * w.tabWidth + 1;
    std::string& line = Cursor();
    if (w.insert && Length(line) >= c - 1 && stop < c) {
      line.erase(static_cast<size_t>(stop - 1), static_cast<size_t>(c - stop));
      w.lineEdited = true;
      if (Wrapping()) PullUp(w.cursorLine);
    }
    w.cursorColumn = stop;
  }

  // 2 when the next waiting key is the same one (it is taken), else 1.
  int Repeat(int key) {
    if (KeyReady(con) != key) return 1;
    ReadKey(con);
    return 2;
  }

  void Left() {
    if (w.cursorColumn > 1) {
      SetColumn(w.cursorColumn - Repeat(kKeyLeft));
    } else if (Wrapping() && w.cursorLine > 1) {
      GoToLine(w.cursorLine - 1);
      SetColumn(w.margin);
    }
  }

  void Right() {
    const int column = std::min(w.cursorColumn + Repeat(kKeyRight), LastColumn());
    // Beyond the margin the cursor moves to the next line; on the last line GoToLine stays put, so
    // it returns to column 1 there.
    if (Wrapping() && column > w.margin) {
      GoToLine(w.cursorLine + 1);
      w.cursorColumn = 1;
    } else {
      SetColumn(column);
    }
  }

  void Home() {
    const int after = LeadingBlanks(Cursor()) + 1;
    w.cursorColumn = w.cursorColumn == after ? 1 : std::min(after, LastColumn());
  }

  void End() {
    const std::string& line = Cursor();
    SetColumn(Length(line) + std::max(SentenceSpacing(line), 1));
  }

  void WordLeft() {
    int line = w.cursorLine;
    // Searches back from just left of the cursor, over line ends if need be, to a character of a
    // word, then to where that word starts. In "one two" with the cursor at column 5, it passes
    // the blank and lands on column 1.
    int p = w.cursorColumn - 1;
    for (;;) {
      while (p >= 1 && Delimiter(lines[line], p)) --p;
      if (p >= 1) break;
      if (line == 1) {
        p = 1;
        break;
      }
      --line;
      p = Length(lines[line]);
    }
    while (p > 1 && !Delimiter(lines[line], p - 1)) --p;
    GoToLine(line);
    SetColumn(p);
  }

  void WordRight() {
    int line = w.cursorLine;
    int p = w.cursorColumn + 1;
    while (p <= Length(lines[line]) && !Delimiter(lines[line], p)) ++p;
    while (p <= Length(lines[line]) && Delimiter(lines[line], p)) ++p;
    if (p > Length(lines[line])) {
      if (line < w.lastUsedLine) {
        ++line;
        p = 1;
        while (p <= Length(lines[line]) && Delimiter(lines[line], p)) ++p;
        p = std::min(p, Length(lines[line]) + 1);
      } else {
        // On the last used line there is no further word: the cursor goes just past the text, but
        // not to the left of where it was.
        p = std::max(w.cursorColumn, Length(lines[line]) + 1);
      }
    }
    GoToLine(line);
    SetColumn(p);
  }

  void PageUp() {
    if (w.firstLine <= 1) return;
    w.firstLine = std::max(1, w.firstLine - w.height);
    GoToLine(w.cursorLine - w.height);
  }

  void PageDown() {
    if (N - 2 * w.height < w.firstLine) {
      const int row = w.cursorLine - w.firstLine;
      w.firstLine = std::max(1, N - w.height + 1);
      GoToLine(w.firstLine + row);
    } else {
      w.firstLine += w.height;
      GoToLine(w.cursorLine + w.height);
    }
  }

  void Del() {
    std::string& line = Cursor();
    const int c = w.cursorColumn;
    if (c <= Length(line)) {
      line.erase(static_cast<size_t>(c - 1), 1);
      w.lineEdited = true;
      if (Wrapping()) PullUp(w.cursorLine);
      return;
    }
    if (w.cursorLine == N) return;  // nothing follows the last line
    const int k = w.cursorLine;
    std::string next = lines[k + 1];
    next.erase(0, static_cast<size_t>(LeadingBlanks(next)));
    // The cursor is past the text here, so the count is not negative, and the next line's text
    // lands at the cursor's column.
    line.append(static_cast<size_t>(c - 1 - Length(line)), ' ');
    line += next;
    DeleteLineAt(k + 1);
    w.lineEdited = true;
    if (Wrapping()) {
      ForwardWrap(k);
      PullUp(k);
    }
  }

  void DeleteCursorLine() {
    if (w.cursorLine > w.lastUsedLine) return;
    const int row = w.topRow + w.cursorLine - w.firstLine;
    PaintArea(con, row, w.leftColumn, row, w.leftColumn + w.width - 1, kDeletedLineAttr);
    DelayTicks(con, 1);
    DeleteLineAt(w.cursorLine);
    // The line that now stands under the cursor has not been edited, so it must not be trimmed
    // when the cursor leaves.
    w.lineEdited = false;
  }

  void Act(int key) {
    if (key == kNoKey) return;
    // After Ctrl-P, codes 1 to 255 go in as characters, control codes included. Other keys clear
    // the flag and act as usual.
    if (w.literalNext) {
      w.literalNext = false;
      if (key >= 1 && key <= 255) {
        Type(key);
        return;
      }
    }
    if (key >= 32 && key <= 255) {
      Type(key);
      return;
    }
    switch (key) {
      case kKeyBackspace: Backspace(); break;
      case kKeyEnter: Enter(); break;
      case kKeyTab: Tab(); break;
      case kKeyShiftTab: ShiftTab(); break;
      case kKeyUp: GoToLine(w.cursorLine - Repeat(kKeyUp)); break;
      case kKeyDown: GoToLine(w.cursorLine + Repeat(kKeyDown)); break;
      case kKeyLeft: Left(); break;
      case kKeyRight: Right(); break;
      case kKeyHome: Home(); break;
      case kKeyEnd: End(); break;
      case kKeyCtrlLeft: WordLeft(); break;
      case kKeyCtrlRight: WordRight(); break;
      case kKeyPgUp: PageUp(); break;
      case kKeyPgDn: PageDown(); break;
      case kKeyCtrlHome: GoToLine(w.firstLine); break;
      case kKeyCtrlEnd: GoToLine(w.firstLine + w.height - 1); break;
      case kKeyCtrlPgUp:
        GoToLine(1);
        w.cursorColumn = 1;
        w.firstLine = 1;
        w.firstColumn = 1;
        break;
      case kKeyCtrlPgDn:
        if (N - w.height >= w.firstLine && w.lastUsedLine > 0) {
          GoToLine(w.lastUsedLine);
          SetColumn(Length(Cursor()) + 1);
        }
        break;
      case kKeyIns: w.insert = !w.insert; break;
      case kKeyDel: Del(); break;
      case kCtrlY: DeleteCursorLine(); break;
      case kCtrlN:
        if (w.lastUsedLine < N) {
          const int line = w.cursorLine;
          InsertLineAt(line, "");
          w.cursorLine = line;  // on the new empty line
          w.lineEdited = false;
        }
        break;
      case kCtrlP: w.literalNext = true; break;
      default: break;  // the caller's keys
    }
  }

  // Acts on key; a key that would make a line longer than the limit (or
  // that typing refuses) is undone and answered with the bell.
  void Handle(int key) {
    if (key == kNoKey) return;
    const std::vector<std::string> linesBefore = lines;
    const TextWindow windowBefore = w;
    const int longestBefore = LongestLine(lines);
    refused = false;
    Act(key);
    const int longest = LongestLine(lines);
    // Both tests matter: text that was too long when it came in can still be edited as long as its
    // longest line does not grow. With a limit of 60, a 61st character on a full line is undone.
    if (longest > w.lineLimit && longest > longestBefore) {
      lines = linesBefore;
      w = windowBefore;
      refused = true;
    }
    if (refused) PlayTune(con, kAlertTune);
    // Actions may leave the cursor past the last column, as Type can by stepping on, so it is
    // brought back before scrolling and drawing use it.
    w.cursorLine = std::clamp(w.cursorLine, 1, N);
    w.cursorColumn = std::clamp(w.cursorColumn, 1, LastColumn());
    ScrollToCursor();
    Draw();
  }

  // --- the window ---

  // The column after a line that fills the limit shows just right of the
  // window rather than scrolling it.
  void ScrollToCursor() {
    const int column = std::min(w.cursorColumn, w.lineLimit);
    if (column > w.firstColumn + w.width - 1) {
      w.firstColumn = column - w.width + 1;
    } else if (column < w.firstColumn) {
      w.firstColumn = std::max(1, column - w.width + 1);
    }
    if (w.cursorLine > w.firstLine + w.height - 1) {
      w.firstLine = w.cursorLine - w.height + 1;
    } else if (w.cursorLine < w.firstLine) {
      w.firstLine = w.cursorLine;
    }
  }

  void ShowMode() {
    const bool mono = MonochromeDisplayClass(con);
    const int last = mono ? 13 : 7;
    // The shape shows the mode: with 7 as the last line, insert mode gives 3 to 7 and overwriting
    // 6 to 7.
    SetCursorShape(con, w.insert ? last / 2 : last - 1, last);
  }

  void Draw() {
    const int shown = std::max(0, std::min(w.height, N - w.firstLine + 1));
    // PrintRows is given no position, so the cursor has to be at the window's corner first.
    LocateCursor(con, w.topRow, w.leftColumn);
    if (shown > 0) PrintRows(con, &lines[w.firstLine], shown, w.firstColumn, w.width, w.textAttr);
    if (shown < w.height) {
      FillArea(con, w.topRow + shown, w.leftColumn, w.topRow + w.height - 1,
               w.leftColumn + w.width - 1, w.textAttr, ' ');
    }
    ShowMode();
    LocateCursor(con, w.topRow + w.cursorLine - w.firstLine,
                 std::min(kScreenColumns, w.leftColumn + w.cursorColumn - w.firstColumn));
  }

  void Open() {
    w.topRow = con.cursorRow;
    w.leftColumn = con.cursorColumn;
    w.height = std::clamp(w.height, 1, kScreenRows - w.topRow + 1);
    w.width = std::clamp(w.width, 1, kScreenColumns + 1 - w.leftColumn);
    if (w.margin != 0) w.margin = std::clamp(w.margin, kSmallestMargin, kLongestLine);
    w.lineLimit = std::clamp(w.lineLimit, 1, kLongestLine);
    w.tabWidth = std::max(w.tabWidth, 1);
    w.firstLine = std::clamp(w.firstLine, 1, N);
    w.firstColumn = std::max(w.firstColumn, 1);
    w.cursorLine = std::clamp(w.cursorLine, 1, N);
    // The margin and lineLimit must be clamped before this, because LastColumn() depends on them.
    w.cursorColumn = std::clamp(w.cursorColumn, 1, LastColumn());
    w.literalNext = false;
    w.lineEdited = false;
    CountUsedLines();
    if (Wrapping()) {
      // A re-wrap that would push a line past the limit would lose text when
      // it is stored: the text is then shown as it was given.
      const std::vector<std::string> given = lines;
      const int longestGiven = LongestLine(lines);
      Rewrap();
      const int longest = LongestLine(lines);
      if (longest > w.lineLimit && longest > longestGiven) {
        lines = given;
        CountUsedLines();
      }
    }
    // A cursor below the page is pulled up to its last row, but for one above it the page moves;
    // columns go the same way.
    w.cursorLine = std::min(w.cursorLine, w.firstLine + w.height - 1);
    if (w.cursorLine < w.firstLine) w.firstLine = w.cursorLine;
    w.cursorColumn = std::min(w.cursorColumn, w.firstColumn + w.width - 1);
    if (w.cursorColumn < w.firstColumn) w.firstColumn = w.cursorColumn;
    Draw();
  }
};

}  // namespace

void EditText(Console& con, std::vector<std::string>& lines, int& key, int& action,
              TextWindow& window) {
  // At least lines[1] must exist, so that N is 1 or more and the clamps to 1..N have a proper
  // range.
  if (lines.size() < 2) lines.resize(2);
  Editor editor{con, lines, window, static_cast<int>(lines.size()) - 1};
  if (action == kTextClose) {
    const int last = MonochromeDisplayClass(con) ? 13 : 7;
    SetCursorShape(con, last - 1, last);
    if (window.lineEdited) lines[window.cursorLine] = TrimRight(lines[window.cursorLine]);
    window.lineEdited = false;
    action = kTextOpen;
    key = kNoKey;
    return;
  }
  if (action == kTextOpen) {
    editor.Open();
    editor.Handle(key);
    key = kNoKey;
    action = kTextContinue;
    return;
  }
  // The key passed in is acted on first, then the next one is read and handed back, so the caller
  // can see or change it before passing it in again.
  editor.Handle(key);
  key = IdleReadKey(con);
}

void StartAtTextTop(TextWindow& window) {
  window.firstLine = window.firstColumn = 1;
  window.cursorLine = window.cursorColumn = 1;
}

}  // namespace taplog
