// PickList on the in-memory console: where the items stand, the highlight,
// the four arrow keys as a table of moves, and what is handed back.
#include "console/widgets/list_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "console/screen/memory_backend.h"
#include "support/screen_asserts.h"

namespace taplog {
namespace {

constexpr int kNormal = Attr(15, 0), kHighlight = Attr(0, 7);

// Items are numbered from 1, as the picker's selection and top are, so item k stands at index k -
// 1. Padding to 8 characters makes the columns equally wide and the expected screen text exact.
std::vector<std::string> Items(int n) {
  std::vector<std::string> items;
  for (int k = 1; k <= n; ++k) {
    std::string item = "Item " + std::to_string(k);
    item.resize(8, ' ');
    items.push_back(item);
  }
  return items;
}

class PickListTest : public ::testing::Test {
 protected:
  PickListTest() { AttachBackend(con, backend); }

  // Runs the list with the keys and a closing Esc; the selection and top
  // written back, and the key handed back.
  struct Result {
    int selection, top, key;
  };
  // The keys passed in must be ones the picker acts on itself. Any other key would end the list
  // early and leave the closing Esc in the script for the next run. The literal 1 in the call is
  // the gap between columns: with items 8 wide and the list at column 3, the second column starts
  // at 3 + 8 + 1 = 12.
  Result Run(const std::vector<std::string>& items, int selection, int top, int rows,
             int columns, const std::vector<int>& keys, int row = 7, int column = 3) {
    for (int key : keys) backend.Press(key);
    backend.Press(kKeyEsc);
    // The picker changes selection and top in place, so the result starts out with the values
    // passed in.
    Result r{selection, top, 0};
    PickList(con, items.data(), r.selection, r.top, static_cast<int>(items.size()), r.key,
             kNormal, kHighlight, rows, columns, 1, row, column);
    return r;
  }

  Console con;
  MemoryBackend backend;
};

// A page holds rows times columns items, and top is the number of the item in its upper left
// corner.
struct MoveCase {
  const char* what;
  int count, rows, columns;
  int selection, top;
  std::vector<int> keys;
  int wantSelection, wantTop;
};

// Names a failing row by its description in GoogleTest's output.
std::ostream& operator<<(std::ostream& out, const MoveCase& c) { return out << c.what; }

// Left and Right move by one column, which is the number of rows: from 5, Right gives 5 + 13 = 18.
// Moves past either end stop there: 18 + 13 = 31 becomes 26, and 10 - 13 = -3 becomes 1. In these
// rows top stays at the start of a column, 1 or 14 with 13 rows, so a top of 15 is brought back to
// 14. Rows without keys test how the picker corrects its arguments on entry.
const MoveCase kMoves[] = {
    {"Right from 5 selects 18", 26, 13, 2, 5, 1, {kKeyRight}, 18, 1},
    {"Right from 18 stops at the last item", 26, 13, 2, 18, 1, {kKeyRight}, 26, 1},
    {"Left from 10 selects item 1", 26, 13, 2, 10, 1, {kKeyLeft}, 1, 1},
    {"Left from 20 goes back a column", 26, 13, 2, 20, 1, {kKeyLeft}, 7, 1},
    {"Down on the last item does nothing", 26, 13, 2, 26, 1, {kKeyDown}, 26, 1},
    {"Up on the first item does nothing", 26, 13, 2, 1, 1, {kKeyUp}, 1, 1},
    {"Down runs into the next column", 26, 13, 2, 13, 1, {kKeyDown}, 14, 1},
    {"Down past the page moves it by a column", 26, 13, 1, 13, 1, {kKeyDown}, 14, 14},
    {"Up before the page moves it back", 26, 13, 1, 14, 14, {kKeyUp}, 13, 1},
    {"Right past the page moves it", 26, 13, 1, 3, 1, {kKeyRight}, 16, 14},
    {"Left from the second page goes back", 26, 13, 1, 16, 14, {kKeyLeft}, 3, 1},
    {"a top inside a column is aligned to its start", 26, 13, 1, 16, 15, {}, 16, 14},
    {"a selection past the end is brought to the last item", 6, 6, 1, 9, 1, {}, 6, 1},
    {"a selection below 1 is brought to item 1", 6, 6, 1, -3, 1, {}, 1, 1},
    {"a selection off the page moves the page", 26, 13, 1, 20, 1, {}, 20, 14},
    {"several moves in a row", 6, 6, 1, 1, 1, {kKeyDown, kKeyDown, kKeyDown, kKeyUp}, 3, 1},
};

class PickListMoves : public PickListTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PickListMoves, Keys) {
  const MoveCase& c = GetParam();
  Result r = Run(Items(c.count), c.selection, c.top, c.rows, c.columns, c.keys);
  EXPECT_EQ(r.selection, c.wantSelection);
  EXPECT_EQ(r.top, c.wantTop);
  // Getting the closing Esc back proves that the picker kept all the arrow keys to itself, even
  // those that moved nothing.
  EXPECT_EQ(r.key, kKeyEsc);
}

INSTANTIATE_TEST_SUITE_P(Table, PickListMoves, ::testing::ValuesIn(kMoves));

TEST_F(PickListTest, LeftFromTheSecondPageShowsTheListFromItemOne) {
  // The move lands exactly on the first item, 14 - 13 = 1, so the page must turn back as well. The
  // screen is checked too, since correct numbers alone would not show that the list was redrawn.
  Result r = Run(Items(26), 14, 14, 13, 1, {kKeyLeft});
  EXPECT_EQ(r.selection, 1);
  EXPECT_EQ(r.top, 1);
  ExpectText(con, 7, 3, "Item 1  ", kHighlight);
}

TEST_F(PickListTest, DrawsColumnByColumnWithTheHighlightAndBlanksAfterTheLastItem) {
  // The dots make every cell the picker does not write recognisable, both in the gap and below the
  // list.
  FillArea(con, 1, 1, 25, 80, Attr(2, 0), '.');
  // Three rows and two columns give six places for five items. Items 4 and 5 go to the second
  // column, and the sixth place must be blanked, not left with dots.
  Run(Items(5), 4, 1, 3, 2, {});
  ExpectText(con, 7, 3, "Item 1  ", kNormal);
  ExpectText(con, 8, 3, "Item 2  ", kNormal);
  ExpectText(con, 9, 3, "Item 3  ", kNormal);
  ExpectText(con, 7, 12, "Item 4  ", kHighlight);
  ExpectText(con, 8, 12, "Item 5  ", kNormal);
  ExpectText(con, 9, 12, "        ", kNormal);
  ExpectText(con, 7, 11, ".", Attr(2, 0));  // the gap is not drawn
  ExpectText(con, 10, 3, "........", Attr(2, 0));
}

TEST_F(PickListTest, ItemsAreAsWideAsTheFirst) {
  // The first item sets a width of 3, so the second is cut to "def" and the third is padded to "k
  // ".
  std::vector<std::string> items = {"abc", "defghij", "k"};
  for (int key : {kKeyDown, kKeyDown}) backend.Press(key);
  backend.Press(kKeyEnter);
  int selection = 1, top = 1, key = 0;
  PickList(con, items.data(), selection, top, 3, key, kNormal, kHighlight, 3, 1, 1, 7, 3);
  ExpectText(con, 8, 3, "def", kNormal);
  // Column 6 is the first one after the item, where the "g" would stand if the text were not cut.
  ExpectText(con, 8, 6, " ");
  ExpectText(con, 9, 3, "k  ", kHighlight);
  EXPECT_EQ(selection, 3);
  EXPECT_EQ(key, kKeyEnter);
}

TEST_F(PickListTest, EveryOtherKeyIsHandedBack) {
  for (int key : {int(kKeyEnter), int('q'), int(kKeyF4), int(kKeyPgDn), int(kKeyTab),
                  int(kKeyHome)}) {
    backend.Press(key);
    std::vector<std::string> items = Items(6);
    // The selection starts in the middle of the list, so a key wrongly taken as a move up or down
    // would change it.
    int selection = 2, top = 1, got = 0;
    PickList(con, items.data(), selection, top, 6, got, kNormal, kHighlight, 6, 1, 1, 7, 3);
    EXPECT_EQ(got, key);
    EXPECT_EQ(selection, 2);
  }
}

TEST_F(PickListTest, KeysTypedAheadAreAllKept) {
  // The two Down keys move from item 1 to item 3, and the "x" then ends the list. A key lost while
  // the list is redrawn would change one of the two results.
  backend.TypeAhead({kKeyDown, kKeyDown, 'x'});
  std::vector<std::string> items = Items(6);
  int selection = 1, top = 1, key = 0;
  PickList(con, items.data(), selection, top, 6, key, kNormal, kHighlight, 6, 1, 1, 7, 3);
  EXPECT_EQ(selection, 3);
  EXPECT_EQ(key, 'x');
}

}  // namespace
}  // namespace taplog
