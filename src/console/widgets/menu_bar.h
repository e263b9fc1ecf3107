// The pull-down menu bar on row 1 of the main screen.
//
// Ten titles (View Add Change Erase OrderBy Search Print Dynamics Info Quit,
// menus 0-9) at columns 4, 10, 15, 23, 30, 39, 47, 54, 64, 70. A menu is
// chosen by its Alt key, by the plain letter (the main loop turns it into the
// Alt key), or in selection mode: a lone Alt press and release highlights
// View, Left/Right move, Enter/Up/Down or a title's first letter chooses.
// While a menu is highlighted row 24 shows its help line. OrderBy, Print,
// Dynamics and Info carry items, shown by the modal pull-down.
//
// How the main loop uses it, once per pass:
//   int key = IdleReadKey(con);            // 0 when none
//   ...plain command letters -> Alt keys...
//   int menu = PollMenuBar(con, bar, key, selectionMode);
//   if (menu < 0) { if (key != 0) act on key; }        // key may be replaced
//   else { if (menu is 4, 6, 7 or 8) PullDownMenu(con, bar, menu, item, key);
//          if (key != kKeyEsc) dispatch(menu, item); }
// PollMenuBar must be called on every pass, also with key 0: it watches the
// Alt key between keystrokes.
//
// Terminals that report no Alt press or release: the console reports
// AltHeld() == -1 while a key that came with Alt is being handled, so
// Alt+letter chooses a menu everywhere; and PollMenuBar treats F10 (-68) on
// the main screen as a lone Alt press and release: outside selection mode it
// enters selection mode with View highlighted, in selection mode it leaves it
// and hands back Esc in place of the F10. F10 never reaches the caller.
// A key that comes while Alt is down (or together with it) marks the press as
// used, so its release leaves the bar (handing back Esc when nothing else is
// waiting) instead of entering selection mode.
//
// Row 24: the bar and the pull-down write help lines there and never restore
// it; the caller repaints its status row after a choice or when selection
// mode ends.
#pragma once

#include <array>
#include <string>

namespace taplog {

struct Console;

constexpr int kMenuCount = 10;
constexpr int kMenuEntries = 10;  // title plus up to nine items
constexpr int kMenuBarRow = 1;
constexpr int kHelpLineRow = 24;
constexpr int kHelpLineColumn = 2;
constexpr int kHelpLineWidth = 78;

// Menu numbers.
constexpr int kMenuView = 0;
constexpr int kMenuAdd = 1;
constexpr int kMenuChange = 2;
constexpr int kMenuErase = 3;
constexpr int kMenuOrderBy = 4;
constexpr int kMenuSearch = 5;
constexpr int kMenuPrint = 6;
constexpr int kMenuDynamics = 7;
constexpr int kMenuInfo = 8;
constexpr int kMenuQuit = 9;

// Attributes the bar draws with; the caller looks them up in its colour
// table (the entries named after each field).
struct MenuColours {
  int plain = 96;         // (0, 6)  bar, unselected items
  int plainHot = 110;     // (14, 6) hot letter of an unselected title or item
  int selected = 112;     // (0, 7)  selected title or item
  int selectedHot = 126;  // (14, 7) its hot letter
  int frame = 103;        // (7, 6)  pull-down frame and separators
  int helpLabel = 30;     // (14, 1) help line up to its first colon
  int helpText = 31;      // (15, 1) rest of the help line
};

struct MenuBar {
  // entries[m][0] is the title of menu m, entries[m][1..] its items up to the
  // first empty text; an item "-" is a separator.
  std::array<std::array<std::string, kMenuEntries>, kMenuCount> entries;
  std::array<std::string, kMenuCount> helpLines;
  // Built by DrawMenuBar: the column of each title, and per menu the Alt-key
  // scan code of its hot letter (0 when the letter has no key).
  std::array<int, kMenuCount> titleColumns{};
  std::array<int, kMenuCount> hotKeys{};
  MenuColours colours;

  // Kept between polls.
  bool altLatch = false;        // Alt was down at the last poll
  bool typedWithAlt = false;    // a key came while Alt was down
  bool selectionMode = false;
  int highlighted = 0;          // highlighted title in selection mode
  int highlightedBefore = -1;   // -1: no title highlighted yet
  bool holdAfterChoice = false; // an item was chosen by a letter with Alt held

  // Kept between pull-downs: the menu on which the last one ended (-1 none).
  int lastPullDownMenu = -1;
};

// Loads the built-in menu table and help lines and takes the colours. Call
// once at start; the table never changes afterwards.
void SetUpMenuBar(MenuBar& bar, const MenuColours& colours);

// Paints the plain bar (titles in colours.plain, no marks) on row 1 and
// rebuilds the title columns and hot keys.
void DrawMenuBar(Console& con, MenuBar& bar);

// One poll of the main loop. key (in/out): the key of this pass, 0 for none;
// the bar may consume it (0) or replace it (Esc when selection mode is left
// by Alt or F10). selectionMode (out): whether selection mode is on after the
// poll (row 24 then holds a help line). Returns the chosen menu 0-9, or -1.
int PollMenuBar(Console& con, MenuBar& bar, int& key, bool& selectionMode);

// Modal pull-down of menu (in/out) starting on item (in/out, from 1; 0 or an
// item of another menu than the last pull-down's starts on item 1). Left and
// Right move to the neighbouring menus. Returns when an item is chosen by
// Enter or by its first letter (key = Enter) or on Esc (key = Esc); for a
// menu without items Enter returns that menu. The bar row and the screen
// under the box are restored; the cursor is left hidden.
void PullDownMenu(Console& con, MenuBar& bar, int& menu, int& item, int& key);

// Menu m's help line, padded to 78 columns, at row 24, column 2.
void ShowHelpLine(Console& con, const MenuBar& bar, int menu);

// Prints text at (row, column): up to and including its first colon in
// labelAttr, the rest in textAttr (all of it when there is no colon).
void PrintHelpLine(Console& con, const std::string& text, int row, int column,
                   int labelAttr, int textAttr);

}  // namespace taplog
