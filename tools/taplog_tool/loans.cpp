/*
 * Collects the loans of a catalogue, groups them by borrower and writes the listing. RunLoans
 * feeds the records to LoanList::Add, closes the catalogue, and only then sorts and prints. Add
 * keeps the groups in order of first appearance and finds them again by index through a hash map;
 * Groups sorts a copy, so those indexes stay valid. Text stays in code page 437 until a line is
 * complete, because the column widths count one byte per character.
 */
#include "loans.h"

#include <algorithm>
#include <cctype>

#include "console/base/text.h"
#include "exit_status.h"
#include "output_stream.h"
#include "text_codec.h"
#include "tool_catalogue.h"

namespace taplog::tool {
namespace {

// The cast to unsigned char is needed: toupper is undefined for negative values other than EOF,
// and bytes from 128 up are negative where char is signed.
std::string BorrowerKey(const std::string& name) {
  std::string key;
  for (char ch : name) key += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return key;
}

// Dated loans oldest first, then the undated in tape-number order.
bool LoanBefore(const Loan& a, const Loan& b) {
  if (a.dated != b.dated) return a.dated;
  // More days out means an older loan, so the larger number goes first: 30, then 5, then -2.
  if (a.dated && a.daysOut != b.daysOut) return a.daysOut > b.daysOut;
  return a.order < b.order;
}

// Cuts or fills to exactly width bytes. It has to run before the conversion to UTF-8, where one
// character may take several bytes.
std::string Padded(const std::string& bytes, size_t width) {
  std::string text = bytes.substr(0, width);
  text.resize(width, ' ');
  return text;
}

std::string LoanLine(const Loan& loan) {
  std::string line = "  " + loan.tape + "  " + Padded(loan.title, 35) + "  " +
                     Padded(loan.dateText, 8) + "  ";
  if (loan.dated) {
    std::string days = std::to_string(loan.daysOut);
    // Right-aligned in 6 columns: 12 gets four blanks in front. The size test keeps the unsigned
    // subtraction from wrapping when the number is longer.
    line += std::string(days.size() < 6 ? 6 - days.size() : 0, ' ') + days;
  } else {
    line += loan.dateText.empty() ? "     ?  no loan date" : "     ?  date not readable";
  }
  return Cp437ToUtf8(TrimRight(line));
}

}  // namespace

void LoanList::Add(const TapeRecord& record) {
  // Counted before any return, so order is the position among all records given, and no two loans
  // share one; LoanBefore relies on that to settle ties.
  const uint64_t order = seen_++;
  const std::string name = Trim(record.Get(FieldId::LOANTO));
  if (name.empty()) return;
  Loan loan;
  loan.tape = record.Get(FieldId::TAPENO);
  loan.title = record.Get(FieldId::TITLE);
  loan.dateText = Trim(record.Get(FieldId::LOANDATE));
  loan.order = order;
  CalendarDate date;
  loan.dated = ParseLoanDate(loan.dateText, today_, date);
  if (loan.dated) loan.daysOut = DayNumber(today_) - DayNumber(date);
  // With overdue_ 30, a loan 30 days out is dropped and one 31 days out is kept. Returning before
  // a group is made means no borrower has an empty loan list, which the front() calls in Groups
  // depend on.
  if (overdue_ >= 0 && loan.dated && loan.daysOut <= overdue_) return;
  auto found = groupOf_.find(BorrowerKey(name));
  if (found == groupOf_.end()) {
    found = groupOf_.emplace(BorrowerKey(name), borrowers_.size()).first;
    borrowers_.push_back({name, {}});
  }
  borrowers_[found->second].loans.push_back(loan);
}

std::vector<Borrower> LoanList::Groups() const {
  std::vector<Borrower> groups = borrowers_;
  for (Borrower& group : groups) std::sort(group.loans.begin(), group.loans.end(), LoanBefore);
  // The loans inside each group must be sorted first, since front() is then the group's oldest
  // loan and stands for the whole group.
  std::stable_sort(groups.begin(), groups.end(), [](const Borrower& a, const Borrower& b) {
    return LoanBefore(a.loans.front(), b.loans.front());
  });
  return groups;
}

std::vector<std::string> LoanLines(const std::vector<Borrower>& groups, int overdueDays) {
  std::vector<std::string> lines;
  size_t loans = 0;
  for (const Borrower& group : groups) {
    lines.push_back(Cp437ToUtf8(group.name) + " (" + std::to_string(group.loans.size()) + ")");
    for (const Loan& loan : group.loans) lines.push_back(LoanLine(loan));
    loans += group.loans.size();
  }
  // The heading goes in only above loans; with none, the summary is the whole listing.
  if (!lines.empty())
    lines.insert(lines.begin(), TrimRight("  " + std::string(5, ' ') + "Tape#  " + Padded("Title", 35) +
                                          "  " + Padded("Loaned", 8) + "  Days out"));
  std::string summary =
      Counted(loans, "recording") + " on loan to " + Counted(groups.size(), "borrower");
  if (overdueDays >= 0) summary += ", out longer than " + Counted(overdueDays, "day") + " or undated";
  lines.push_back(summary);
  return lines;
}

int RunLoans(const std::string& baseName, int overdueDays, const CalendarDate& today,
             std::FILE* out, std::FILE* err) {
  ToolCatalogue catalogue(err);
  if (!OpenToolCatalogue(catalogue, baseName, false)) return kExitFailed;
  LoanList list(today, overdueDays);
  ForEachInTapeOrder(catalogue, [&](const TapeRecord& record, uint32_t) {
    list.Add(record);
    return true;
  });
  CloseToolCatalogue(catalogue);
  OutputStream output(out);
  for (const std::string& line : LoanLines(list.Groups(), overdueDays)) output.WriteLine(line);
  return FinishOutput(output, "loan list", err);
}

}  // namespace taplog::tool
