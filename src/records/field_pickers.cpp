/*
 * Runs small framed windows that each let the user change one coded field of a record, plus an
 * editor for the names behind two of those fields. A picker starts from the stored code, loops on
 * keys, stores a choice, closes its window and hands the closing key back to the caller.
 * CategoryPicker and OriginPicker share PickName, which can go through Rename to EditName and then
 * the save callback. Entries are numbered from 1, while the code strings and item lists are
 * indexed from 0.
 */
#include "records/field_pickers.h"

#include <array>
#include <string>
#include <vector>

#include "catalogue/tape_record.h"
#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "console/widgets/field_editor.h"
#include "console/widgets/list_picker.h"
#include "console/widgets/notice.h"
#include "records/code_tables.h"

namespace taplog {

namespace {

constexpr int kNames = 26;
// Indexed by the digit typed: a whole star is two half steps, so 3 gives G, six letters after A.
constexpr const char* kWholeStars = "ACEGIK";  // 0 to 5 stars

struct Box {
  int top, left, bottom, right;
};

Window OpenPicker(PickerContext& c, const Box& box, int fillAttr) {
  return OpenWindow(c.con, box.top, box.left, box.bottom, box.right, kSingleLine,
                    Colour(c.colours, 2, 0), fillAttr, Colour(c.colours, 8, 0));
}

int ListNormal(const PickerContext& c) { return Colour(c.colours, 15, 0); }
int ListHighlight(const PickerContext& c) { return Colour(c.colours, 0, 7); }

// Changes only a to z, by the ASCII distance of 32. The result is cut to a char, so a caller must
// check the range of key before relying on it.
char Capital(int key) { return static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key); }

// --- category and origin ---

struct NameList {
  FieldId field;
  std::array<std::string, kNameEntries>& names;
  Box box;
  int listRow, listColumn;
  int hintColumn;     // "F4 Edit" on the bottom edge
  int defaultEntry;   // for a code outside "A".."Z"
  bool paging;        // PgDn / PgUp show the second half / the whole list
};

void ShowSaveFailure(PickerContext& c, const std::string& message) {
  ShowNotice(c.con, message, Colour(c.colours, 14, 4), Colour(c.colours, 15, 4),
             Colour(c.colours, 8, 0));
}

void Rename(PickerContext& c, std::string& name) {
  if (!EditName(c.con, c.colours, name)) return;
  // The name is already changed at this point, so the callback can write the new one. An unset
  // callback counts as a successful save.
  const std::string failure = c.saveNames ? c.saveNames() : std::string();
  if (!failure.empty()) ShowSaveFailure(c, failure);
}

int PickName(PickerContext& c, TapeRecord& record, const NameList& list) {
  Window window = OpenPicker(c, list.box, Colour(c.colours, 2, 0));
  PrintAt(c.con, "F4 Edit", list.box.bottom, list.hintColumn, Colour(c.colours, 14, 0));
  const int current = NameEntryOf(record.Code(list.field));
  int selection = current != 0 ? current : list.defaultEntry;
  int top = 1;
  int key = kNoKey;
  for (;;) {
    // Built again on each pass so that a name changed with F4 shows at once in the list.
    std::vector<std::string> items;
    for (int entry = 1; entry <= kNames; ++entry) {
      items.push_back(PadOrCut(list.names[entry], kNameWidth));
    }
    PickList(c.con, items.data(), selection, top, kNames, key, ListNormal(c), ListHighlight(c),
             13, 2, 1, list.listRow, list.listColumn);
    // Tested before IsClosingKey, which also accepts Esc; the other way round, Esc would store the
    // highlighted entry.
    if (key == kKeyEsc) break;
    if (IsClosingKey(key)) {
      record.Set(list.field, std::string(1, static_cast<char>('A' + selection - 1)));
      break;
    }
    if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) {
      record.Set(list.field, std::string(1, Capital(key)));
      key = kKeyEnter;
      break;
    }
    if (key == kKeyF4) {
      Rename(c, list.names[selection]);
    } else if (list.paging && key == kKeyPgDn && top == 1) {
      top = 14;
      selection = 26;
    } else if (list.paging && key == kKeyPgUp && top == 14) {
      top = 1;
      selection = 1;
    }
  }
  CloseWindow(c.con, window);
  return key;
}

}  // namespace

bool IsClosingKey(int key) {
  return key == kKeyEnter || key == kKeyTab || key == kKeyShiftTab || key == kKeyCtrlEnter ||
         key == kKeyEsc || key == kKeyF10;
}

int StarsPicker(PickerContext& c, TapeRecord& record) {
  Window window = OpenPicker(c, {4, 61, 6, 77}, Colour(c.colours, 2, 0));
  PrintAt(c.con, " (+) (-) or # ", 6, 63, Colour(c.colours, 14, 0));
  PrintAt(c.con, "Stars:", 5, 63, Colour(c.colours, 15, 0));
  char code = record.Code(FieldId::STARS);
  // Anything outside A to K, a blank included, becomes A, so the half steps below stay within the
  // table. As the code is stored after the loop, merely passing through the field turns a blank
  // into A.
  if (code < 'A' || code > 'K') code = 'A';
  int key = kNoKey;
  for (;;) {
    PrintAt(c.con, StarsText(c.codes, code), 5, 71, Colour(c.colours, 11, 0));
    key = NextKey(c.con);
    if (key == '+') {
      if (code < 'K') ++code;
    } else if (key == '-') {
      if (code > 'A') --code;
    } else if (key >= '0' && key <= '5') {
      code = kWholeStars[key - '0'];
      key = kKeyEnter;
      break;
    } else if (IsClosingKey(key)) {
      break;
    }
  }
  record.Set(FieldId::STARS, std::string(1, code));
  CloseWindow(c.con, window);
  return key;
}

int CategoryPicker(PickerContext& c, TapeRecord& record) {
  // After the field and its names come the box, list row and column, hint column, default entry
  // and paging. Entry 21 is U, the category SetNewRecordDefaults gives; the origin's 20 is
  // likewise T.
  return PickName(c, record,
                  {FieldId::CATEGORY, c.codes.categoryNames, {6, 2, 20, 34}, 7, 3, 26, 21, true});
}

int OriginPicker(PickerContext& c, TapeRecord& record) {
  return PickName(c, record,
                  {FieldId::ORIGIN, c.codes.originNames, {6, 46, 20, 78}, 7, 47, 70, 20, false});
}

int RatingPicker(PickerContext& c, TapeRecord& record) {
  Window window = OpenPicker(c, {6, 33, 13, 53}, Colour(c.colours, 8, 0));
  std::vector<std::string> items;
  for (int entry = 1; entry <= 6; ++entry) {
    items.push_back(PadOrCut(c.codes.ratingList[entry], kRatingWidth));
  }
  // The rating list and kRatingCodes must keep the same order, as entry n of the list stores
  // codes[n - 1]. A code without an entry opens the list on the sixth.
  const int current = RatingEntryOf(record.Code(FieldId::RATE));
  int selection = current != 0 ? current : 6;
  int top = 1;
  int key = kNoKey;
  const std::string codes = kRatingCodes;
  for (;;) {
    PickList(c.con, items.data(), selection, top, 6, key, ListNormal(c), ListHighlight(c), 6, 1,
             1, 7, 34);
    if (key == kKeyEsc) break;
    if (IsClosingKey(key)) {
      record.Set(FieldId::RATE, std::string(1, codes[selection - 1]));
      break;
    }
    const char typed = Capital(key);
    // A key outside 1 to 255 could turn into a rating code when Capital cuts it to a char, so the
    // range is checked on the key itself.
    if (key > 0 && key <= 255 && codes.find(typed) != std::string::npos) {
      record.Set(FieldId::RATE, std::string(1, typed));
      key = kKeyEnter;
      break;
    }
  }
  CloseWindow(c.con, window);
  return key;
}

int SpeedPicker(PickerContext& c, TapeRecord& record) {
  Window window = OpenPicker(c, {12, 18, 16, 26}, Colour(c.colours, 2, 0));
  const std::string codes = "ELS";
  std::vector<std::string> items;
  for (char code : codes) items.push_back(PadOrCut(SpeedName(c.codes, code), kSpeedWidth));
  const size_t current = codes.find(record.Code(FieldId::SPEED));
  int selection = current != std::string::npos ? static_cast<int>(current) + 1 : 1;
  int top = 1;
  int key = kNoKey;
  for (;;) {
    PickList(c.con, items.data(), selection, top, 3, key, ListNormal(c), ListHighlight(c), 3, 1,
             1, 13, 20);
    const char typed = Capital(key);
    if (key > 0 && key <= 255 && codes.find(typed) != std::string::npos) {
      record.Set(FieldId::SPEED, std::string(1, typed));
      key = kKeyEnter;
      break;
    }
    // Stored before the closing keys are tested, which is why Esc keeps the highlight too. A
    // record with an unknown code therefore gets E if the picker is closed at once.
    record.Set(FieldId::SPEED, std::string(1, codes[selection - 1]));
    if (IsClosingKey(key)) break;
  }
  CloseWindow(c.con, window);
  return key;
}

int ColourPicker(PickerContext& c, TapeRecord& record) {
  Window window = OpenPicker(c, {8, 2, 11, 18}, Colour(c.colours, 2, 0));
  const int lit = Colour(c.colours, 14, 0), dim = Colour(c.colours, 7, 0),
            yes = Colour(c.colours, 15, 0);
  int key = kNoKey;
  for (;;) {
    // The record itself is the state, read afresh on each pass. Any code other than Y is shown as
    // colour, and closing without C or B leaves that code unchanged.
    const bool blackAndWhite = record.Code(FieldId::BW) == 'Y';
    PrintAt(c.con, "(C)olor:", 9, 4, blackAndWhite ? dim : lit);
    PrintAt(c.con, "(B)& W :", 10, 4, blackAndWhite ? lit : dim);
    PrintAt(c.con, blackAndWhite ? "no " : "YES", 9, 13, blackAndWhite ? dim : yes);
    PrintAt(c.con, blackAndWhite ? "YES" : "no ", 10, 13, blackAndWhite ? yes : dim);
    key = NextKey(c.con);
    if (key == 'C' || key == 'c' || key == 'B' || key == 'b') {
      record.Set(FieldId::BW, Capital(key) == 'B' ? "Y" : "N");
      key = kKeyEnter;
      break;
    }
    if (IsClosingKey(key)) break;
  }
  CloseWindow(c.con, window);
  return key;
}

int SubtitlesPicker(PickerContext& c, TapeRecord& record) {
  Window window = OpenPicker(c, {8, 52, 10, 78}, Colour(c.colours, 2, 0));
  PrintAt(c.con, "Subtitles? (Y/N): ", 9, 55, Colour(c.colours, 15, 0));
  int key = kNoKey;
  for (;;) {
    // Anything but Y is shown as No, but it becomes N in the record only when N is typed.
    if (record.Code(FieldId::SUBTITLES) == 'Y') {
      PrintAt(c.con, "Yes", 9, 73, Colour(c.colours, 14, 0));
    } else {
      PrintAt(c.con, "No ", 9, 73, Colour(c.colours, 7, 0));
    }
    key = NextKey(c.con);
    if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
      record.Set(FieldId::SUBTITLES, std::string(1, Capital(key)));
      key = kKeyEnter;
      break;
    }
    if (IsClosingKey(key)) break;
  }
  CloseWindow(c.con, window);
  return key;
}

bool EditName(Console& con, const ColourTable& colours, std::string& name) {
  // Padding first guarantees the full width, so the substr calls below stay inside the string
  // however short the name is.
  const std::string old = PadOrCut(name, kNameWidth);
  const int field = Colour(colours, 0, 7);
  Window window = OpenWindow(con, 9, 30, 11, 45, kSingleLine, Colour(colours, 2, 0),
                             Colour(colours, 2, 0), Colour(colours, 8, 0));
  PrintAt(con, old.substr(0, 4), 10, 31, field);
  // For "(C)Comedy" the text is Comedy plus four blanks, edited from column 34, after the fixed
  // "(C)" in columns 31 to 33.
  std::string text = old.substr(3, 10);
  int length = 0, key = kNoKey, cursor = 34;
  CursorOn(con);
  do {
    EditField(con, text, length, key, 0, 0, field, field, 10, 34, cursor);
  } while (key != kKeyEnter && key != kKeyEsc);
  CursorOff(con);
  CloseWindow(con, window);
  if (key == kKeyEsc) return false;
  // Three fixed characters and ten edited ones make 13, so PadOrCut adds two blanks to reach 15.
  name = PadOrCut(old.substr(0, 3) + text, kNameWidth);
  return true;
}

}  // namespace taplog
