/*
 * Holds the built-in texts of the coded fields and turns a stored code character into its text. A
 * lookup first converts the code to an entry number counted from 1, then reads that entry from the
 * caller's tables, so changed names show at once. Entry 0 means that the code is unknown. The
 * tables must be filled before the first lookup.
 */
#include "records/code_tables.h"

#include <cstring>

namespace taplog {
namespace {

const char* const kDefaultCategoryNames[kNameEntries] = {
    "***** Cat", "(A)dventure", "(B)", "(C)omedy", "(D)", "(E)", "(F)", "(G)",
    "(H)orror", "(I)", "(J)", "(K)", "(L)", "(M)", "(N)", "(O)", "(P)", "(Q)",
    "(R)omance", "(S)ci-Fi", "(T)", "(U)nknown", "(V)", "(W)", "(X)rated", "(Y)", "(Z)"};

const char* const kDefaultOriginNames[kNameEntries] = {
    "***** ORIGIN", "(A)", "(B)", "(C)", "(D)", "(E)", "(F)", "(G)", "(H)omeCamera",
    "(I)", "(J)", "(K)", "(L)", "(M)", "(N)", "(O)", "(P)urchased", "(Q)", "(R)",
    "(S)", "(T)elevision", "(U)", "(V)", "(W)", "(X)", "(Y)", "(Z)"};

// The order must follow kRatingCodes, because the position of a code there selects the text: "3"
// is third and gives "(3)PG-13".
const char* const kRatingTexts[7] = {
    "***** RATING", "(G)eneral", "(P)arental Guidance", "(3)PG-13",
    "(R)estricted", "(X)-rated", "(N)ot Rated"};

// Stars for "A"-"K": whole stars as asterisks, H marks the half star.
const char* const kStarsPatterns[11] = {
    "     ", "    H", "   * ", "   *H", "  ** ", "  **H",
    " *** ", " ***H", "**** ", "****H", "*****"};

const char* const kSpeedTexts[4] = {"   ", "EP ", "LP ", "SLP"};

// Entry 0 gives an empty text, so the marker stored there is never returned as a name.
std::string EntryOr(const std::string* entries, int entry) {
  return entry > 0 ? entries[entry] : std::string();
}

}  // namespace

std::string PadOrCut(const std::string& text, int width) {
  std::string out = text.substr(0, size_t(width));
  out.resize(size_t(width), ' ');
  return out;
}

void LoadBuiltInCodeTables(CodeTables& tables) {
  for (int i = 0; i < kNameEntries; ++i)
    tables.categoryNames[i] = PadOrCut(kDefaultCategoryNames[i], kNameWidth);
  for (int i = 0; i < 7; ++i) tables.ratingList[i] = PadOrCut(kRatingTexts[i], kRatingWidth);
  for (int i = 0; i < kNameEntries; ++i)
    tables.originNames[i] = PadOrCut(kDefaultOriginNames[i], kNameWidth);
  tables.starsTexts[0].clear();
  // Patterns count from 0 but entries from 1: code "B" is entry 2 and takes pattern 1, four blanks
  // and the half star. H stands only in the last place, so checking that one character is enough.
  for (int i = 0; i < 11; ++i) {
    std::string text = kStarsPatterns[i];
    if (text.back() == 'H') text.back() = kHalfStar;
    tables.starsTexts[i + 1] = text;
  }
  for (int i = 0; i < 4; ++i) tables.speedNames[i] = kSpeedTexts[i];
  tables.speedCodes = "ELS";
}

std::string DefaultCategoryName(int entry) {
  return entry >= 0 && entry < kNameEntries ? kDefaultCategoryNames[entry] : "";
}

std::string DefaultOriginName(int entry) {
  return entry >= 0 && entry < kNameEntries ? kDefaultOriginNames[entry] : "";
}

// "A" is character 65, so "C" gives 67 - 64 = 3. Small letters give 0.
int NameEntryOf(char code) { return code >= 'A' && code <= 'Z' ? code - 64 : 0; }

int RatingEntryOf(char code) {
  // strchr also finds the terminating null, so a null code would yield entry 7, one past the end
  // of the rating list.
  const char* at = code != '\0' ? std::strchr(kRatingCodes, code) : nullptr;
  return at ? int(at - kRatingCodes) + 1 : 0;
}

int SpeedEntryOf(const CodeTables& tables, char code) {
  const size_t at = tables.speedCodes.find(code);
  return at == std::string::npos ? 0 : int(at) + 1;
}

std::string CategoryName(const CodeTables& tables, char code) {
  return EntryOr(tables.categoryNames.data(), NameEntryOf(code));
}

std::string OriginName(const CodeTables& tables, char code) {
  return EntryOr(tables.originNames.data(), NameEntryOf(code));
}

std::string RatingEntry(const CodeTables& tables, char code) {
  return EntryOr(tables.ratingList.data(), RatingEntryOf(code));
}

std::string StarsText(const CodeTables& tables, char code) {
  const int entry = code >= 'A' && code <= 'K' ? code - 64 : 0;
  return EntryOr(tables.starsTexts.data(), entry);
}

std::string SpeedName(const CodeTables& tables, char code) {
  const int entry = SpeedEntryOf(tables, code);
  // The speed codes are a string that can be changed, and a longer one could give an entry above
  // 3; such an entry shows the blanks of entry 0.
  return entry <= 3 ? tables.speedNames[entry] : tables.speedNames[0];
}

}  // namespace taplog
