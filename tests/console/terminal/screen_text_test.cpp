/*
 * Checks the plain text made from a screen's cells, first blank, then sparsely filled.
 */
#include <gtest/gtest.h>

#include "console/screen/console.h"
#include "console/terminal/terminal_backend.h"

namespace taplog {
namespace {

TEST(ScreenAsText, KeepsTheRowsUpToTheLastOneWithTextAsGlyphs) {
  Console con;
  ClearScreen(con);
  EXPECT_EQ(ScreenAsText(con.cells), "");

  PrintAt(con, " Fatal DBF error ", 1, 1, 7);
  PrintAt(con, std::string("a") + char(196) + char(1), 3, 2, 7);
  // Blank row 2 stays as an empty line because row 3 has text; trailing blanks go.
  EXPECT_EQ(ScreenAsText(con.cells), " Fatal DBF error\n\n a\u2500\u263A\n");
}

}  // namespace
}  // namespace taplog
