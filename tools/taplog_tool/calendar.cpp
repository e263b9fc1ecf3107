/*
 * Turns date text into year, month and day values, and dates into day counts that can be compared
 * or subtracted. The parsers first settle which form the text has, then build the date through
 * Make, where IsValidDate rejects impossible days. Two-digit years also pass through FullYear,
 * which needs today's date to pick the century. A false result may still leave the output date
 * overwritten, because Make stores the values before it tests them.
 */
#include "calendar.h"

#include <cctype>
#include <vector>

namespace taplog::tool {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; IsValidDate tests the month before it calls
// this.
int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char ch : text)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  return true;
}

// The parts of a date separated by one kind of separator; empty when the
// text is not digits and separators.
std::vector<std::string> SplitParts(const std::string& text) {
  char separator = 0;
  std::vector<std::string> parts(1);
  for (char ch : text) {
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      parts.back() += ch;
    } else if ((ch == '/' || ch == '-' || ch == '.') && (separator == 0 || separator == ch)) {
      // The first separator found binds the rest, so "3/4-95" is refused.
      separator = ch;
      parts.emplace_back();
    } else {
      return {};
    }
  }
  // Doubled, leading or trailing separators leave an empty part, which std::stoi would throw on.
  for (const std::string& part : parts)
    if (part.empty()) return {};
  return parts;
}

// The century of a two-digit year: the latest that keeps the date from
// being after today.
int FullYear(int twoDigits, int month, int day, const CalendarDate& today) {
  int year = today.year - today.year % 100 + twoDigits;
  CalendarDate date{year, month, day};
  // With today 2024-05-10, 05/11/24 first becomes 2024-05-11, which is after today, so the year
  // drops to 1924.
  if (IsValidDate(date) && DayNumber(date) > DayNumber(today)) year -= 100;
  // Covers February 29 in a century year that is no leap year: with today in 2103, 02/29/00 is not
  // valid in 2100 but is in 2000.
  if (!IsValidDate({year, month, day}) && IsValidDate({year - 100, month, day})) year -= 100;
  return year;
}

bool Make(int year, int month, int day, CalendarDate& date) {
  date = {year, month, day};
  return IsValidDate(date);
}

bool FromParts(const std::string& month, const std::string& day, const std::string& year,
               const CalendarDate& today, CalendarDate& date) {
  // The length limits also keep std::stoi within range; callers pass only non-empty runs of
  // digits.
  if (month.size() > 2 || day.size() > 2 || (year.size() != 2 && year.size() != 4)) return false;
  const int m = std::stoi(month), d = std::stoi(day), y = std::stoi(year);
  return Make(year.size() == 2 ? FullYear(y, m, d, today) : y, m, d, date);
}

}  // namespace

bool IsValidDate(const CalendarDate& date) {
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

int64_t DayNumber(const CalendarDate& date) {
  // Days from the civil date (proleptic Gregorian calendar).
  const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t m = date.month;
  // Months count from March, which puts the leap day at the end of the year: March 1 gives 0,
  // April 1 gives 31, January 1 gives 306.
  const int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // For 1970-01-01 the era is 4 and the day of the era 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

bool ParseLoanDate(const std::string& raw, const CalendarDate& today, CalendarDate& date) {
  const size_t first = raw.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string text = raw.substr(first, raw.find_last_not_of(' ') - first + 1);
  if (AllDigits(text)) {
    if (text.size() == 6) return FromParts(text.substr(0, 2), text.substr(2, 2), text.substr(4), today, date);
    if (text.size() == 8)
      return Make(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                  std::stoi(text.substr(6, 2)), date);
    return false;
  }
  const std::vector<std::string> parts = SplitParts(text);
  // A failed split returns no parts, so it is refused here together with text of too few or too
  // many parts.
  if (parts.size() != 3) return false;
  if (parts[0].size() == 4) {
    if (parts[1].size() > 2 || parts[2].size() > 2) return false;
    return Make(std::stoi(parts[0]), std::stoi(parts[1]), std::stoi(parts[2]), date);
  }
  return FromParts(parts[0], parts[1], parts[2], today, date);
}

bool ParseIsoDate(const std::string& text, CalendarDate& date) {
  // The length is tested first so that positions 4 and 7 exist; "2024-3-5" fails because months
  // and days need two digits.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const std::string y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d)) return false;
  return Make(std::stoi(y), std::stoi(m), std::stoi(d), date);
}

}  // namespace taplog::tool
