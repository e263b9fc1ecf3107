// Runs the menu bar on the in-memory console the way the main loop does and
// records what it hands back.
//
// The polling program reads a key per pass with IdleReadKey, polls the bar,
// and runs the pull-down when a menu with items is chosen; the pull-down
// program calls the pull-down over and over, starting where the last call
// ended. Both paint a patterned backdrop first, so that a restored screen can
// be told from a repainted one. Outcomes are read only while the program
// waits for a key (after WaitIdle or screen()).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "console/widgets/menu_bar.h"
#include "support/program_driver.h"
#include "support/screen_asserts.h"

namespace taplog::menu_test {

// What the caller got back: the menu chosen (-1 none), the item (0 for a menu
// without a pull-down) and the key after the call.
struct Outcome {
  int menu = -1;
  int item = 0;
  int key = 0;
  bool operator==(const Outcome& o) const {
    return menu == o.menu && item == o.item && key == o.key;
  }
};
inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{menu " << o.menu << ", item " << o.item << ", key " << o.key << "}";
}

struct MenuRun {
  MenuBar bar;
  std::vector<Outcome> outcomes;
  bool selectionMode = false;
  int menu = 0;  // the caller's menu and item numbers, kept between calls
  int item = 1;
};

const char* const kPlainBar =
    "   View  Add  Change  Erase  OrderBy  Search  Print  Dynamics  Info  Quit";

inline MenuColours TestColours() {
  return MenuColours{Attr(0, 6), Attr(14, 6), Attr(0, 7), Attr(14, 7),
                     Attr(7, 6), Attr(14, 1), Attr(15, 1)};
}

inline bool HasPullDown(int menu) {
  return menu == kMenuOrderBy || menu == kMenuPrint || menu == kMenuDynamics ||
         menu == kMenuInfo;
}

// Rows 2 to 25 full of varied characters and attributes.
inline int BackdropChar(int row, int column) { return 'a' + (row * 7 + column) % 26; }
inline int BackdropAttr(int row, int column) { return (row * 3 + column) % 128; }

inline void PaintBackdrop(Console& con) {
  for (int r = 2; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      Cell& cell = CellAt(con, r, c);
      cell.ch = static_cast<uint8_t>(BackdropChar(r, c));
      cell.attr = static_cast<uint8_t>(BackdropAttr(r, c));
    }
  }
}

// The cells of the rectangle show the backdrop untouched.
inline void ExpectBackdrop(const Console& con, int top, int left, int bottom, int right,
                           const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      ExpectCell(con, r, c, BackdropChar(r, c), BackdropAttr(r, c), file, line);
    }
  }
}

inline std::vector<Cell> Snapshot(const Console& con) { return con.cells; }

inline void ExpectSameScreen(const std::vector<Cell>& before, const Console& after,
                             std::vector<int> skipRows = {},
                             const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  for (int r = 1; r <= kScreenRows; ++r) {
    bool skip = false;
    for (int s : skipRows) skip = skip || s == r;
    if (skip) continue;
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& was = before[(r - 1) * kScreenColumns + (c - 1)];
      const Cell& is = after.cells[(r - 1) * kScreenColumns + (c - 1)];
      if (was.ch != is.ch || was.attr != is.attr) {
        ADD_FAILURE_AT(file, line) << "cell (" << r << ", " << c << ") changed from "
                                   << int(was.ch) << "/" << int(was.attr) << " to "
                                   << int(is.ch) << "/" << int(is.attr) << "\n"
                                   << RowDump(after, r);
        return;
      }
    }
  }
}

inline void ExpectPlainBar(const Console& con, const char* file = __builtin_FILE(),
                           int line = __builtin_LINE()) {
  ExpectRow(con, 1, kPlainBar, file, line);
  ExpectAttr(con, 1, 1, Attr(0, 6), kScreenColumns, file, line);
}

class MenuTest : public ::testing::Test {
 protected:
  using Setup = std::function<void(MenuBar&)>;
  // The main loop's way: poll on every pass.
  void StartPolling(Setup setup = nullptr) {
    Start(setup, [](Console& con, MenuRun& run) {
      for (;;) {
        int key = IdleReadKey(con);
        int menu = PollMenuBar(con, run.bar, key, run.selectionMode);
        if (menu < 0) {
          if (key != kNoKey) run.outcomes.push_back({-1, 0, key});
          continue;
        }
        run.menu = menu;
        if (!HasPullDown(menu)) {
          run.outcomes.push_back({menu, 0, key});
          continue;
        }
        PullDownMenu(con, run.bar, run.menu, run.item, key);
        run.outcomes.push_back({run.menu, HasPullDown(run.menu) ? run.item : 0, key});
      }
    });
  }

  // The pull-down alone, first on menu (item as given).
  void StartPullDown(int menu, int item, Setup setup = nullptr) {
    run_->menu = menu;
    run_->item = item;
    Start(setup, [](Console& con, MenuRun& run) {
      for (;;) {
        int key = kNoKey;
        PullDownMenu(con, run.bar, run.menu, run.item, key);
        run.outcomes.push_back({run.menu, run.item, key});
      }
    });
  }

  ProgramDriver& driver() { return *driver_; }
  const Console& screen() { return driver_->screen(); }
  // Waits until the program is idle, then its outcomes so far.
  const std::vector<Outcome>& outcomes() { return run().outcomes; }
  MenuRun& run() {
    driver_->WaitIdle();
    return *run_;
  }

  void Start(Setup setup, void (*loop)(Console&, MenuRun&)) {
    std::shared_ptr<MenuRun> run = run_;
    SetUpMenuBar(run->bar, TestColours());
    if (setup) setup(run->bar);
    driver_ = std::make_unique<ProgramDriver>([run, loop](Console& con) {
      PaintBackdrop(con);
      DrawMenuBar(con, run->bar);
      loop(con, *run);
      return 0;
    });
  }

  std::shared_ptr<MenuRun> run_ = std::make_shared<MenuRun>();
  std::unique_ptr<ProgramDriver> driver_;
};

}  // namespace taplog::menu_test
