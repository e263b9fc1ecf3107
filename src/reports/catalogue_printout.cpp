/*
 * Turns records into blocks of text lines and arranges them on numbered pages. CataloguePrintout
 * does no printing itself: it returns a Printout whose start texts, item function and closing
 * function supply the text piece by piece. The item function builds a block, compares its length
 * with the lines left on the page and puts a heading in front when the block does not fit. The
 * page number and the lines left carry over from item to item, so items must be asked for in
 * printing order.
 */
#include "reports/catalogue_printout.h"

#include <memory>

#include "console/base/text.h"
#include "reports/printer_codes.h"

namespace taplog {
namespace {

const std::string kMargin = "   ";

// Each text is 7 characters long, so the category after it starts in the same column whatever the
// rating; an unlisted code gives (NR).
std::string RatingText(char code) {
  switch (code) {
    case 'G': return "(G)    ";
    case 'P': return "(PG)   ";
    case '3': return "(PG13) ";
    case 'R': return "(R)    ";
    case 'X': return "(X)    ";
    default: return "(NR)   ";
  }
}

std::string CategoryColumn(const CodeTables& codes, char code) {
  return PadOrCut(CategoryName(codes, code), 11);  // "" outside A-Z: 11 blanks
}

std::string StarsColumn(const CodeTables& codes, char code) {
  return PadOrCut(StarsText(codes, code), kStarsWidth);
}

bool Filled(const TapeRecord& r, FieldId f) { return !IsBlank(r.Get(f)); }

// label + field + " " when the field is not blank, else "".
std::string Labelled(const TapeRecord& r, FieldId f, const std::string& label) {
  return Filled(r, f) ? label + r.Get(f) + " " : "";
}

std::string OriginLine(const TapeRecord& r, const CodeTables& codes) {
  std::string line = kMargin + OriginName(codes, r.Code(FieldId::ORIGIN)) + " ";
  line += Labelled(r, FieldId::CIRCA, "circa:");
  line += Labelled(r, FieldId::COST, "cost:");
  line += Labelled(r, FieldId::LANGUAGE, "");
  if (r.Code(FieldId::SUBTITLES) == 'Y') line += "Subtitles ";
  if (r.Code(FieldId::BW) == 'Y') line += "B/W";
  return line;
}

std::string StorageLine(const TapeRecord& r, const CodeTables& codes) {
  std::string line = kMargin + Labelled(r, FieldId::TIMELEN, "");
  // The speed name goes in without a label or a test; when it and the fields are all blank, the
  // whole line is blank and AddIfNotBlank drops it.
  line += SpeedName(codes, r.Code(FieldId::SPEED)) + " ";
  line += Labelled(r, FieldId::START, "start:");
  line += Labelled(r, FieldId::ENDFOOT, "end:");
  line += Labelled(r, FieldId::CABINET, "cabinet:");
  line += Labelled(r, FieldId::SHELF, "shelf:");
  return line;
}

void AddIfNotBlank(std::vector<std::string>& lines, const std::string& line) {
  if (!IsBlank(line)) lines.push_back(line);
}

// Where the printout stands between items. Page 0 means no heading is out yet, and linesLeft 0
// makes the first block open page 1.
struct CataloguePages {
  int page = 0;
  int linesLeft = 0;
};

}  // namespace

std::string CatalogueRule() { return std::string(74, '-'); }

std::vector<std::string> CatalogueRecordBlock(const TapeRecord& record, const CodeTables& codes) {
  const TapeRecord& r = record;
  std::vector<std::string> lines;
  lines.push_back(" " + r.Get(FieldId::TITLE) + " " + RatingText(r.Code(FieldId::RATE)) +
                  CategoryColumn(codes, r.Code(FieldId::CATEGORY)) + " " +
                  StarsColumn(codes, r.Code(FieldId::STARS)) + " " + r.Get(FieldId::TAPENO));
  lines.push_back("");
  AddIfNotBlank(lines, OriginLine(r, codes));
  AddIfNotBlank(lines, StorageLine(r, codes));
  lines.push_back("");
  for (FieldId f : {FieldId::DESC1, FieldId::DESC2, FieldId::DESC3})
    if (Filled(r, f)) lines.push_back(kMargin + r.Get(f));
  if (Filled(r, FieldId::STARRING))
    lines.push_back(kMargin + "Starring: " + r.Get(FieldId::STARRING) + " ");
  if (Filled(r, FieldId::DIRECTOR))
    lines.push_back(kMargin + "Director: " + r.Get(FieldId::DIRECTOR) + " ");
  if (Filled(r, FieldId::STUDIO))
    lines.push_back(kMargin + "  Studio: " + r.Get(FieldId::STUDIO) + " ");
  // The first awards line that holds text carries the label, so a second
  // line filled alone is printed too, and labelled.
  std::string awardsLabel = "  Awards: ";
  for (FieldId f : {FieldId::AWARDS1, FieldId::AWARDS2}) {
    if (!Filled(r, f)) continue;
    lines.push_back(kMargin + awardsLabel + r.Get(f) + " ");
    // Ten blanks, the length of the label, align a second awards line under the first.
    awardsLabel = std::string(10, ' ');
  }
  lines.push_back(CatalogueRule());
  // Done before the line ends are added, so the CR LF of each line is not touched.
  for (std::string& line : lines) line = PrintableText(line);
  return lines;
}

std::vector<std::string> CataloguePageHeading(int page) {
  return {std::string(63, ' ') + "Page: " + " " + std::to_string(page),
          std::string(33, ' ') + "Your Name", std::string(31, ' ') + "Tape Log",
          " Title" + std::string(62, ' ') + "Tape#", CatalogueRule()};
}

Printout CataloguePrintout(const Settings& settings, const CodeTables& codes) {
  Printout printout;
  printout.start = {PrinterCodeText(settings.PrinterCodes)};
  // The item function outlives this call and may be copied, so its counters are shared through a
  // pointer. It holds codes by reference, so the tables must live as long as the printout.
  auto pages = std::make_shared<CataloguePages>();
  printout.item = [pages, &codes](const PrintItem& item) {
    PrintTexts texts;
    const std::vector<std::string> block = CatalogueRecordBlock(item.front(), codes);
    // Blocks of 14 lines use up 15 each, so the lines left run 59, 44, 29, 14. The fourth block
    // still fits, as 14 is not more than 14, and leaves -1, so the next one opens a new page.
    if (int(block.size()) > pages->linesLeft) {
      if (pages->page != 0) texts.push_back("\f");
      ++pages->page;
      pages->linesLeft = kCatalogueLinesPerPage;
      for (const std::string& text : WithLineEnds(CataloguePageHeading(pages->page)))
        texts.push_back(text);
    }
    for (const std::string& text : WithLineEnds(block)) texts.push_back(text);
    pages->linesLeft -= int(block.size()) + 1;
    return texts;
  };
  printout.closing = [](bool) { return PrintTexts{CatalogueRule() + "\r\n", "\f"}; };
  return printout;
}

}  // namespace taplog
