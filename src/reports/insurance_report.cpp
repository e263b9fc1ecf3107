/*
 * Turns a stream of recordings into report pages while adding up their costs in whole cents.
 * InsurancePrintout returns callbacks that share one InsuranceTotals: item takes the recordings in
 * order and opens or turns pages, and closing adds the last page's total and the collection's.
 * Both callbacks only return the texts to send.
 */
#include "reports/insurance_report.h"

#include <memory>

#include "console/base/text.h"
#include "records/cost.h"
#include "reports/label_layouts.h"
#include "reports/printer_codes.h"

namespace taplog {
namespace {

const std::string kRowMask = "####.##";
const std::string kTotalMask = ",#######.##";
const std::string kRule(77, '-');

struct InsuranceTotals {
  int page = 0;  // 0 before the first page
  int pageRows = 0;
  int64_t pageCents = 0;
  int recordings = 0;
  int tapes = 0;
  std::string lastTape;
  int64_t cents = 0;
};

std::string Row(const TapeRecord& r, const CodeTables& codes) {
  return " " + PrintableText(r.Get(FieldId::TAPENO)) + " " + PrintableText(r.Get(FieldId::TITLE)) +
         " " + PrintableText(r.Get(FieldId::CIRCA)) + " " +
         PadOrCut(DisplayName(CategoryName(codes, r.Code(FieldId::CATEGORY))), 15) + " " +
         CentsText(CostInCents(r.Get(FieldId::COST)), kRowMask);
}

// The 66 columns of text and the 11 of kTotalMask make 77, the length of kRule, so totals end
// under the cost column.
std::string TotalLine(const std::string& text, int64_t cents) {
  return PadOrCut(text, 66) + CentsText(cents, kTotalMask);
}

void AddLines(PrintTexts& texts, const std::vector<std::string>& lines) {
  for (const std::string& text : WithLineEnds(lines)) texts.push_back(text);
}

// Clears the page's counts, so EndPage must print them first; the collection's counts run on.
void StartPage(InsuranceTotals& totals, PrintTexts& texts) {
  ++totals.page;
  totals.pageRows = 0;
  totals.pageCents = 0;
  AddLines(texts, {PadOrCut(" Tape Log - Insurance Report", 63) + "Page: " + " " +
                       std::to_string(totals.page),
                   "",
                   " " + PadOrCut("Tape#", 10) + " " + PadOrCut("Title", 35) + " " +
                       PadOrCut("Year", 5) + " " + PadOrCut("Category", 15) + " " + "   Cost",
                   kRule});
}

void EndPage(const InsuranceTotals& totals, PrintTexts& texts) {
  AddLines(texts, {kRule, TotalLine(" Page " + std::to_string(totals.page) + " total: " +
                                        std::to_string(totals.pageRows) + " recordings",
                                    totals.pageCents)});
}

}  // namespace

Printout InsurancePrintout(const Settings& settings, const CodeTables& codes) {
  Printout printout;
  printout.start = {PrinterCodeText(settings.PrinterCodes)};
  // The callbacks outlive this function, so they share the totals by pointer; codes is held by
  // reference and must outlive the printout.
  auto totals = std::make_shared<InsuranceTotals>();
  printout.item = [totals, &codes](const PrintItem& item) {
    PrintTexts texts;
    const TapeRecord& r = item.front();
    if (totals->page == 0) {
      StartPage(*totals, texts);
    } else if (totals->pageRows == kInsuranceRowsPerPage) {
      // The page is turned only when the 51st recording arrives, so exactly 50 recordings leave no
      // empty second page.
      EndPage(*totals, texts);
      texts.push_back("\f");
      StartPage(*totals, texts);
    }
    AddLines(texts, {Row(r, codes)});
    const int64_t cents = CostInCents(r.Get(FieldId::COST));
    ++totals->pageRows;
    totals->pageCents += cents;
    ++totals->recordings;
    totals->cents += cents;
    // Counts changes of tape number, so one tape's recordings must be adjacent: A, A, B gives 2.
    // recordings is already raised here, so the first recording counts whatever lastTape holds.
    if (totals->recordings == 1 || r.Get(FieldId::TAPENO) != totals->lastTape) ++totals->tapes;
    totals->lastTape = r.Get(FieldId::TAPENO);
    return texts;
  };
  printout.closing = [totals](bool complete) {
    PrintTexts texts;
    if (totals->page == 0) StartPage(*totals, texts);
    EndPage(*totals, texts);
    AddLines(texts, {"", TotalLine(" Collection total: " + Counted(totals->recordings, "recording") +
                                       " on " + Counted(totals->tapes, "tape"),
                                   totals->cents)});
    if (!complete)
      AddLines(texts, {" Report stopped before the end: the totals cover the recordings above."});
    texts.push_back("\f");
    return texts;
  };
  return printout;
}

}  // namespace taplog
