/*
 * Draws a row of titles, watches keys and Alt until a title is chosen, and runs a modal box of
 * items under it. State kept between calls lives in MenuBar, while what a pull-down has put on the
 * screen lives in a PullDownView for the length of one call. SetUpMenuBar fills the table and
 * DrawMenuBar then works out the title columns and Alt codes that polling relies on, so both must
 * run before the first poll. PullDownMenu reads its own keys and hands back menu, item and closing
 * key through its arguments.
 */
#include "console/widgets/menu_bar.h"

#include <algorithm>

#include "console/screen/console.h"
#include "console/screen/keys.h"

namespace taplog {
namespace {

// ---------------------------------------------------------------------------
// Built-in table.

const char* const kBuiltInEntries[kMenuCount][kMenuEntries] = {
    {"View"},
    {"Add"},
    {"Change"},
    {"Erase"},
    {"OrderBy", "Title", "Number", "Cabinet"},
    {"Search"},
    {"Print", "Spine Label", "Face Label", "Over-Under Label", "Catalog (full)",
     "Insurance Report", "3x5 Rolodex Card", "4x6 Rolodex Card", "-", "Printing Spec's"},
    {"Dynamics", "ReIndex Database", "Configuration", "Statistics"},
    {"Info", "Features", "Documentation", "Support"},
    {"Quit"},
};

const char* const kBuiltInHelp[kMenuCount] = {
    " View: PRESS the ENTER key to instantly view a record or select this option",
    " Add: Add a new record to the database",
    " Change: Change the currently hi-lighted record",
    " Delete: Permanently DELETE the currently hi-lighted record",
    " Order:  Change the order of how the records are displayed",
    " Search: Search for something in the database",
    " Print: Print labels or reports to the printer or a file",
    " Maintenance: Clean up the database",
    nullptr,  // built from the Info items
    " Quit: Exit Tape Log and return to DOS",
};

constexpr int kFirstTitleColumn = 4;
constexpr int kBoxTop = 2;

int Capital(int ch) { return ch >= 'a' && ch <= 'z' ? ch - ('a' - 'A') : ch; }

int HotLetter(const std::string& text) {
  return text.empty() ? 0 : Capital(static_cast<unsigned char>(text[0]));
}

// Scan code of the Alt key of a hot letter, 0 when it has none. Digits (and
// anything in the first 15 positions) get the 120-129 Alt-digit codes.
int HotKeyOf(int letter) {
  // The position in the layout, counted from 1, is the code. Position 1 becomes 120 and position
  // 15 becomes 134, while position 16 stays 16; PullDownCode undoes the same shift.
  for (int pos = 1; kKeyboardLayout[pos - 1] != '\0'; ++pos) {
    if (kKeyboardLayout[pos - 1] == letter) return pos <= 15 ? pos + 119 : pos;
  }
  return 0;
}

int ItemCount(const MenuBar& bar, int m) {
  int n = 0;
  while (n + 1 < kMenuEntries && !bar.entries[m][n + 1].empty()) ++n;
  return n;
}

bool IsSeparator(const MenuBar& bar, int m, int i) { return bar.entries[m][i] == "-"; }

// A title's zone takes in one blank on either side. View at column 4 covers columns 3 to 8 and Add
// at column 10 starts at 9, so neighbouring zones touch without overlapping.
int ZoneLeft(const MenuBar& bar, int m) { return bar.titleColumns[m] - 1; }
int ZoneRight(const MenuBar& bar, int m) {
  return bar.titleColumns[m] + static_cast<int>(bar.entries[m][0].size());
}

void PaintCell(Console& con, int row, int column, int attr) {
  PaintArea(con, row, column, row, column, attr);
}

// ---------------------------------------------------------------------------
// Bar state between polls.

void PaintTitle(Console& con, const MenuBar& bar, int m, int attr, int hotAttr) {
  // The zone goes first, because it covers the hot letter's cell too and would wipe out its
  // colour.
  PaintArea(con, kMenuBarRow, ZoneLeft(bar, m), kMenuBarRow, ZoneRight(bar, m), attr);
  PaintCell(con, kMenuBarRow, bar.titleColumns[m], hotAttr);
}

void HighlightTitle(Console& con, MenuBar& bar) {
  const MenuColours& c = bar.colours;
  if (bar.highlighted != bar.highlightedBefore && bar.highlightedBefore >= 0) {
    PaintTitle(con, bar, bar.highlightedBefore, c.plain, c.plainHot);
  }
  bar.highlightedBefore = bar.highlighted;
  PaintTitle(con, bar, bar.highlighted, c.selected, c.selectedHot);
  ShowHelpLine(con, bar, bar.highlighted);
}

void LeaveSelectionMode(Console& con, MenuBar& bar) {
  bar.selectionMode = false;
  DrawMenuBar(con, bar);
}

// Alt keys arrive as negated scan codes. A hot key of 0 cannot match, since -key is at least 1
// once the first test is passed.
int DirectChoice(const MenuBar& bar, int key) {
  if (key >= 0) return -1;
  for (int m = 0; m < kMenuCount; ++m) {
    if (bar.hotKeys[m] == -key) return m;
  }
  return -1;
}

void AltWentDown(Console& con, MenuBar& bar) {
  bar.altLatch = true;
  if (bar.selectionMode) return;
  for (int m = 0; m < kMenuCount; ++m) {
    PaintCell(con, kMenuBarRow, bar.titleColumns[m], bar.colours.plainHot);
  }
  ShowHelpLine(con, bar, bar.highlighted);
  CursorOff(con);
}

// Decides what a release means. Tapping Alt alone enters selection mode on title 0; a second tap
// finds selectionMode set and leaves again. Esc is handed back only if this poll brought no key
// and none is waiting, so a real key is not overwritten.
void AltWentUp(Console& con, MenuBar& bar, int& key, bool keyWaiting) {
  bar.altLatch = false;
  if (keyWaiting || bar.selectionMode || key != kNoKey || bar.typedWithAlt) {
    LeaveSelectionMode(con, bar);
    bar.typedWithAlt = false;
    if (!keyWaiting && key == kNoKey) key = kKeyEsc;
    return;
  }
  bar.selectionMode = true;
  bar.highlighted = 0;
  HighlightTitle(con, bar);
}

// Alt's way down and up between polls. A key that comes while Alt is down
// unlatches it and marks the press as "typed with Alt", so that its release
// leaves the bar instead of entering selection mode. That holds also when
// the key comes in the very poll in which Alt is first seen down (a terminal
// that reports Alt only with a key does this), and when the release comes in
// the poll right after the key.
void WatchAlt(Console& con, MenuBar& bar, int& key) {
  bool held = AltHeld(con) != 0;
  if (held) {
    if (!bar.altLatch) AltWentDown(con, bar);
    if (key != kNoKey) {
      bar.altLatch = false;
      bar.typedWithAlt = true;
    }
  } else if (bar.altLatch || bar.typedWithAlt) {
    AltWentUp(con, bar, key, KeysWaiting(con) > 0);
  }
}

// F10 stands for a lone Alt press and release on terminals that do not
// report Alt by itself. Keys typed after the F10 are not "typed with Alt".
void F10AsAltTap(Console& con, MenuBar& bar, int& key) {
  // Both must be cleared before the simulated release: AltWentUp would otherwise take the F10, or
  // an earlier key typed with Alt, as a reason to leave the bar.
  key = kNoKey;
  bar.typedWithAlt = false;
  AltWentDown(con, bar);
  AltWentUp(con, bar, key, false);
}

// Returns the chosen menu or -1. Keys used here are set to none; the rest end selection mode and
// stay in key for the caller, even a letter that starts no title.
int SelectionKey(Console& con, MenuBar& bar, int& key) {
  int code = key > 0 ? Capital(key) : key;
  if (code == kKeyEnter || code == kKeyUp || code == kKeyDown) {
    key = kNoKey;
    return bar.highlighted;
  }
  if (code == kKeyLeft || code == kKeyRight) {
    // Adding kMenuCount - 1 steps left without a negative operand for %: from 0, (0 + 9) % 10 is
    // 9, and Right from 9 gives 0.
    bar.highlighted = (bar.highlighted + (code == kKeyLeft ? kMenuCount - 1 : 1)) % kMenuCount;
    HighlightTitle(con, bar);
    key = kNoKey;
    return -1;
  }
  if (code >= 32 && code <= 255) {
    for (int m = 0; m < kMenuCount; ++m) {
      if (HotLetter(bar.entries[m][0]) == code) {
        key = kNoKey;
        return m;
      }
    }
  }
  LeaveSelectionMode(con, bar);  // Esc, Del, any other key: passed on
  return -1;
}

// ---------------------------------------------------------------------------
// Pull-down: what is on screen during one call.

struct PullDownView {
  int menu = -1;  // menu shown
  bool zoneLit = false;
  int zoneLeft = 0, zoneRight = 0;
  int count = 0, width = 0;  // items and the longest item's length
  int left = 0, right = 0;   // columns of the item rows
  bool boxShown = false;
  int saveRight = 0;
  SaveBuffer boxSaved;
  int itemLit = 0;
  SaveBuffer barSaved;
};

void RemoveBox(Console& con, PullDownView& view) {
  if (!view.boxShown) return;
  // The rectangle is worked out again from view, so this has to run before left, count or
  // saveRight change; OpenMenu must therefore call it first.
  RestoreArea(con, kBoxTop, view.left - 1, view.count + 4, view.saveRight, view.boxSaved);
  view.boxShown = false;
}

void DrawItem(Console& con, const MenuBar& bar, const PullDownView& view, int m, int k) {
  const MenuColours& c = bar.colours;
  const std::string& text = bar.entries[m][k];
  if (IsSeparator(bar, m, k)) {
    std::string line = std::string(1, char(195)) + std::string(view.width + 2, char(196)) +
                       std::string(1, char(180));
    PrintAt(con, line, k + 2, view.left - 1, c.frame);
    return;
  }
  std::string line = " " + text;
  line.resize(view.width + 2, ' ');
  PrintAt(con, line, k + 2, view.left, c.plain);
  PaintCell(con, k + 2, view.left + 1, c.plainHot);
}

void DrawBoxOfItems(Console& con, const MenuBar& bar, PullDownView& view, int m) {
  int n = view.count;
  // The saved area reaches two columns right of the frame and one row below it, so restoring it
  // removes the shadow as well.
  view.saveRight = std::min(view.right + 3, kScreenColumns);
  SaveArea(con, kBoxTop, view.left - 1, n + 4, view.saveRight, view.boxSaved);
  view.boxShown = true;
  DrawBox(con, kBoxTop, view.left - 1, n + 3, view.right + 1, 1, bar.colours.frame);
  for (int k = 1; k <= n; ++k) DrawItem(con, bar, view, m, k);
  // Hung from the bar with its top edge on the list's top frame: the box
  // joins that line (and its own separators); its other edges stay plain.
  JoinHungFrame(con, kBoxTop, view.left - 1, n + 3, view.right + 1, 1);
  if (view.right + 3 <= kScreenColumns) {
    PaintArea(con, kBoxTop + 1, view.right + 2, n + 4, view.right + 3, kShadowAttribute);
  }
  PaintArea(con, n + 4, view.left + 1, n + 4, view.right + 1, kShadowAttribute);
}

void OpenMenu(Console& con, const MenuBar& bar, PullDownView& view, int m, int& item) {
  RemoveBox(con, view);
  if (view.zoneLit) {
    PaintArea(con, kMenuBarRow, view.zoneLeft, kMenuBarRow, view.zoneRight, bar.colours.plain);
  }
  view.count = ItemCount(bar, m);
  // view.menu is still the former menu here, so coming from another one starts at item 1. On the
  // same menu an item in range is kept; a menu without items settles on 1.
  if (m != view.menu || item <= 0 || item > std::max(view.count, 1)) item = 1;
  view.menu = m;
  view.itemLit = 0;
  view.zoneLeft = ZoneLeft(bar, m);
  view.zoneRight = ZoneRight(bar, m);
  PaintArea(con, kMenuBarRow, view.zoneLeft, kMenuBarRow, view.zoneRight, bar.colours.selected);
  view.zoneLit = true;
  if (view.count == 0) return;  // the highlighted title alone stands for the menu
  view.width = 0;
  for (int k = 1; k <= view.count; ++k) {
    view.width = std::max(view.width, static_cast<int>(bar.entries[m][k].size()));
  }
  view.left = view.zoneLeft;
  // Moves a box that would pass the right edge. On an 80-column screen, width 20 at left 60 gives
  // 82, so left becomes 58, right 79 and the frame takes column 80.
  if (view.width + view.left + 2 > kScreenColumns) view.left = 78 - view.width;
  view.right = view.left + view.width + 1;
  DrawBoxOfItems(con, bar, view, m);
}

void HighlightItem(Console& con, const MenuBar& bar, PullDownView& view, int item) {
  if (view.count == 0) return;
  const MenuColours& c = bar.colours;
  if (view.itemLit != 0) {
    int row = view.itemLit + 2;
    PaintArea(con, row, view.left, row, view.right, c.plain);
    PaintCell(con, row, view.left + 1, c.plainHot);
  }
  int row = item + 2;
  PaintArea(con, row, view.left, row, view.right, c.selected);
  PaintCell(con, row, view.left + 1, c.selectedHot);
  view.itemLit = item;
  LocateCursor(con, row, view.left + 1);
}

void ClosePullDown(Console& con, PullDownView& view) {
  RestoreArea(con, kMenuBarRow, 1, kMenuBarRow, kScreenColumns, view.barSaved);
  RemoveBox(con, view);
}

// The code a pull-down acts on: with Alt held an Alt+letter or Alt+digit
// counts as the letter or digit itself.
int PullDownCode(Console& con, int key) {
  // A positive code is a character already. For a negated one with Alt held, 120 becomes position
  // 1 and the layout gives its character; a position outside the layout gives 0.
  if (key > 0) return key;
  int s = -key;
  if (AltHeld(con) == 0) return key;
  if (s >= 120) s -= 119;
  if (s < 1 || s > static_cast<int>(sizeof kKeyboardLayout) - 1) return 0;
  return static_cast<unsigned char>(kKeyboardLayout[s - 1]);
}

// Looks for an item starting with letter after item i, then from item 1.
int FindItem(const MenuBar& bar, int m, int n, int i, int letter) {
  for (int k = i + 1; k <= n; ++k) {
    if (HotLetter(bar.entries[m][k]) == letter) return k;
  }
  for (int k = 1; k <= n; ++k) {
    if (HotLetter(bar.entries[m][k]) == letter) return k;
  }
  return 0;
}

// Wraps from item 1 to n and steps over one separator: in the Print menu 9 goes to 7, since 8 is
// the separator. Item n is taken without a test, so a menu must not end with a separator.
int ItemAbove(const MenuBar& bar, int m, int n, int i) {
  --i;
  if (i >= 1 && IsSeparator(bar, m, i)) --i;
  return i < 1 ? n : i;
}

// After the last item it starts again at 1. One separator is skipped, so separators have to stand
// singly between items; in the Print menu 7 goes to 9.
int ItemBelow(const MenuBar& bar, int m, int n, int i) {
  if (i >= n) i = 0;
  ++i;
  if (IsSeparator(bar, m, i)) ++i;
  return i;
}

}  // namespace

// ---------------------------------------------------------------------------

void SetUpMenuBar(MenuBar& bar, const MenuColours& colours) {
  // Assigning a fresh MenuBar also clears the polling state. The title columns and hot keys stay 0
  // until DrawMenuBar.
  bar = MenuBar{};
  bar.colours = colours;
  for (int m = 0; m < kMenuCount; ++m) {
    // Cells left out of the table are null pointers, and a std::string must not be assigned from
    // one, so the loop ends there.
    for (int i = 0; i < kMenuEntries && kBuiltInEntries[m][i] != nullptr; ++i) {
      bar.entries[m][i] = kBuiltInEntries[m][i];
    }
  }
  for (int m = 0; m < kMenuCount; ++m) {
    if (kBuiltInHelp[m] != nullptr) bar.helpLines[m] = kBuiltInHelp[m];
  }
  std::string info = " Information: ";
  for (int i = 1; i <= ItemCount(bar, kMenuInfo); ++i) {
    if (i > 1) info += ", ";
    info += bar.entries[kMenuInfo][i];
  }
  bar.helpLines[kMenuInfo] = info;
}

void DrawMenuBar(Console& con, MenuBar& bar) {
  std::string line(kScreenColumns, ' ');
  int column = kFirstTitleColumn;
  for (int m = 0; m < kMenuCount; ++m) {
    const std::string& title = bar.entries[m][0];
    bar.titleColumns[m] = column;
    bar.hotKeys[m] = HotKeyOf(HotLetter(title));
    for (char ch : title) {
      // A title running off the screen is cut here while its column keeps counting, so the write
      // stays inside line.
      if (column <= kScreenColumns) line[column - 1] = ch;
      ++column;
    }
    column += 2;
  }
  PrintAt(con, line, kMenuBarRow, 1, bar.colours.plain);
}

int PollMenuBar(Console& con, MenuBar& bar, int& key, bool& selectionMode) {
  int result = DirectChoice(bar, key);
  // After an item was picked with Alt and a letter, the Alt watch rests until Alt is up; otherwise
  // that release would look like a lone tap and start selection mode.
  if (bar.holdAfterChoice) bar.holdAfterChoice = AltHeld(con) != 0;
  if (result < 0 && !bar.holdAfterChoice) {
    if (key == kKeyF10 && !bar.altLatch && AltHeld(con) == 0) {
      F10AsAltTap(con, bar, key);
    } else {
      WatchAlt(con, bar, key);
    }
  }
  if (result < 0 && bar.selectionMode && key != kNoKey) result = SelectionKey(con, bar, key);
  if (result >= 0) {
    // With both Alt flags cleared below, a release seen by the next poll does nothing, since
    // WatchAlt needs one of them set.
    LeaveSelectionMode(con, bar);
    bar.altLatch = false;
    bar.typedWithAlt = false;
    CursorOn(con);
  }
  selectionMode = bar.selectionMode;
  return result;
}

void PullDownMenu(Console& con, MenuBar& bar, int& menu, int& item, int& key) {
  PullDownView view;
  CursorOff(con);
  SaveArea(con, kMenuBarRow, 1, kMenuBarRow, kScreenColumns, view.barSaved);
  DrawMenuBar(con, bar);
  // OpenMenu compares with this: reopening the menu the last pull-down ended on keeps the caller's
  // item, and another menu starts at 1.
  view.menu = bar.lastPullDownMenu;
  OpenMenu(con, bar, view, menu, item);
  HighlightItem(con, bar, view, item);
  for (;;) {
    ShowHelpLine(con, bar, menu);
    int typed;
    while ((typed = IdleReadKey(con)) == kNoKey) {
    }
    int code = PullDownCode(con, typed);
    int n = view.count;
    if (code == kKeyEnter || code == kKeyEsc) {
      key = typed;
      break;
    }
    // A hyphen is kept out because FindItem would match the separators, whose text starts with it.
    if (code >= 32 && code <= 254 && code != '-' && n > 0) {
      int found = FindItem(bar, menu, n, item, Capital(code));
      if (found != 0) {
        item = found;
        key = kKeyEnter;
        bar.holdAfterChoice = AltHeld(con) != 0;
        break;
      }
    } else if (code == kKeyUp && n > 0) {
      item = ItemAbove(bar, menu, n, item);
    } else if (code == kKeyDown && n > 0) {
      item = ItemBelow(bar, menu, n, item);
    } else if (code == kKeyHome && n > 0) {
      item = 1;
    } else if (code == kKeyEnd && n > 0) {
      item = n;
    } else if (code == kKeyLeft || code == kKeyRight) {
      menu = (menu + (code == kKeyLeft ? kMenuCount - 1 : 1)) % kMenuCount;
      OpenMenu(con, bar, view, menu, item);
    }
    HighlightItem(con, bar, view, item);
  }
  ClosePullDown(con, view);
  bar.lastPullDownMenu = menu;
}

void ShowHelpLine(Console& con, const MenuBar& bar, int menu) {
  std::string text = bar.helpLines[menu];
  text.resize(kHelpLineWidth, ' ');
  PrintHelpLine(con, text, kHelpLineRow, kHelpLineColumn, bar.colours.helpLabel,
                bar.colours.helpText);
}

void PrintHelpLine(Console& con, const std::string& text, int row, int column,
                   int labelAttr, int textAttr) {
  std::string::size_type colon = text.find(':');
  // p is the length of the label. In " Add: Add a new record" the colon is at index 4, so p is 5
  // and the rest is printed 5 columns further right; without a colon the label is empty.
  std::string::size_type p = colon == std::string::npos ? 0 : colon + 1;
  PrintAt(con, text.substr(0, p), row, column, labelAttr);
  PrintAt(con, text.substr(p), row, column + static_cast<int>(p), textAttr);
}

}  // namespace taplog
