// Calendar dates for the loan list: the forms a loan date is typed in, and
// days between two dates.
#pragma once

#include <cstdint>
#include <string>

namespace taplog::tool {

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

bool IsValidDate(const CalendarDate& date);
// Days since 1970-01-01 (negative before).
int64_t DayNumber(const CalendarDate& date);

// A loan date as stored (LOANDATE is free text of 8 characters), blanks at
// both ends ignored:
//   M/D/YY, MM/DD/YY, M/D/YYYY   month first, as the form's MM/DD/YY;
//                                "-" or "." may stand for "/"
//   YYYY-MM-DD, YYYY/MM/DD       a four-digit year first means year first
//   MMDDYY, YYYYMMDD             digits only
// A two-digit year is the latest year ending in those digits that does not
// put the date after today. False when the text is none of these forms or no
// real date.
bool ParseLoanDate(const std::string& text, const CalendarDate& today, CalendarDate& date);

// "YYYY-MM-DD"; false when it is not a real date in that form.
bool ParseIsoDate(const std::string& text, CalendarDate& date);

}  // namespace taplog::tool
