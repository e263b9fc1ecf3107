/*
 * Reads the typed text into numbers, then prints them afresh, so a list already in this form comes
 * out unchanged.
 */
#include "config/code_list.h"

#include <cstring>
#include <vector>

namespace taplog {

namespace {

constexpr const char* kSeparators = "+,-;:. ";
constexpr size_t kLongestPiece = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// NULs count as blanks here, as everywhere a text is trimmed.
bool IsSeparator(char c) { return c == '\0' || std::strchr(kSeparators, c) != nullptr; }

// The code a piece gives, -1 for none.
int CodeOfPiece(const std::string& piece) {
  // Three digits at most keep the value within 999, so it cannot overflow.
  if (piece.empty() || piece.size() > kLongestPiece) return -1;
  int value = 0;
  for (size_t i = 0; i < piece.size() && IsDigit(piece[i]); ++i) {
    value = value * 10 + (piece[i] - '0');
  }
  return value < 256 ? value : -1;
}

std::vector<int> CodesOf(const std::string& text) {
  std::vector<int> codes;
  std::string piece;
  // Runs one step past the last character, so that the final piece is closed like the others.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsSeparator(text[i])) {
      piece += text[i];
      continue;
    }
    const int code = CodeOfPiece(piece);
    if (code >= 0) codes.push_back(code);
    piece.clear();
  }
  return codes;
}

}  // namespace

std::string NormaliseCodes(const std::string& codes) {
  std::string list;
  for (int code : CodesOf(codes)) {
    const std::string text = (list.empty() ? "" : ",") + std::to_string(code);
    // Fifteen three-digit codes take 59 characters and a sixteenth would make 63, so the list ends
    // there; later, shorter codes are not tried.
    if (list.size() + text.size() > size_t(kCodeListWidth)) break;  // never half a number
    list += text;
  }
  list.resize(size_t(kCodeListWidth), ' ');
  return list;
}

}  // namespace taplog
