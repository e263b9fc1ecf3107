// The word wrapping of the text editor window (text_window.h), over lines
// 1..N of a text whose lines may be at most `margin` characters long:
//   - the forward wrap breaks a line that is too long (or holds a forced
//     break, character 20) at its last blank within the margin and carries
//     the rest to the front of the next line, or onto a new line while one is
//     free; the last line, and a text with no free line, keep their excess;
//   - the pull-up fills a short line with the words of the line below, up to
//     the margin, unless that line begins with a blank (a new paragraph); on
//     the line it starts from it takes a single word only.
// Joined pieces are separated by the sentence spacing: two blanks after
// ".", "!" or "?", none after a blank or nothing, else one. The cursor moves
// with the text it stands on.
#pragma once

#include <string>
#include <vector>

namespace taplog {

struct WrappedText {
  std::vector<std::string>& lines;  // lines[1..lastLine]
  int lastLine;                     // N
  int margin;
  int& cursorLine;
  int& cursorColumn;
  int& lastUsedLine;  // kept up to date by every operation here
};

int SentenceSpacing(const std::string& piece);

// Line j gets value and lines j..N-1 move down (line N must be free).
void InsertTextLine(WrappedText& text, int j, const std::string& value);
// Lines after j move up; line N becomes empty.
void DeleteTextLine(WrappedText& text, int j);

void ForwardWrap(WrappedText& text, int k);
// Gives the line the pull-up stopped at.
int PullUp(WrappedText& text, int k);
// Every used line in turn: the forward wrap, then the pull-up.
void RewrapText(WrappedText& text);

}  // namespace taplog
