// loans: every recording on loan (LOANTO not blank), grouped by borrower,
// with tape number, title, loan date and days out.
//
// Borrowers are told apart by their name with blanks at both ends removed,
// without regard to case; a group shows the name as its first loan spells
// it. Groups come oldest loan first, and so do the loans in a group. A loan
// whose date cannot be read (see ParseLoanDate) or is blank is listed as
// such, after the dated ones of its group, and is never left out, not even
// by --overdue; groups holding no dated loan come last. A date after today
// is listed with the days it lies ahead, as a negative number.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "calendar.h"
#include "catalogue/tape_record.h"

namespace taplog::tool {

struct Loan {
  std::string tape;       // TAPENO as stored
  std::string title;      // TITLE as stored
  std::string dateText;   // LOANDATE, blanks at both ends removed
  bool dated = false;
  int64_t daysOut = 0;    // today minus the loan date, when dated
  uint64_t order = 0;     // position in tape-number order
};

struct Borrower {
  std::string name;  // LOANTO, blanks at both ends removed
  std::vector<Loan> loans;
};

// Gathers the loans of records (given in tape-number order, one call each),
// then gives the groups in listing order. overdueDays < 0 keeps every loan;
// otherwise only loans out longer than that many days and undated ones.
class LoanList {
 public:
  LoanList(const CalendarDate& today, int overdueDays) : today_(today), overdue_(overdueDays) {}
  void Add(const TapeRecord& record);
  std::vector<Borrower> Groups() const;

 private:
  CalendarDate today_;
  int overdue_;
  std::vector<Borrower> borrowers_;
  std::unordered_map<std::string, size_t> groupOf_;  // borrower key -> entry of borrowers_
  uint64_t seen_ = 0;
};

// The listing as text lines (UTF-8).
std::vector<std::string> LoanLines(const std::vector<Borrower>& groups, int overdueDays);

int RunLoans(const std::string& baseName, int overdueDays, const CalendarDate& today,
             std::FILE* out, std::FILE* err);

}  // namespace taplog::tool
