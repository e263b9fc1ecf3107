// Text helpers: trimming, searching with the ? wildcard, the alphanumeric
// counter used for tape numbers, picture formatting of numbers, plain
// line-drawing for printers, and the text-array moves of the text editor.
//
// Texts are std::string of code-page-437 bytes; characters compare as
// unsigned bytes. Positions count from 1 and 0 means "not found". Truth
// values are -1 (true) and 0 (false). None of these keep any state.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace taplog {

// Blanks and NULs (character 0) both count as blank for the trimming helpers.
std::string Trim(const std::string& text);       // both ends; "" when nothing is left
std::string TrimRight(const std::string& text);  // trailing blanks and NULs only
int IsBlank(const std::string& text);            // -1 for "" or only blanks/NULs, else 0
int LeadingBlanks(const std::string& text);      // blanks and NULs before the first other
int TextLength(const std::string& text);
int FirstCode(const std::string& text);          // code 0-255 of the first character, -1 for ""
// text centred in width columns (blanks on both sides, the odd one on the
// right; cut to width when longer).
std::string Centred(const std::string& text, int width);
// "1 record", "2 records"; plural is the word for any count but 1 (what
// with an "s" when not given).
std::string Counted(unsigned long long count, const std::string& what,
                    const std::string& plural = "");

// Position of the first match of pattern in text at or after start. Letters
// compare without regard to case (ASCII a-z = A-Z only) and ? in the pattern
// matches any character. 0 when start < 1, text is empty, start is beyond the
// end or nothing matches; an empty pattern gives start.
int Find(int start, const std::string& text, const std::string& pattern);

// Position of the last match beginning at or before start (start -1: anywhere;
// a start beyond the end also searches the whole text). Exact comparison, ?
// matches any character. 0 when start is 0 or below -1, the pattern is longer
// than text or nothing matches. An empty pattern matches at start (at the
// last position when start is -1 or beyond the end).
int FindLast(int start, const std::string& text, const std::string& pattern);

// Number of non-overlapping matches scanning from the left (exact, ? matches
// any character); 0 for an empty text or pattern.
int CountMatches(const std::string& text, const std::string& pattern);

// Counts text up by one in place: from the right, characters that are not
// ASCII digits or letters are passed over; 0-8, A-Y, a-y take their successor
// and stop; 9, Z, z become 0, A, a and carry to the left. A carry off the
// left end is dropped (Z99 -> A00): the length never changes.
void IncrementCode(std::string& text);

// Formats a number text (a sign position, blank or -, then digits with at most
// one point, optionally E or D with a signed exponent) right-justified in a
// field as wide as the picture mask: [+][$$][**[$]]{# , .}. Decimals are
// rounded half up on the digits as they stand (no floating point). A value
// too wide shows % in the first position and the rightmost characters after
// it. A mask that breaks the pattern, an empty mask or "+" gives "".
std::string FormatNumber(const std::string& numberText, const std::string& mask);

// The number text begins with, in the number-text form FormatNumber reads:
// blanks and NULs before it skipped, then a sign, digits with at most one
// point and an exponent (E or D, a sign, digits; beyond 99 it counts as 99)
// as far as they go. " 0" when text does not begin with a number. This is
// how a number typed or stored as text is read (COST, the printer codes).
std::string LeadingNumberText(const std::string& text);

// Replaces, in place, every character from 128 up with a plain one for
// printers without line-drawing characters: 176-179, 186, 219-222 -> |;
// 196 -> -; 205, 240 -> =; every other -> +.
void PlainLineDrawing(std::string& text);

int MaxOf(int a, int b);
int MinOf(int a, int b);

// Text arrays. "element" is an index into lines; elements outside the vector
// are left alone (a shift stops at the vector's last element).
//
// InsertLine: elements element+1 .. element+n take the old contents of
// element .. element+n-1 (the old element+n is lost), then element takes
// value. n < 1 does nothing.
void InsertLine(std::vector<std::string>& lines, int element, const std::string& value, int n);
// DeleteLine: elements element .. element+n-1 take the contents of
// element+1 .. element+n (element+n keeps its value). n < 1 does nothing.
void DeleteLine(std::vector<std::string>& lines, int element, int n);
// LastUsedLine: element is the last of n consecutive elements (so they are
// element-n+1 .. element); gives the number 1..n of the last non-empty one
// among them, 0 when all are empty.
int LastUsedLine(const std::vector<std::string>& lines, int element, int n);

// Copies count bytes one at a time: from the first byte up, or when backward
// is not 0 from the last byte down (for an overlapping move to a higher
// address). count < 1 copies nothing.
void CopyBytes(const char* source, char* destination, int count, int backward);

}  // namespace taplog
