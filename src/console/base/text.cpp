/*
 * Turns byte strings into other strings, positions, counts or truth values, and shifts or copies
 * lines and bytes within storage the caller owns. The searches and the match counter share one
 * matcher, which works on 0-based offsets, while the public positions count from 1. Number
 * formatting is a chain: the mask is parsed, the number text becomes two digit strings, those are
 * rounded, then grouped, signed and padded. Digits stay text throughout, so binary floating point
 * never alters a value. Nothing is remembered between calls.
 */
#include "console/base/text.h"

#include <algorithm>

namespace taplog {
namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char FoldCase(char c) { return IsLower(c) ? char(c - 'a' + 'A') : c; }

// Whether pattern matches text at 0-based offset at (the pattern must fit).
bool MatchesAt(const std::string& text, size_t at, const std::string& pattern,
               bool ignoreCase) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    char p = pattern[i];
    char t = text[at + i];
    if (p == '?') continue;
    if (ignoreCase ? FoldCase(p) != FoldCase(t) : p != t) return false;
  }
  return true;
}

}  // namespace

std::string Trim(const std::string& text) {
  size_t first = 0;
  while (first < text.size() && IsBlankChar(text[first])) ++first;
  size_t end = text.size();
  while (end > first && IsBlankChar(text[end - 1])) --end;
  return text.substr(first, end - first);
}

std::string TrimRight(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsBlankChar(text[end - 1])) --end;
  return text.substr(0, end);
}

// An empty text counts as blank because all_of is true for an empty range.
int IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), IsBlankChar) ? -1 : 0;
}

int LeadingBlanks(const std::string& text) {
  int n = 0;
  while (n < int(text.size()) && IsBlankChar(text[n])) ++n;
  return n;
}

int TextLength(const std::string& text) { return int(text.size()); }

int FirstCode(const std::string& text) {
  // Without the unsigned cast, a byte such as 200 would come out negative where char is signed and
  // could be confused with the -1 for an empty text.
  return text.empty() ? -1 : int(static_cast<unsigned char>(text[0]));
}

int Find(int start, const std::string& text, const std::string& pattern) {
  const int length = int(text.size());
  if (start < 1 || length == 0 || start > length) return 0;
  if (pattern.empty()) return start;
  // The last 1-based start at which the whole pattern still fits. For a pattern longer than text
  // it is 0 or less, so the loop does not run and the result is 0.
  const int lastCandidate = length - int(pattern.size()) + 1;
  for (int p = start; p <= lastCandidate; ++p)
    if (MatchesAt(text, size_t(p - 1), pattern, true)) return p;
  return 0;
}

int FindLast(int start, const std::string& text, const std::string& pattern) {
  const int length = int(text.size());
  if (start == 0 || start < -1 || length == 0) return 0;
  if (int(pattern.size()) > length) return 0;
  if (start == -1 || start > length) start = length;
  if (pattern.empty()) return start;
  // Lowers the start until the pattern fits, which MatchesAt relies on. For "AB" in "ABAB" with
  // start -1, start becomes 4, the candidate min(4, 3) = 3, and 3 is the match.
  const int lastCandidate = std::min(start, length - int(pattern.size()) + 1);
  for (int p = lastCandidate; p >= 1; --p)
    if (MatchesAt(text, size_t(p - 1), pattern, false)) return p;
  return 0;
}

int CountMatches(const std::string& text, const std::string& pattern) {
  if (text.empty() || pattern.empty()) return 0;
  int count = 0;
  size_t at = 0;
  while (at + pattern.size() <= text.size()) {
    if (MatchesAt(text, at, pattern, false)) {
      ++count;
      // Stepping over the whole match keeps matches from overlapping: "AA" is counted once in
      // "AAA" and twice in "AAAA".
      at += pattern.size();
    } else {
      ++at;
    }
  }
  return count;
}

void IncrementCode(std::string& text) {
  // The decrement sits in the test so that the unsigned index can reach 0 without wrapping inside
  // the body. A continue carries to the next character on the left and a plain step returns:
  // "A-99" becomes "B-00", the hyphen being passed over.
  for (size_t i = text.size(); i-- > 0;) {
    char& c = text[i];
    if (c == '9') { c = '0'; continue; }
    if (c == 'Z') { c = 'A'; continue; }
    if (c == 'z') { c = 'a'; continue; }
    if (IsDigit(c) || IsUpper(c) || IsLower(c)) {
      ++c;
      return;
    }
  }
}

void PlainLineDrawing(std::string& text) {
  for (char& ch : text) {
    // Where char is signed, bytes from 128 up are negative, so the range tests below need the
    // unsigned value.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 128) continue;
    if ((c >= 176 && c <= 179) || c == 186 || (c >= 219 && c <= 222))
      ch = '|';
    else if (c == 196)
      ch = '-';
    else if (c == 205 || c == 240)
      ch = '=';
    else
      ch = '+';
  }
}

// Picture formatting. The number's digits are kept as text so that rounding
// works on them exactly as written.
namespace {

struct NumberDigits {
  bool negative = false;
  std::string integer;   // without leading zeros; "" for a magnitude below 1
  std::string fraction;  // digits after the point
};

// What ReadPicture learns from a mask. width is the length of the whole mask, so signs, dollars,
// commas and the point all count towards the finished field.
struct Picture {
  size_t width = 0;
  bool plus = false;
  bool dollar = false;
  bool starFill = false;
  bool point = false;
  int decimals = 0;
  int integerPositions = 0;
  int commas = 0;
};

// Reads a number text; whatever does not fit the form ends the reading.
NumberDigits ReadNumberText(const std::string& numberText) {
  NumberDigits n;
  size_t i = 0;
  while (i < numberText.size() && numberText[i] == ' ') ++i;
  if (i < numberText.size() && (numberText[i] == '-' || numberText[i] == '+')) {
    n.negative = numberText[i] == '-';
    ++i;
  }
  std::string digits;
  // Index in digits before which the point falls; -1 while none has been seen. A second point ends
  // the reading.
  int pointAt = -1;
  for (; i < numberText.size(); ++i) {
    const char c = numberText[i];
    if (IsDigit(c)) {
      digits += c;
    } else if (c == '.' && pointAt < 0) {
      pointAt = int(digits.size());
    } else {
      break;
    }
  }
  if (pointAt < 0) pointAt = int(digits.size());
  if (i < numberText.size() && (FoldCase(numberText[i]) == 'E' || FoldCase(numberText[i]) == 'D')) {
    ++i;
    int sign = 1;
    if (i < numberText.size() && (numberText[i] == '-' || numberText[i] == '+')) {
      sign = numberText[i] == '-' ? -1 : 1;
      ++i;
    }
    int exponent = 0;
    // The cap of 400 bounds both the integer and the zeros that the exponent can add below.
    for (; i < numberText.size() && IsDigit(numberText[i]); ++i)
      exponent = std::min(exponent * 10 + (numberText[i] - '0'), 400);
    pointAt += sign * exponent;
  }
  // Zeros are added so that the point falls inside the digit string. "1.5E-3" gives digits "15"
  // and point 1 - 3 = -2; two zeros in front make "0015" with the point at 0, so the fraction is
  // "0015".
  if (pointAt < 0) {
    digits.insert(0, size_t(-pointAt), '0');
    pointAt = 0;
  }
  if (pointAt > int(digits.size())) digits.append(size_t(pointAt) - digits.size(), '0');
  n.integer = digits.substr(0, size_t(pointAt));
  n.fraction = digits.substr(size_t(pointAt));
  n.integer.erase(0, n.integer.find_first_not_of('0') == std::string::npos
                         ? n.integer.size()
                         : n.integer.find_first_not_of('0'));
  return n;
}

bool ReadPicture(const std::string& mask, Picture& pic) {
  pic.width = mask.size();
  size_t i = 0;
  if (i < mask.size() && mask[i] == '+') { pic.plus = true; ++i; }
  // i may equal the mask's length here; compare then sees an empty piece and reports no match
  // instead of throwing.
  if (mask.compare(i, 2, "$$") == 0) {
    pic.dollar = true;
    pic.integerPositions += 2;
    i += 2;
  }
  if (mask.compare(i, 2, "**") == 0) {
    pic.starFill = true;
    pic.integerPositions += 2;
    i += 2;
    if (i < mask.size() && mask[i] == '$') { pic.dollar = true; ++i; }
  }
  for (; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '#') {
      if (pic.point) ++pic.decimals; else ++pic.integerPositions;
    } else if (c == '.' && !pic.point) {
      pic.point = true;
    } else if (c == ',' && !pic.point) {
      // A comma must be followed by #, a point or the end of the mask, so two commas in a row
      // reject it.
      const char next = i + 1 < mask.size() ? mask[i + 1] : '#';
      if (next != '#' && next != '.') return false;
      ++pic.commas;
      ++pic.integerPositions;
    } else {
      return false;
    }
  }
  return !(mask.empty() || mask == "+");
}

// Rounds half up to the given number of decimals on the digit texts.
void RoundTo(NumberDigits& n, int decimals) {
  const size_t keep = size_t(decimals);
  if (n.fraction.size() <= keep) {
    n.fraction.append(keep - n.fraction.size(), '0');
    return;
  }
  const bool up = n.fraction[keep] >= '5';
  n.fraction.resize(keep);
  if (!up) return;
  // Integer and kept decimals are joined so that a carry can cross the point. 9.995 at two
  // decimals gives "999", which turns to "000" and gains a leading 1; "1000" is then split into
  // "10" and "00".
  std::string all = n.integer + n.fraction;
  size_t i = all.size();
  while (i > 0) {
    --i;
    if (all[i] != '9') { ++all[i]; break; }
    all[i] = '0';
    if (i == 0) { all.insert(0, 1, '1'); break; }
  }
  if (all.empty()) all = "1";  // no digits kept at all: the carry is the 1
  n.integer = all.substr(0, all.size() - keep);
  n.fraction = all.substr(all.size() - keep);
}

std::string GroupThousands(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in where the digits still to come are a multiple of three: "1234567" gets one
    // before the 2 and one before the 5.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string FormatNumber(const std::string& numberText, const std::string& mask) {
  Picture pic;
  if (!ReadPicture(mask, pic)) return "";
  NumberDigits n = ReadNumberText(numberText);
  RoundTo(n, pic.decimals);
  std::string integer = pic.commas == 1 ? GroupThousands(n.integer) : n.integer;
  // Values below 1 have an empty integer part and show a 0 only if the mask has a position before
  // the point: 0.5 is "0.50" under "#.##" but ".50" under ".##".
  if (integer.empty() && pic.integerPositions > 0) integer = "0";
  std::string body = integer + (pic.point ? "." : "") + n.fraction;
  // The dollar goes in before the sign, so the sign ends up leftmost, as in "-$5".
  if (pic.dollar) body.insert(0, 1, '$');
  if (n.negative) body.insert(0, 1, '-');
  else if (pic.plus) body.insert(0, 1, '+');
  // The % takes one column and the rightmost width - 1 characters fill the rest: 1234 under "###"
  // gives "%34".
  if (body.size() > pic.width) return "%" + body.substr(body.size() - (pic.width - 1));
  return std::string(pic.width - body.size(), pic.starFill ? '*' : ' ') + body;
}

std::string LeadingNumberText(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\0')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string whole, fraction;
  while (i < text.size() && IsDigit(text[i])) whole += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) fraction += text[i++];
  }
  if (whole.empty() && fraction.empty()) return " 0";
  int exponent = 0;
  if (i < text.size() && (FoldCase(text[i]) == 'E' || FoldCase(text[i]) == 'D')) {
    size_t j = i + 1;
    bool down = false;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) down = text[j++] == '-';
    while (j < text.size() && IsDigit(text[j])) {
      // Capping at 99 keeps the exponent to the two digits written at the end. An E without digits
      // leaves it 0, and no exponent is written.
      exponent = std::min(99, exponent * 10 + (text[j++] - '0'));
    }
    if (down) exponent = -exponent;
  }
  // For a text of zeros the search gives npos, which min turns into the full size, so everything
  // is erased. "007.50" becomes " 7.50".
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty() && fraction.find_first_not_of('0') == std::string::npos) return " 0";
  std::string number = std::string(negative ? "-" : " ") + whole;
  if (!fraction.empty()) number += "." + fraction;
  if (exponent != 0) {
    const int e = exponent < 0 ? -exponent : exponent;
    number += std::string(exponent < 0 ? "E-" : "E+") + char('0' + e / 10) + char('0' + e % 10);
  }
  return number;
}

std::string Centred(const std::string& text, int width) {
  if (width <= 0) return std::string();
  if (static_cast<int>(text.size()) >= width) return text.substr(0, static_cast<size_t>(width));
  // Halving rounds down, so an odd blank goes to the right: "ab" in 7 columns gets 2 before and 3
  // after.
  const size_t left = (static_cast<size_t>(width) - text.size()) / 2;
  std::string line(left, ' ');
  line += text;
  line.resize(static_cast<size_t>(width), ' ');
  return line;
}

int MaxOf(int a, int b) { return a > b ? a : b; }
int MinOf(int a, int b) { return a < b ? a : b; }

void InsertLine(std::vector<std::string>& lines, int element, const std::string& value, int n) {
  const int size = int(lines.size());
  if (n < 1 || element < 0 || element >= size) return;
  const int last = std::min(element + n, size - 1);
  // Runs from the high end down so that each line is moved on before it is overwritten.
  for (int i = last; i > element; --i) lines[i] = lines[i - 1];
  lines[element] = value;
}

void DeleteLine(std::vector<std::string>& lines, int element, int n) {
  const int size = int(lines.size());
  if (n < 1 || element < 0 || element >= size) return;
  const int last = std::min(element + n, size - 1);
  // Runs upward because each line takes the one after it, which must still hold its old content.
  for (int i = element; i < last; ++i) lines[i] = lines[i + 1];
}

int LastUsedLine(const std::vector<std::string>& lines, int element, int n) {
  for (int number = n; number >= 1; --number) {
    // Maps 1..n onto the n elements ending at element: with element 9 and n 5, number 5 is index 9
    // and number 1 is index 5. Indexes outside the vector count as empty.
    const int i = element - n + number;
    if (i >= 0 && i < int(lines.size()) && !lines[i].empty()) return number;
  }
  return 0;
}

// Direction matters when the ranges overlap. Moving 3 bytes of "ABCD" up by one gives "AABC"
// backward, but "AAAA" forward, since each byte read has just been overwritten.
void CopyBytes(const char* source, char* destination, int count, int backward) {
  if (count < 1) return;
  if (backward != 0) {
    for (int i = count - 1; i >= 0; --i) destination[i] = source[i];
  } else {
    for (int i = 0; i < count; ++i) destination[i] = source[i];
  }
}

std::string Counted(unsigned long long count, const std::string& what,
                    const std::string& plural) {
  return std::to_string(count) + " " +
         (count == 1 ? what : plural.empty() ? what + "s" : plural);
}

}  // namespace taplog
