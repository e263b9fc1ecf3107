// The code tables of the coded record fields (STARS, CATEGORY, RATE, ORIGIN,
// SPEED; BW and SUBTITLES are plain Y/N). One CodeTables lives for the run,
// filled from built-in data at start-up; the configuration file then
// replaces the category and origin names, which the name editor may change.
//
// Lookups take the code character and give the table's text, or "" when the
// code has no entry: each caller decides what it shows then.
#pragma once

#include <array>
#include <string>

namespace taplog {

constexpr int kNameWidth = 15;    // category and origin names in memory
constexpr int kRatingWidth = 19;
constexpr int kStarsWidth = 5;
constexpr int kSpeedWidth = 3;
constexpr int kNameEntries = 27;  // entry 0 is a marker, 1-26 are "A"-"Z"
constexpr char kHalfStar = char(171);
constexpr const char* kRatingCodes = "GP3RXN";

struct CodeTables {
  std::array<std::string, kNameEntries> categoryNames;  // 15 characters each
  std::array<std::string, 7> ratingList;                // 0 marker, 1-6 by "GP3RXN"
  std::array<std::string, kNameEntries> originNames;    // 15 characters each
  std::array<std::string, 12> starsTexts;               // 1-11 for "A"-"K"; 0 unused
  std::array<std::string, 4> speedNames;                // 0 blanks, 1-3 by speedCodes
  std::string speedCodes;                               // "ELS"
};

// Fills every table from the built-in data, in the start-up order: category
// names, rating list, origin names, stars texts, speed names, speed codes.
void LoadBuiltInCodeTables(CodeTables& tables);

// The built-in category and origin name of entry 0-26 as written in the
// configuration file (no padding); "" outside 0-26.
std::string DefaultCategoryName(int entry);
std::string DefaultOriginName(int entry);

// Entry number of a name code "A"-"Z" (1-26), 0 for any other character.
int NameEntryOf(char code);
// Entry number of a rating code in "GP3RXN" (1-6), 0 when absent.
int RatingEntryOf(char code);
// Entry number of a speed code in the speed code string (1-3), 0 when absent.
int SpeedEntryOf(const CodeTables& tables, char code);

std::string CategoryName(const CodeTables& tables, char code);  // 15 chars, "" outside A-Z
std::string OriginName(const CodeTables& tables, char code);    // 15 chars, "" outside A-Z
std::string RatingEntry(const CodeTables& tables, char code);   // 19 chars, "" when absent
std::string StarsText(const CodeTables& tables, char code);     // 5 chars, "" outside A-K
// Speed names always have an entry: entry 0 (three blanks) for any other code.
std::string SpeedName(const CodeTables& tables, char code);

// A text blank-padded or cut to width.
std::string PadOrCut(const std::string& text, int width);

}  // namespace taplog
