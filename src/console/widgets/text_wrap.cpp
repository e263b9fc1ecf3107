/*
 * Reflows the numbered lines in place, moving words between neighbouring lines and taking the
 * cursor along with them. RewrapText goes down the text: at each line that is not empty
 * ForwardWrap pushes excess down, then PullUp draws words back up, and the walk goes on after the
 * line PullUp stopped at. lastUsedLine is recounted as lines change, because it decides whether a
 * line is still free and where the text ends.
 */
#include "console/widgets/text_wrap.h"

#include <algorithm>

#include "console/base/text.h"

namespace taplog {

namespace {

constexpr char kBreakMark = 20;

int Length(const std::string& text) { return static_cast<int>(text.size()); }

std::string Blanks(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

int WordCount(const std::string& text) {
  int words = 0;
  for (int i = 0; i < Length(text); ++i) {
    if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) ++words;
  }
  return words;
}

void CountUsedLines(WrappedText& t) {
  t.lastUsedLine = LastUsedLine(t.lines, t.lastLine, t.lastLine);
}

// Where the text carried from line k begins (from 1; beyond the line's end
// when nothing is carried). A forced break within the margin is removed.
int CarriedStart(WrappedText& t, int k) {
  std::string& line = t.lines[k];
  const size_t markAt = line.find(kBreakMark);
  // The mark may stand one column past the margin, since the text before it then just fills the
  // line. Removing it puts the following text at its column: in "ab", mark, "cd" the carried text
  // starts at 3.
  if (markAt != std::string::npos && static_cast<int>(markAt) + 1 <= t.margin + 1) {
    const int m = static_cast<int>(markAt) + 1;
    line.erase(markAt, 1);
    if (t.cursorLine == k && t.cursorColumn > m) --t.cursorColumn;
    return m;
  }
  // Looking one column past the margin lets a word that ends exactly on it stay; with no blank
  // there, the word itself is cut at the margin.
  int start = FindLast(t.margin + 1, line, " ");
  if (start == 0) start = t.margin + 1;
  while (start <= Length(line) && line[start - 1] == ' ') ++start;
  return start;
}

// The longest beginning of next that ends with a word and fits in room (all
// of it when it fits whole); its length.
int PieceThatFits(const std::string& next, int room) {
  if (Length(next) <= room) return Length(next);
  int take = 0;
  for (int p = 1; p <= room && p <= Length(next); ++p) {
    if (next[p - 1] != ' ' && (p == Length(next) || next[p] == ' ')) take = p;
  }
  return take;
}

}  // namespace

int SentenceSpacing(const std::string& piece) {
  if (piece.empty() || piece.back() == ' ') return 0;
  const char last = piece.back();
  return last == '.' || last == '!' || last == '?' ? 2 : 1;
}

void InsertTextLine(WrappedText& t, int j, const std::string& value) {
  InsertLine(t.lines, j, value, t.lastLine - j);
  t.lines[j] = value;  // also on line N, where nothing moves down
  if (t.cursorLine >= j && t.cursorLine < t.lastLine) ++t.cursorLine;
  CountUsedLines(t);
}

void DeleteTextLine(WrappedText& t, int j) {
  DeleteLine(t.lines, j, t.lastLine - j);
  t.lines[t.lastLine].clear();
  // A cursor on line j keeps its line number and so lands on the text that moved up.
  if (t.cursorLine > j) --t.cursorLine;
  CountUsedLines(t);
}

void ForwardWrap(WrappedText& t, int k) {
  for (; k >= 1 && k <= t.lastLine; ++k) {
    if (Length(t.lines[k]) <= t.margin && t.lines[k].find(kBreakMark) == std::string::npos) {
      return;
    }
    const int carriedStart = CarriedStart(t, k);
    if (k == t.lastLine) return;  // line N keeps its excess
    const std::string& line = t.lines[k];
    if (carriedStart > Length(line)) continue;
    const std::string carried = line.substr(carriedStart - 1);
    const std::string before = TrimRight(line.substr(0, carriedStart - 1));
    std::string& next = t.lines[k + 1];
    // A next line that is empty, or begins with a blank or a mark, must not be joined, so the
    // carried text gets a line of its own in front of it.
    if (!next.empty() && next[0] != ' ' && next[0] != kBreakMark) {
      const int spacing = SentenceSpacing(carried);
      next = carried + Blanks(spacing) + next;
      if (t.cursorLine == k + 1) t.cursorColumn += Length(carried) + spacing;
    } else if (t.lastUsedLine < t.lastLine) {
      InsertTextLine(t, k + 1, carried);
    } else {
      return;  // no free line: the text stays where it is
    }
    t.lines[k] = before;
    // Done after the join or insertion, which would otherwise shift this cursor a second time.
    // With carriedStart 7, column 9 becomes column 3 of the next line.
    if (t.cursorLine == k && t.cursorColumn >= carriedStart) {
      t.cursorLine = k + 1;
      t.cursorColumn -= carriedStart - 1;
    }
    CountUsedLines(t);
  }
}

int PullUp(WrappedText& t, int k) {
  const int start = k;
  for (;;) {
    CountUsedLines(t);
    if (k >= t.lastUsedLine || IsBlank(t.lines[k])) return k;
    std::string& next = t.lines[k + 1];
    next.erase(std::remove(next.begin(), next.end(), kBreakMark), next.end());
    if (next.empty() || next[0] == ' ') return k;  // a new paragraph
    std::string& line = t.lines[k];
    const int spacing = SentenceSpacing(line);
    const int take = PieceThatFits(next, t.margin - Length(line) - spacing);
    if (take == 0) {
      ++k;
      continue;
    }
    const std::string piece = next.substr(0, static_cast<size_t>(take));
    // With margin 20, "one two" above "three four five" has room for 12 characters, so two words
    // fit and nothing moves; "three" alone would be joined.
    if (k == start && WordCount(piece) > 1) return k;
    const int joinedAt = Length(line) + spacing;
    line += Blanks(spacing) + piece;
    std::string rest = next.substr(static_cast<size_t>(take));
    const int lead = LeadingBlanks(rest);
    rest.erase(0, static_cast<size_t>(lead));
    if (t.cursorLine == k + 1) {
      if (t.cursorColumn <= take) {
        t.cursorLine = k;
        t.cursorColumn += joinedAt;
      } else {
        // A cursor in the blanks dropped from the front would otherwise fall below column 1.
        t.cursorColumn = std::max(1, t.cursorColumn - take - lead);
      }
    }
    next = rest;
    if (next.empty()) {
      DeleteTextLine(t, k + 1);
      continue;  // the same line again, with the next line's words
    }
    ++k;
  }
}

void RewrapText(WrappedText& t) {
  CountUsedLines(t);
  for (int k = 1; k <= t.lastUsedLine;) {
    if (t.lines[k].empty()) {
      ++k;
      continue;
    }
    ForwardWrap(t, k);
    k = std::max(k, PullUp(t, k)) + 1;
    CountUsedLines(t);
  }
}

}  // namespace taplog
