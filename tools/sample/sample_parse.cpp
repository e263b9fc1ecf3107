// Reading the demonstration catalogue's text into records and settings, with
// every value checked as the program's own form would store it.
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "console/base/text.h"
#include "records/form_values.h"
#include "sample/sample_builder.h"

namespace taplog::sample {
namespace {

// Thrown by the parsing steps below and caught in ParseSampleCatalogue, which joins the two fields
// into "line: message".
struct ParseError {
  int line;
  std::string message;
};

// One "NAME: value" line with both parts trimmed. number counts from 1 over the whole text,
// comment and blank lines included, so a message points at the line an editor shows.
struct TextLine {
  int number;
  std::string name;
  std::string value;
};
using Block = std::vector<TextLine>;

// Being noreturn, it ends the calling check: code after a Refuse may rely on the condition just
// tested.
[[noreturn]] void Refuse(const TextLine& line, const std::string& message) {
  throw ParseError{line.number, message};
}

// Only plain printable ASCII reaches the table: anything else would show as
// a different character on the program's screen and printer.
void CheckPlainText(const std::string& raw, int number) {
  // Runs on the raw line before trimming, so that the column, counted from 1, is the one in the
  // text.
  for (size_t i = 0; i < raw.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c < 32 || c > 126)
      throw ParseError{number, "column " + std::to_string(i + 1) +
                                   ": tab or character outside plain ASCII"};
  }
}

// Cuts the text into blocks parted by blank lines. No block returned is empty, which lets the
// callers read block[0] and back() without a test; a text without data lines gives no blocks.
std::vector<Block> SplitBlocks(const std::string& text) {
  std::vector<Block> blocks(1);
  std::istringstream in(text);
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    // A text with CR LF line ends leaves the CR here; it has to go before CheckPlainText, which
    // refuses every code below 32.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Only a "#" in the first column makes a comment. It is skipped before the character check, so
    // it may hold any character, and it does not end the block it stands in.
    if (!raw.empty() && raw[0] == '#') continue;
    if (Trim(raw).empty()) {
      // A new block is opened only when the current one has lines, so leading blank lines and runs
      // of them add nothing.
      if (!blocks.back().empty()) blocks.emplace_back();
      continue;
    }
    CheckPlainText(raw, number);
    // The first colon divides the line, so a value may hold more of them: "TIMELEN: 01:45" gives
    // TIMELEN and 01:45.
    const size_t colon = raw.find(':');
    if (colon == std::string::npos) throw ParseError{number, "expected NAME: value"};
    blocks.back().push_back({number, Trim(raw.substr(0, colon)), Trim(raw.substr(colon + 1))});
  }
  // Blank lines at the end, or a text with no data, leave an unused block open.
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char may have; hence the cast.
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool AllDigits(const std::string& text) {
  // An empty text does not count as digits, so a caller may hand an accepted text to std::stoi or
  // std::stol without meeting an empty one.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- the configuration block ------------------------------------------------

// "(W)estern": the code letter in parentheses, then a descriptive name.
void ApplyName(const TextLine& line, std::array<std::string, kNameEntries>& names,
               std::vector<char>& named) {
  // The length is tested first, so the indexing after it stays inside the text. At least one
  // character must follow the parenthesis: "(W)" alone is refused.
  const std::string& name = line.value;
  const bool shaped = name.size() >= 4 && name[0] == '(' && name[2] == ')' &&
                      NameEntryOf(name[1]) > 0;
  if (!shaped) Refuse(line, "a name is its code letter in parentheses and a word, e.g. (W)estern");
  // Too long a name is refused here, so PadOrCut below has nothing to cut and only pads.
  if (name.size() > size_t(kNameWidth))
    Refuse(line, "name is " + std::to_string(name.size()) + " characters long, at most " +
                     std::to_string(kNameWidth) + " fit");
  // named holds the codes given in this block, not the built-in ones: a line may replace a
  // built-in name, but only once.
  if (std::find(named.begin(), named.end(), name[1]) != named.end())
    Refuse(line, std::string("code ") + name[1] + " is named twice");
  named.push_back(name[1]);
  names[size_t(NameEntryOf(name[1]))] = PadOrCut(name, kNameWidth);
}

// Must run before any recording is parsed, because SetNamedCode looks up the names stored here.
// The tables already hold the built-in names, and these lines change single entries.
void ApplyConfigurationBlock(const Block& block, SampleCatalogue& sample) {
  if (block[0].name != "COLOUR")
    Refuse(block[0], "the first block sets up SAMPLE.CFG and begins with COLOUR: ON or OFF");
  // Two lists, so one letter may be named once as a category and once as an origin.
  std::vector<char> categories, origins;
  for (size_t i = 0; i < block.size(); ++i) {
    const TextLine& line = block[i];
    // COLOUR is accepted as the first line only; a second one further down ends in the refusal of
    // unknown lines.
    if (i == 0) {
      if (line.value != "ON" && line.value != "OFF") Refuse(line, "COLOUR is ON or OFF");
      sample.settings.ColourOn = line.value == "ON";
    } else if (line.name == "CATEGORY") {
      ApplyName(line, sample.tables.categoryNames, categories);
    } else if (line.name == "ORIGIN") {
      ApplyName(line, sample.tables.originNames, origins);
    } else {
      Refuse(line, "unknown configuration line " + line.name + " (CATEGORY or ORIGIN)");
    }
  }
}

// ---- one recording -----------------------------------------------------------

int FieldNamed(const std::string& name) {
  // The match is exact, capitals included. The result is a place in kFields, which
  // ParseRecordBlock turns into a FieldId with FieldAt; -1 means no such field.
  for (int f = 0; f < kFieldCount; ++f)
    if (name == kFields[f].name) return f;
  return -1;
}

// Refuses a value that is too long instead of shortening it, so the author of the text learns of
// it.
void CheckWidth(const TextLine& line, FieldId field) {
  const int width = LayoutOf(field).width;
  if (int(line.value.size()) > width)
    Refuse(line, line.name + " is " + std::to_string(line.value.size()) +
                     " characters long, at most " + std::to_string(width) + " fit");
}

// One character out of allowed, e.g. "GP3RXN".
void SetCode(TapeRecord& record, FieldId field, const TextLine& line,
             const std::string& allowed, const std::string& what) {
  // The length test comes first, so an empty value is refused before its first character is read.
  if (line.value.size() != 1 || allowed.find(line.value[0]) == std::string::npos)
    Refuse(line, line.name + " is " + what);
  record.Set(field, line.value);
}

// A category or origin code must have a descriptive name, built in or given
// in the first block: the demonstration shows no bare "(Q)".
void SetNamedCode(TapeRecord& record, FieldId field, const TextLine& line,
                  const std::array<std::string, kNameEntries>& names) {
  // SetCode has to come first: only after it is the value known to be one capital letter, which
  // the index into names below relies on.
  SetCode(record, field, line, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "one capital letter");
  // A bare "(Q)" is three characters after trimming; anything longer has a word behind the code.
  if (Trim(names[size_t(NameEntryOf(line.value[0]))]).size() <= 3)
    Refuse(line, line.name + " " + line.value + " has no name; name it in the first block");
}

// Stars in half steps, 0 to 5, stored as the codes "A" (none) to "K" (five).
void SetStars(TapeRecord& record, const TextLine& line) {
  const std::string& v = line.value;
  // Whole stars run to 5 but half stars start from 4 at most, so 4.5 is the highest half and 5.5
  // is refused.
  const bool whole = v.size() == 1 && v[0] >= '0' && v[0] <= '5';
  const bool half = v.size() == 3 && v[0] >= '0' && v[0] <= '4' && v.substr(1) == ".5";
  if (!whole && !half) Refuse(line, "STARS is 0 to 5 in half steps, e.g. 3.5");
  // Each star is two codes and a half is one more: 3.5 gives A + 6 + 1 = H, and 5 gives A + 10 =
  // K.
  record.Set(FieldId::STARS, std::string(1, char('A' + 2 * (v[0] - '0') + (half ? 1 : 0))));
}

// The cost as the form stores it: "####.##", right-aligned in 7.
void SetCost(TapeRecord& record, const TextLine& line) {
  const std::string& v = line.value;
  const size_t point = v.find('.');
  // Without a point, find returns npos and substr takes the whole text as units.
  const std::string units = v.substr(0, point);
  const std::string cents = point == std::string::npos ? "" : v.substr(point + 1);
  // Digits are needed on both sides of a point that is given: "19", "19.9" and "19.95" pass, "19."
  // and ".95" do not. Signs and blanks fail the digit test.
  const bool fits = AllDigits(units) && units.size() <= 4 &&
                    (point == std::string::npos || (AllDigits(cents) && cents.size() <= 2));
  if (!fits) Refuse(line, "COST is a number below 10000 with up to two decimals, e.g. 19.95");
  // The form's own formatting; the number text begins with its sign position.
  record.Set(FieldId::COST, FormatNumber(" " + v, "####.##"));
}

// The callers test the length of the whole text first, so at lies inside it. std::stoi is reached
// only with exactly two digits.
bool TwoDigitsIn(const std::string& text, size_t at, int low, int high) {
  const std::string part = text.substr(at, 2);
  return AllDigits(part) && part.size() == 2 && std::stoi(part) >= low && std::stoi(part) <= high;
}

void CheckTime(const TextLine& line) {
  const std::string& v = line.value;
  // The length test stands first because the indexing and TwoDigitsIn depend on it. Hours may go
  // up to 99, since this is a length and not a time of day.
  if (v.size() != 5 || v[2] != ':' || !TwoDigitsIn(v, 0, 0, 99) || !TwoDigitsIn(v, 3, 0, 59))
    Refuse(line, "TIMELEN is HH:MM, e.g. 01:45");
}

void CheckDate(const TextLine& line) {
  const std::string& v = line.value;
  // Month, day and year are each held to their own range; the day may be 1 to 31 in any month.
  if (v.size() != 8 || v[2] != '/' || v[5] != '/' || !TwoDigitsIn(v, 0, 1, 12) ||
      !TwoDigitsIn(v, 3, 1, 31) || !TwoDigitsIn(v, 6, 0, 99))
    Refuse(line, "LOANDATE is MM/DD/YY, e.g. 03/14/95");
}

// Pads on the left with blanks: in a field 4 wide, "12" is stored as two blanks and 12. CheckWidth
// must come first, because the unsigned subtraction would wrap round for a longer value.
void SetRightJustified(TapeRecord& record, FieldId field, const TextLine& line) {
  CheckWidth(line, field);
  record.Set(field,
             std::string(size_t(LayoutOf(field).width) - line.value.size(), ' ') + line.value);
}

// The cases that return store the value themselves. Those that break have at most checked its form
// and go on to the width check and the plain Set at the end.
void ApplyField(TapeRecord& record, FieldId field, const TextLine& line,
                const CodeTables& tables) {
  switch (field) {
    case FieldId::STARS: return SetStars(record, line);
    case FieldId::CATEGORY: return SetNamedCode(record, field, line, tables.categoryNames);
    case FieldId::ORIGIN: return SetNamedCode(record, field, line, tables.originNames);
    case FieldId::RATE: return SetCode(record, field, line, kRatingCodes, "one of G P 3 R X N");
    case FieldId::BW: return SetCode(record, field, line, "YN", "Y or N");
    case FieldId::SUBTITLES: return SetCode(record, field, line, "YN", "Y or N");
    case FieldId::SPEED: return SetCode(record, field, line, tables.speedCodes, "E, L or S");
    case FieldId::COST: return SetCost(record, line);
    case FieldId::CABINET:
    case FieldId::SHELF: return SetRightJustified(record, field, line);
    case FieldId::TIMELEN: CheckTime(line); break;
    case FieldId::LOANDATE: CheckDate(line); break;
    case FieldId::START:
    case FieldId::ENDFOOT:
      // Digits are required because CheckRecordBlock and CheckTapeOverlaps turn the stored
      // readings into numbers with std::stol. An empty value is refused too.
      if (!AllDigits(line.value)) Refuse(line, line.name + " is a counter reading, digits only");
      break;
    default: break;
  }
  CheckWidth(line, field);
  // The form enters tape numbers and titles in capitals.
  const bool capitals = field == FieldId::TAPENO || field == FieldId::TITLE;
  // CheckTapeOverlaps groups recordings by the stored tape number, so "a12" and "A12" have to
  // become the same text here.
  record.Set(field, capitals ? Upper(line.value) : line.value);
}

// Checks that need the whole block.
void CheckRecordBlock(const Block& block, const TapeRecord& record,
                      const std::map<FieldId, const TextLine*>& given) {
  // A field given with a blank value counts as missing. The message names the block's first line,
  // as a missing field has no line of its own.
  for (FieldId required : {FieldId::TAPENO, FieldId::TITLE})
    if (!given.count(required) || Trim(record.Get(required)).empty())
      Refuse(block[0], std::string("a recording needs ") + LayoutOf(required).name);
  if (given.count(FieldId::LOANDATE) && !given.count(FieldId::LOANTO))
    Refuse(*given.at(FieldId::LOANDATE), "LOANDATE without LOANTO");
  // Both readings must have been given before they are converted. Equal readings pass; only an end
  // below the start is refused.
  if (given.count(FieldId::START) && given.count(FieldId::ENDFOOT) &&
      std::stol(record.Get(FieldId::ENDFOOT)) < std::stol(record.Get(FieldId::START)))
    Refuse(*given.at(FieldId::ENDFOOT), "ENDFOOT comes before START");
}

TapeRecord ParseRecordBlock(const Block& block, const CodeTables& tables) {
  TapeRecord record;
  // The defaults go in before the lines are read, so a field given in the block replaces its
  // default and the others keep theirs.
  SetNewRecordDefaults(record);
  std::map<FieldId, const TextLine*> given;
  for (const TextLine& line : block) {
    const int place = FieldNamed(line.name);
    if (place < 0) Refuse(line, "unknown field " + line.name);
    const FieldId field = FieldAt(place);
    if (given.count(field))
      Refuse(line, line.name + " given twice (first on line " +
                       std::to_string(given[field]->number) + ")");
    // Points into block, which outlives the map, so later messages can name the line where the
    // field was given.
    given[field] = &line;
    ApplyField(record, field, line, tables);
  }
  CheckRecordBlock(block, record, given);
  return record;
}

// ---- across recordings --------------------------------------------------------

struct Span {
  // One recording's stretch of the counter. index is its place in sample.records and
  // sample.recordLines, kept because sorting loses the order of the text.
  long start;
  long end;
  size_t index;
};

// Recordings on one tape must lie one after the other on its counter.
void CheckTapeOverlaps(const SampleCatalogue& sample) {
  std::map<std::string, std::vector<Span>> tapes;
  for (size_t i = 0; i < sample.records.size(); ++i) {
    const TapeRecord& r = sample.records[i];
    const std::string start = Trim(r.Get(FieldId::START)), end = Trim(r.Get(FieldId::ENDFOOT));
    // A recording without a start claims no place on the tape. One with a start but no end is
    // taken as the single point where it starts.
    if (start.empty()) continue;
    const long from = std::stol(start);
    tapes[Trim(r.Get(FieldId::TAPENO))].push_back({from, end.empty() ? from : std::stol(end), i});
  }
  for (auto& [tape, spans] : tapes) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    // Comparing neighbours is enough: the first clash throws, so all spans before this pair are
    // known to end no later than the next one starts.
    for (size_t k = 1; k < spans.size(); ++k) {
      const Span& before = spans[k - 1];
      const Span& after = spans[k];
      // Touching is allowed: 0-100 and 100-200 pass, while 0-100 and 90-200 clash. Two recordings
      // with the same start clash even when one of them has no length.
      if (after.start >= before.end && after.start != before.start) continue;
      // The recording further down in the text is reported, and the message names the one above
      // it.
      const size_t later = std::max(before.index, after.index);
      const size_t other = std::min(before.index, after.index);
      throw ParseError{sample.recordLines[later],
                       "tape " + tape + ": counter range overlaps \"" +
                           Trim(sample.records[other].Get(FieldId::TITLE)) + "\" (line " +
                           std::to_string(sample.recordLines[other]) + ")"};
    }
  }
}

}  // namespace

// Returns false with error as "line: message"; BuildSampleCatalogue puts the path and a colon
// before it. After a failure sample may be partly filled.
bool ParseSampleCatalogue(const std::string& text, SampleCatalogue& sample,
                          std::string& error) {
  sample = SampleCatalogue{};
  LoadBuiltInCodeTables(sample.tables);
  try {
    const std::vector<Block> blocks = SplitBlocks(text);
    if (blocks.empty()) throw ParseError{1, "no configuration block and no recordings"};
    ApplyConfigurationBlock(blocks[0], sample);
    for (size_t b = 1; b < blocks.size(); ++b) {
      sample.records.push_back(ParseRecordBlock(blocks[b], sample.tables));
      // Kept in step with records, one line number for each, because CheckTapeOverlaps reads both
      // with the same index.
      sample.recordLines.push_back(blocks[b][0].number);
    }
    if (sample.records.empty()) throw ParseError{blocks[0].back().number, "no recordings"};
    CheckTapeOverlaps(sample);
  } catch (const ParseError& e) {
    error = std::to_string(e.line) + ": " + e.message;
    return false;
  }
  return true;
}

}  // namespace taplog::sample
