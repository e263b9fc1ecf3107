/*
 * Turns recordings into the text lines of labels and cards. LabelPrintout passes each item to
 * LabelLines, which takes the size from StockOf, has a text builder for the kind fill the lines
 * and brings them to the exact pitch. The builders put short pieces together with Join, Tagged and
 * Columns and place most of them through AddSlot, which keeps each part at a fixed line whatever
 * its fields hold. That fixed count matters because the paper moves only by lines, so one line too
 * many would shift later items.
 */
#include "reports/label_layouts.h"

#include "console/base/text.h"
#include "reports/printer_codes.h"

namespace taplog {
namespace {

using Lines = std::vector<std::string>;

std::string Fit(const std::string& text, int width) {
  return TrimRight(text.substr(0, size_t(width)));
}

// The parts that are not empty, with sep between them.
std::string Join(const Lines& parts, const std::string& sep = "  ") {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += sep;
    out += part;
  }
  return out;
}

// prefix + text, or "" when text is empty.
std::string Tagged(const std::string& prefix, const std::string& text) {
  return text.empty() ? "" : prefix + text;
}

// left at the start, right ending at the last column; left is cut to make
// room for right.
std::string Columns(const std::string& left, const std::string& right, int width) {
  if (int(right.size()) >= width) return Fit(right, width);
  const int room = width - int(right.size());
  // One column of the room stays blank between the texts: with width 29 and right "SLP", room is
  // 26 and left is cut to 25.
  std::string line = left.substr(0, size_t(room > 0 ? room - 1 : 0));
  line.resize(size_t(room), ' ');
  return TrimRight(line + right);
}

// texts as exactly count lines: cut after count, filled up with empty lines.
void AddSlot(Lines& lines, Lines texts, int count, int width) {
  // texts is a copy, so it can be cut or filled here; a fixed count keeps what follows at its line
  // even when fields are blank.
  texts.resize(size_t(count));
  for (const std::string& text : texts) lines.push_back(Fit(text, width));
}

std::string StarsOf(const TapeRecord& r, const CodeTables& codes) {
  return Trim(StarsText(codes, r.Code(FieldId::STARS)));
}

std::string SpeedOf(const TapeRecord& r, const CodeTables& codes) {
  return Trim(SpeedName(codes, r.Code(FieldId::SPEED)));
}

std::string CategoryOf(const TapeRecord& r, const CodeTables& codes) {
  return DisplayName(CategoryName(codes, r.Code(FieldId::CATEGORY)));
}

std::string OriginOf(const TapeRecord& r, const CodeTables& codes) {
  return DisplayName(OriginName(codes, r.Code(FieldId::ORIGIN)));
}

// Year, rating, category, stars, running time.
std::string Details(const TapeRecord& r, const CodeTables& codes) {
  return Join({FieldText(r, FieldId::CIRCA), ShortRating(r.Code(FieldId::RATE)),
               CategoryOf(r, codes), StarsOf(r, codes), FieldText(r, FieldId::TIMELEN)});
}

std::string TapeText(const TapeRecord& r) { return "Tape " + FieldText(r, FieldId::TAPENO); }

std::string Place(const TapeRecord& r) {
  return Join({Tagged("Cabinet ", FieldText(r, FieldId::CABINET)),
               Tagged("Shelf ", FieldText(r, FieldId::SHELF))});
}

std::string Counter(const TapeRecord& r) {
  const std::string start = FieldText(r, FieldId::START), end = FieldText(r, FieldId::ENDFOOT);
  if (start.empty() && end.empty()) return "";
  return "Counter " + start + "-" + end;
}

std::string Titles(const std::vector<TapeRecord>& records) {
  Lines titles;
  for (const TapeRecord& r : records) titles.push_back(FieldText(r, FieldId::TITLE));
  return Join(titles, " / ");
}

// Makes three lines and needs at least one recording. A single recording has room for its title
// and details; several share the first two lines as titles joined by " / ", and titles beyond the
// second line are dropped. Tape number, speed and place come from the first recording alone.
Lines SpineText(const std::vector<TapeRecord>& records, const CodeTables& codes, int width) {
  const TapeRecord& first = records.front();
  Lines lines;
  if (records.size() == 1) {
    AddSlot(lines, {FieldText(first, FieldId::TITLE), Details(first, codes)}, 2, width);
  } else {
    AddSlot(lines, WrapText(Titles(records), width, 2), 2, width);
  }
  AddSlot(lines, {Join({TapeText(first), SpeedOf(first, codes), Place(first)})}, 1, width);
  return lines;
}

// One recording in a face label's list: its counter position (when the tape
// has any) and its title.
std::string ListEntry(const TapeRecord& r, bool withCounter) {
  const std::string title = FieldText(r, FieldId::TITLE);
  // The counter is not trimmed, unlike a FieldText, so blanks stored in the field stay and help
  // line up the titles.
  return withCounter ? PrintableText(r.Get(FieldId::START)) + " " + title : title;
}

Lines FaceText(const std::vector<TapeRecord>& records, const CodeTables& codes, int width) {
  const TapeRecord& first = records.front();
  Lines lines;
  lines.push_back(Columns(TapeText(first), SpeedOf(first, codes), width));
  lines.push_back(std::string(size_t(width), '-'));
  constexpr int kListLines = 8;
  Lines list;
  const int n = int(records.size());
  bool withCounter = false;
  for (const TapeRecord& r : records)
    withCounter = withCounter || !FieldText(r, FieldId::START).empty();
  // Two title lines, one of details, three for the starring text and one for the director are at
  // most 7 of the 8 list lines.
  if (n == 1) {
    list = WrapText(FieldText(first, FieldId::TITLE), width, 2);
    list.push_back(Details(first, codes));
    for (const std::string& line :
         WrapText(Tagged("Starring: ", FieldText(first, FieldId::STARRING)), width, 3))
      list.push_back(line);
    list.push_back(Tagged("Director: ", FieldText(first, FieldId::DIRECTOR)));
  } else {
    // The last line is given up for the remainder note only when needed: 8 recordings all show, 9
    // show 7 and "... and 2 more".
    const int shown = n <= kListLines ? n : kListLines - 1;
    for (int i = 0; i < shown; ++i) {
      list.push_back(ListEntry(records[size_t(i)], withCounter));
      // Details take a second line per recording, which fits up to 4 recordings: 4 x 2 is 8.
      if (n <= kListLines / 2) list.push_back("      " + Details(records[size_t(i)], codes));
    }
    if (shown < n) list.push_back("... and " + std::to_string(n - shown) + " more");
  }
  AddSlot(lines, list, kListLines, width);
  return lines;
}

// Year, rating and stars; category, origin, running time, speed and colour;
// counter and storage place.
std::string CardRatings(const TapeRecord& r, const CodeTables& codes) {
  return Join({Tagged("Year ", FieldText(r, FieldId::CIRCA)),
               "Rated " + ShortRating(r.Code(FieldId::RATE)), Tagged("Stars ", StarsOf(r, codes))});
}

std::string CardKinds(const TapeRecord& r, const CodeTables& codes) {
  return Join({CategoryOf(r, codes), OriginOf(r, codes),
               Tagged("Time ", FieldText(r, FieldId::TIMELEN)), SpeedOf(r, codes),
               r.Code(FieldId::BW) == 'Y' ? "Black & White" : ""});
}

std::string CardPlace(const TapeRecord& r) { return Join({Counter(r), Place(r)}); }

std::string CardLoan(const TapeRecord& r) {
  const std::string to = FieldText(r, FieldId::LOANTO);
  if (to.empty()) return "";
  return "On loan to " + to + Tagged(" since ", FieldText(r, FieldId::LOANDATE));
}

// The awards window wraps its words, so its second line goes on from the
// first: the two are one text, as the description's three lines are.
std::string Awards(const TapeRecord& r) {
  return Tagged("Awards: ",
                Join({FieldText(r, FieldId::AWARDS1), FieldText(r, FieldId::AWARDS2)}, " "));
}

std::string Description(const TapeRecord& r) {
  return Join(
      {FieldText(r, FieldId::DESC1), FieldText(r, FieldId::DESC2), FieldText(r, FieldId::DESC3)},
      " ");
}

Lines CardHead(const TapeRecord& r, int width) {
  return {Columns(FieldText(r, FieldId::TITLE), TapeText(r), width),
          std::string(size_t(width), '-')};
}

// Who is in it, two lines; who made it, two lines.
void AddPeople(Lines& lines, const TapeRecord& r, int width) {
  AddSlot(lines, WrapText(Tagged("Starring: ", FieldText(r, FieldId::STARRING)), width, 2), 2,
          width);
  AddSlot(lines, {Tagged("Director: ", FieldText(r, FieldId::DIRECTOR)),
                  Tagged("Studio: ", FieldText(r, FieldId::STUDIO))}, 2, width);
}

// The slots add up to 15 lines: head 2, ratings, kinds and place 3, people 4, awards 2,
// description 3, loan 1. A larger slot must be balanced by a smaller one to stay within the
// stock's textLines.
Lines Card3x5Text(const TapeRecord& r, const CodeTables& codes, int width) {
  Lines lines = CardHead(r, width);
  AddSlot(lines, {CardRatings(r, codes), CardKinds(r, codes), CardPlace(r)}, 3, width);
  AddPeople(lines, r, width);
  AddSlot(lines, WrapText(Awards(r), width, 2), 2, width);
  AddSlot(lines, WrapText(Description(r), width, 3), 3, width);
  AddSlot(lines, {CardLoan(r)}, 1, width);
  return lines;
}

// Fills 19 lines, within the 21 of the stock: head 2, facts 6, people 4, awards 2, a blank,
// description 4.
Lines Card4x6Text(const TapeRecord& r, const CodeTables& codes, int width) {
  Lines lines = CardHead(r, width);
  const std::string language = Join({Tagged("Language ", FieldText(r, FieldId::LANGUAGE)),
                                     r.Code(FieldId::SUBTITLES) == 'Y' ? "Subtitles" : "",
                                     Tagged("Cost ", FieldText(r, FieldId::COST))});
  AddSlot(lines, {CardRatings(r, codes), CardKinds(r, codes), language, CardPlace(r), CardLoan(r), ""},
          6, width);
  AddPeople(lines, r, width);
  AddSlot(lines, WrapText(Awards(r), width, 2), 2, width);
  AddSlot(lines, {""}, 1, width);
  AddSlot(lines, WrapText(Description(r), width, 4), 4, width);
  return lines;
}

}  // namespace

// The over-under sizes are sums of the spine and face: pitch 4 + 11 = 15, text 3 + 1 + 10 = 14.
// They must change together.
LabelStock StockOf(LabelKind kind, LabelFormatKind format) {
  const bool normal = format == LabelFormatKind::Normal;
  switch (kind) {
    case LabelKind::Spine: return {4, 3, normal ? 55 : 95};
    case LabelKind::Face: return {11, 10, normal ? 29 : 50};
    case LabelKind::OverUnder: return {15, 14, normal ? 55 : 95};
    case LabelKind::Card3x5: return {18, 15, normal ? 48 : 82};
    case LabelKind::Card4x6: return {24, 21, normal ? 58 : 100};
  }
  return {0, 0, 0};
}

bool IsCard(LabelKind kind) { return kind == LabelKind::Card3x5 || kind == LabelKind::Card4x6; }

std::vector<std::string> LabelLines(LabelKind kind, const std::vector<TapeRecord>& records,
                                    const CodeTables& codes, LabelFormatKind format) {
  const LabelStock stock = StockOf(kind, format);
  Lines lines;
  // The builders read the first recording, so an empty item must leave here, as pitch blank lines.
  if (records.empty()) return Lines(size_t(stock.pitch));
  const TapeRecord& first = records.front();
  switch (kind) {
    case LabelKind::Spine: lines = SpineText(records, codes, stock.width); break;
    case LabelKind::Face: lines = FaceText(records, codes, stock.width); break;
    case LabelKind::OverUnder: {
      const int faceWidth = StockOf(LabelKind::Face, format).width;
      lines = SpineText(records, codes, stock.width);
      // Stands for the spine's fourth line, the gap that its own pitch of 4 would leave.
      lines.push_back("");
      for (const std::string& line : FaceText(records, codes, faceWidth)) lines.push_back(line);
      break;
    }
    case LabelKind::Card3x5: lines = Card3x5Text(first, codes, stock.width); break;
    case LabelKind::Card4x6: lines = Card4x6Text(first, codes, stock.width); break;
  }
  // Adds the lines down to the next item, such as 3 to 4 for a spine; a builder that made more
  // than pitch would lose its last lines here.
  lines.resize(size_t(stock.pitch));
  return lines;
}

// The format is copied into the item callback, so later changes to settings do not reach it, while
// codes is a reference and must outlive the printout.
Printout LabelPrintout(LabelKind kind, const Settings& settings, const CodeTables& codes) {
  Printout printout;
  printout.start = {PrinterCodeText(settings.PrinterCodes)};
  const LabelFormatKind format = settings.LabelFormat;
  if (format == LabelFormatKind::Compressed)
    printout.start.push_back(PrinterCodeText(settings.LabelCodes));
  printout.item = [kind, format, &codes](const PrintItem& item) {
    return WithLineEnds(LabelLines(kind, item, codes, format));
  };
  printout.closing = [](bool) { return PrintTexts{}; };
  return printout;
}

std::string DisplayName(const std::string& name) {
  std::string text = Trim(PrintableText(name));
  // The length is tested first so the indexes exist; "(S)ci-Fi" becomes the 'S' at 1 plus "ci-Fi"
  // from 3.
  if (text.size() >= 3 && text[0] == '(' && text[2] == ')') text = text[1] + text.substr(3);
  return text;
}

std::string ShortRating(char code) {
  switch (code) {
    case 'G': return "G";
    case 'P': return "PG";
    case '3': return "PG-13";
    case 'R': return "R";
    case 'X': return "X";
    default: return "NR";
  }
}

std::string FieldText(const TapeRecord& record, FieldId field) {
  // Control characters become blanks before Trim runs, so those at the ends go too.
  return Trim(PrintableText(record.Get(field)));
}

// Fills each line with as many words as fit, then starts the next; text left after maxLines is
// dropped. With width 10 and 2 lines, "The Long Voyage Home" gives "The Long" and "Voyage": adding
// Home would need 11 columns, and no third line is allowed.
std::vector<std::string> WrapText(const std::string& text, int width, int maxLines) {
  Lines lines;
  std::string line;
  size_t at = 0;
  while (at < text.size() && int(lines.size()) < maxLines) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    at = end;
    if (line.empty()) {
      line = word.substr(0, size_t(width));
    } else if (int(line.size() + 1 + word.size()) <= width) {
      line += " " + word;
    } else {
      lines.push_back(line);
      // After the last allowed line the word is dropped and line emptied, so nothing is added
      // after the loop.
      line = int(lines.size()) < maxLines ? word.substr(0, size_t(width)) : "";
    }
  }
  if (!line.empty() && int(lines.size()) < maxLines) lines.push_back(line);
  return lines;
}

}  // namespace taplog
