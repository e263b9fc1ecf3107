/*
 * Turns a catalogue record into a row of export values, and a row of import values into a new
 * record. On the way in, RecordFromValues sets the defaults, then passes each given value through
 * Utf8ToCp437 and StoreField, which picks a storage rule by field and gives either the text to
 * store or a fault message. SpreadsheetSigns works beside this: Take gathers what the counters of
 * the rows look like, and CounterNote judges them once the rows have been taken.
 */
#include "record_columns.h"

#include <cctype>
#include <regex>

#include "console/base/text.h"
#include "records/cost.h"
#include "records/form_values.h"
#include "text_codec.h"

namespace taplog::tool {

// ExportValues fills the last three values by position, so a change of order here needs the same
// change there.
const char* const kNameColumns[kNameColumnCount] = {"CATEGORY_NAME", "RATE_NAME", "ORIGIN_NAME"};

const char* const kSpreadsheetAdvice =
    "open the CSV in the spreadsheet with every column as Text, so that it keeps the values as "
    "they are";

namespace {

enum class Storage { RightJustified, Trimmed, AsGiven, Cost, Code };

struct CodeRule {
  const char* codes;       // the codes the picker stores
  char blank;              // what a blank value stores
  const char* description; // for the message
};

// Fields not listed fall to Trimmed, so a new field that needs padding, its leading blanks or a
// code check must be added here.
Storage StorageOf(FieldId field) {
  switch (field) {
    case FieldId::TAPENO:
    case FieldId::CABINET:
    case FieldId::SHELF: return Storage::RightJustified;
    case FieldId::CIRCA:
    case FieldId::LANGUAGE:
    case FieldId::DESC1:
    case FieldId::DESC2:
    case FieldId::DESC3:
    case FieldId::AWARDS1:
    case FieldId::AWARDS2: return Storage::AsGiven;
    case FieldId::COST: return Storage::Cost;
    case FieldId::STARS:
    case FieldId::CATEGORY:
    case FieldId::RATE:
    case FieldId::ORIGIN:
    case FieldId::BW:
    case FieldId::SUBTITLES:
    case FieldId::SPEED: return Storage::Code;
    default: return Storage::Trimmed;
  }
}

// A field that StorageOf calls Code but that has no case here is held to Y or N.
CodeRule CodeRuleOf(FieldId field) {
  switch (field) {
    case FieldId::STARS: return {"ABCDEFGHIJK", ' ', "a stars code A to K, or blank"};
    case FieldId::CATEGORY: return {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 'U', "a category code A to Z"};
    case FieldId::RATE: return {kRatingCodes, 'N', "a rating code G, P, 3, R, X or N"};
    case FieldId::ORIGIN: return {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 'T', "an origin code A to Z"};
    case FieldId::SPEED: return {"ELS", ' ', "a speed code E, L or S, or blank"};
    default: return {"YN", 'N', "Y or N"};  // BW, SUBTITLES
  }
}

// Small letters a to z in capitals, as the form's capital fields and the
// pickers store them; letters of the code page stay as they are.
std::string Upper(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

bool InCapitals(FieldId field) { return field == FieldId::TAPENO || field == FieldId::TITLE; }

// What a spreadsheet program makes of a value it takes for a time, a date
// or a large number ("01:35:00 AM", "3/14/1995", "1.23457E+11"); "" for any
// other value.
std::string SpreadsheetForm(const std::string& text) {
  // Each pattern must match the whole value. A time needs seconds or an AM/PM mark, so "01:35", a
  // plain running time, is not taken for a spreadsheet's form, while "01:35:00" and "1:35 AM" are.
  static const std::regex time(R"(\d{1,2}:\d\d(:\d\d(\.\d+)? ?([AaPp]\.?[Mm]\.?)?| ?[AaPp]\.?[Mm]\.?))");
  static const std::regex date(
      R"((\d{1,2}[/.-]\d{1,2}[/.-]\d{4}|\d{4}-\d\d-\d\d)([ T]\d{1,2}:\d\d(:\d\d)?( ?[AaPp][Mm])?)?)");
  static const std::regex number(R"(-?\d(\.\d+)?[Ee][+-]?\d+)");
  if (std::regex_match(text, time)) return "a time of day";
  if (std::regex_match(text, date)) return "a date";
  if (std::regex_match(text, number)) return "a number";
  return "";
}

bool IsCounter(FieldId field) { return field == FieldId::START || field == FieldId::ENDFOOT; }

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char ch : text)
    if (ch < '0' || ch > '9') return false;
  return true;
}

std::string Quoted(const std::string& bytes) { return "\"" + Cp437ToUtf8(bytes) + "\""; }

// A number as a whole: "12.5", "-3", "+.99", "1.5E3"; a sign, digits with
// at most one point (at least one digit), an exponent.
bool IsCostNumber(const std::string& text) {
  size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
  bool digit = false, point = false;
  for (; at < text.size() && text[at] != 'E' && text[at] != 'e' && text[at] != 'D' &&
         text[at] != 'd';
       ++at) {
    if (std::isdigit(static_cast<unsigned char>(text[at]))) {
      digit = true;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  if (at == text.size()) return true;
  ++at;  // the exponent
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  if (at == text.size()) return false;
  for (; at < text.size(); ++at)
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) return false;
  return true;
}

// COST as the form stores it (CostText), for a value that is a number.
bool StoreCost(const std::string& text, std::string& stored, std::string& fault) {
  if (!text.empty() && !IsCostNumber(text)) {
    fault = Quoted(text) + " is not a cost (a number such as 19.95)";
    return false;
  }
  stored = CostText(text);
  // Either an empty text or a leading % from CostText is taken to mean that the number does not
  // fit the picture.
  if (stored.empty() || stored[0] == '%') {
    fault = Quoted(text) + " is too large for the cost field (####.##)";
    return false;
  }
  return true;
}

bool StoreCode(FieldId field, const std::string& text, std::string& stored, std::string& fault) {
  const CodeRule rule = CodeRuleOf(field);
  if (text.empty()) {
    stored = std::string(1, rule.blank);
    return true;
  }
  const std::string code = Upper(text);
  // The size is checked first, so code[0] is the whole value: "AB" is refused although both
  // letters are codes.
  if (code.size() != 1 || std::string(rule.codes).find(code[0]) == std::string::npos) {
    fault = Quoted(text) + " is not " + rule.description;
    return false;
  }
  stored = code;
  return true;
}

// "11 characters, at most 5 fit"; from a CSV, a value in a spreadsheet's
// form says so and how to keep the values.
std::string TooLong(const std::string& stored, int width, bool csv) {
  const std::string count =
      std::to_string(stored.size()) + " characters, at most " + std::to_string(width) + " fit";
  const std::string form = csv ? SpreadsheetForm(stored) : "";
  if (form.empty()) return count;
  return Quoted(stored) + " is " + form + " as a spreadsheet writes it (" + count + "): " +
         kSpreadsheetAdvice;
}

// The stored text of one field from its given bytes; false with fault when
// the value cannot be stored.
bool StoreField(FieldId field, const std::string& bytes, bool csv, std::string& stored,
                std::string& fault) {
  const int width = LayoutOf(field).width;
  // Cost and Code return from here, past the width check and the padding below; their own
  // functions decide what fits.
  switch (StorageOf(field)) {
    case Storage::Cost: return StoreCost(Trim(bytes), stored, fault);
    case Storage::Code: return StoreCode(field, Trim(bytes), stored, fault);
    case Storage::AsGiven: stored = TrimRight(bytes); break;
    default: stored = Trim(bytes); break;
  }
  // The bytes are already code page 437, so one byte is one character and an accented letter
  // counts once. This check must also stay before the padding, where width minus size would wrap
  // round for a longer text.
  if (static_cast<int>(stored.size()) > width) {
    fault = TooLong(stored, width, csv);
    return false;
  }
  if (InCapitals(field)) stored = Upper(stored);
  if (StorageOf(field) == Storage::RightJustified)
    stored.insert(0, static_cast<size_t>(width) - stored.size(), ' ');
  return true;
}

// A NUL in a name leaves as a blank, so the name is trimmed after.
std::string TrimmedName(const std::string& name) { return Trim(Cp437ToUtf8(name)); }

}  // namespace

// A field is given by its place in kFields, 0 or more, so the sign alone tells it from the name
// columns (-1) and unknown names (-2).
int ColumnRoleOf(const std::string& name) {
  const std::string wanted = Upper(Trim(name));
  for (int field = 0; field < kFieldCount; ++field)
    if (wanted == kFields[field].name) return field;
  for (const char* column : kNameColumns)
    if (wanted == column) return kNameColumn;
  return kUnknownColumn;
}

const std::vector<std::string>& ExportColumns() {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> names;
    for (const FieldLayout& field : kFields) names.emplace_back(field.name);
    for (const char* column : kNameColumns) names.emplace_back(column);
    return names;
  }();
  return columns;
}

void ExportValues(const TapeRecord& record, const CodeTables& codes,
                  std::vector<std::string>& values) {
  values.resize(kColumnCount);
  for (int field = 0; field < kFieldCount; ++field) {
    const FieldLayout& layout = kFields[field];
    // Trailing NULs are cut as well as blanks, so a field of NULs exports as an empty value.
    int length = layout.width;
    const char* bytes = record.bytes + layout.offset;
    while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == '\0')) --length;
    std::string& value = values[field];
    value.clear();
    AppendCp437AsUtf8(std::string(bytes, static_cast<size_t>(length)), value);
  }
  values[kFieldCount] = TrimmedName(CategoryName(codes, record.Code(FieldId::CATEGORY)));
  values[kFieldCount + 1] = TrimmedName(RatingEntry(codes, record.Code(FieldId::RATE)));
  values[kFieldCount + 2] = TrimmedName(OriginName(codes, record.Code(FieldId::ORIGIN)));
}

// Faults are gathered rather than ending the work, so one pass reports each bad field of the row;
// a field that fails keeps what was set before it.
std::vector<std::string> RecordFromValues(const FieldValues& given, TapeRecord& record) {
  std::vector<std::string> faults;
  // The defaults come first and the suggested tape next, because the given values must be able to
  // replace both.
  SetNewRecordDefaults(record);
  std::string bytes, stored, fault;
  record.Set(FieldId::TAPENO, given.suggestedTape);
  for (int place = 0; place < kFieldCount; ++place) {
    const FieldId field = FieldAt(place);
    // No column leaves the default alone, but an empty value in a column is stored: an empty
    // CATEGORY becomes U whatever the default is.
    if (given.value[place] == nullptr) continue;
    if (!Utf8ToCp437(*given.value[place], bytes, fault) ||
        !StoreField(field, bytes, given.csv, stored, fault)) {
      faults.push_back(std::string(LayoutOf(field).name) + ": " + fault);
      continue;
    }
    // stored is padded to the full width here, so an empty number shows only after trimming.
    if (field == FieldId::TAPENO && Trim(stored).empty()) continue;  // the suggestion stays
    record.Set(field, stored);
  }
  return faults;
}

void SpreadsheetSigns::Take(const FieldValues& given, int line) {
  for (int place = 0; place < kFieldCount; ++place) {
    if (!IsCounter(FieldAt(place)) || given.value[place] == nullptr) continue;
    const std::string counter = Trim(*given.value[place]);
    if (!AllDigits(counter)) continue;
    // "0" alone is no leading zero, as it may be what is left of "0000"; "0045" is one, and shows
    // that zeros survived.
    leadingZero_ |= counter.size() > 1 && counter[0] == '0';
    if (counter.size() >= 4) {
      longCounter_ = true;
    } else if (shortCounters_++ == 0) {
      firstShortLine_ = line;
      firstShort_ = counter;
    }
  }
}

std::string SpreadsheetSigns::CounterNote() const {
  // Three signs must agree. "45" and "1234" in a file give the note; add "0045" and there is none,
  // since a spreadsheet would have cut that one too.
  if (shortCounters_ == 0 || !longCounter_ || leadingZero_) return "";
  return Counted(shortCounters_, "counter") + " (START, ENDFOOT) of fewer than 4 digits beside " +
         "others of 4, the first \"" + firstShort_ + "\" on line " +
         std::to_string(firstShortLine_) +
         ": a spreadsheet writes \"0000\" as \"0\" and \"0045\" as \"45\"; if one saved this "
         "file, " + kSpreadsheetAdvice;
}

}  // namespace taplog::tool
