// The renderer's bytes, read back through a model terminal: every cell
// arrives as its glyph and colour, only changes are sent, and nothing from a
// cell can reach the terminal as a control byte.
#include "console/renderer.h"

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "vt_model.h"

namespace taplog {
namespace {

// Rows and columns count from 1 while cells is one flat array, row by row, so (25, 80) is index 24
// * 80 + 79 = 1999. A failed ASSERT returns from this helper alone; the calling test goes on.
void ExpectModelShows(const VtModel& vt, const Console& con) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell& cell = con.cells[(r - 1) * 80 + c - 1];
      const VtCell& shown = vt.At(r, c);
      ASSERT_EQ(shown.glyph, Cp437ToUnicode(cell.ch)) << "(" << r << ", " << c << ")";
      ASSERT_EQ(shown.attr, cell.attr) << "(" << r << ", " << c << ")";
    }
  }
}

std::string Problems(const VtModel& vt) {
  std::string text;
  for (const std::string& p : vt.problems) text += p + "\n";
  return text;
}

TEST(Renderer, EveryCodeAndAttributeArrivesAsGlyphAndColour) {
  // 256 codes x 256 attributes, in frames of 2000 cells.
  Renderer renderer;
  VtModel vt;
  Console con;
  // The 65536 pairs take 33 frames. The last starts at 64000, and from i = 1536 the modulo wraps
  // back to pair 0, so that frame is full too.
  for (int start = 0; start < 256 * 256; start += 2000) {
    for (int i = 0; i < 2000; ++i) {
      int n = (start + i) % (256 * 256);
      con.cells[i] = {static_cast<uint8_t>(n % 256), static_cast<uint8_t>(n / 256)};
    }
    vt.Feed(RenderFrame(renderer, con));
    ExpectModelShows(vt, con);
  }
  EXPECT_EQ(Problems(vt), "");
  EXPECT_FALSE(vt.usedBold);
  EXPECT_EQ(vt.syncDepth, 0);
}

TEST(Renderer, NoControlByteFromCellsReachesTheTerminal) {
  Renderer renderer;
  Console con;
  // Taking the attribute modulo 251 keeps it out of step with the code: cell 256 has code 0 again,
  // but attribute 5.
  for (int i = 0; i < 2000; ++i) con.cells[i] = {static_cast<uint8_t>(i % 256), static_cast<uint8_t>(i % 251)};
  std::string bytes = RenderFrame(renderer, con);
  // Outside escape sequences no byte below 32, no DEL, and no C1 code point
  // (UTF-8 C2 80 .. C2 9F).
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b) {
      ASSERT_EQ(bytes[i + 1], '[');
      // Step over ESC and '[' first: '[' is 0x5B and would itself end the scan below, which stops
      // at the first byte from 0x40 up, such as the 'm' of a colour sequence. The for loop's ++i
      // then passes that byte.
      i += 2;
      while (static_cast<unsigned char>(bytes[i]) < 0x40) ++i;  // to the final byte
      continue;
    }
    ASSERT_GE(b, 0x20) << "at byte " << i;
    ASSERT_NE(b, 0x7F) << "at byte " << i;
    if (b == 0xC2) {
      ASSERT_GE(static_cast<unsigned char>(bytes[i + 1]), 0xA0) << "C1 at " << i;
    }
  }
}

TEST(Renderer, SendsOnlyWhatChanged) {
  Renderer renderer;
  VtModel vt;
  Console con;
  vt.Feed(RenderFrame(renderer, con));
  EXPECT_EQ(vt.clears, 1);
  EXPECT_EQ(vt.glyphsWritten, 2000);
  EXPECT_EQ(RenderFrame(renderer, con), "");

  con.cells[10 * 80 + 5] = {'X', 0x4E};
  con.cells[10 * 80 + 6] = {'Y', 0x4E};
  con.cells[24 * 80 + 79] = {196, 0x1F};
  std::string frame = RenderFrame(renderer, con);
  vt.Feed(frame);
  EXPECT_EQ(vt.glyphsWritten, 2003);
  EXPECT_EQ(vt.clears, 1);
  // Three changed cells in two places and two colours fit in this limit; a whole row of 80 sent
  // again would not.
  EXPECT_LT(frame.size(), 90u) << frame;
  ExpectModelShows(vt, con);
  EXPECT_EQ(Problems(vt), "");
  EXPECT_EQ(RenderFrame(renderer, con), "");
}

// Attributes have blue as 1 and red as 4, SGR the other way round, and bright foregrounds take 90
// to 97. 0x9C is foreground 12 (bright red, 91), background 1 (blue, 44) and bit 7, which becomes
// blink (5).
TEST(Renderer, ColoursBySgr) {
  struct Case {
    int attr;
    std::string sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x1F, "\x1b[0;97;44m"}, {0x4E, "\x1b[0;93;41m"},
      {0x70, "\x1b[0;30;47m"}, {0x08, "\x1b[0;90;40m"}, {0x9C, "\x1b[0;91;44;5m"},
      {0x61, "\x1b[0;34;43m"}, {0xFF, "\x1b[0;97;47;5m"},
  };
  for (const Case& c : cases) EXPECT_EQ(AttributeSgr(c.attr), c.sgr) << c.attr;
}

TEST(Renderer, CursorPositionVisibilityAndShape) {
  Renderer renderer;
  VtModel vt;
  Console con;
  con.cursorRow = 12;
  con.cursorColumn = 40;
  vt.Feed(RenderFrame(renderer, con));
  EXPECT_TRUE(vt.cursorVisible);
  EXPECT_EQ(vt.row, 12);
  EXPECT_EQ(vt.column, 40);
  EXPECT_EQ(vt.cursorShape, 3);  // underline: scan lines 6-7 of 8

  con.cursorStart = 0;  // insert mode: a block
  con.cursorColumn = 41;
  std::string frame = RenderFrame(renderer, con);
  vt.Feed(frame);
  EXPECT_EQ(vt.cursorShape, 1);
  EXPECT_EQ(vt.column, 41);
  EXPECT_EQ(frame.find("?25l"), std::string::npos) << "no cell changed, no flicker";

  con.cursorVisible = false;
  vt.Feed(RenderFrame(renderer, con));
  EXPECT_FALSE(vt.cursorVisible);
  con.cursorVisible = true;
  con.cursorStart = 0x20 | 6;  // the cursor-off bit
  // The last frame already hid the cursor, and the off bit keeps it hidden although cursorVisible
  // is true again, so there is nothing to send.
  EXPECT_EQ(RenderFrame(renderer, con), "");
  EXPECT_EQ(Problems(vt), "");
}

TEST(Renderer, LinuxConsoleGetsNoXtermOnlySequences) {
  Renderer renderer;
  renderer.linuxConsole = true;
  Console con;
  con.cursorStart = 0;
  std::string frame = RenderFrame(renderer, con);
  EXPECT_EQ(frame.find("?2026"), std::string::npos);
  EXPECT_EQ(frame.find(" q"), std::string::npos);
  EXPECT_NE(frame.find("?25h"), std::string::npos);
}

TEST(Renderer, InvalidateRedrawsEverything) {
  Renderer renderer;
  VtModel vt;
  Console con;
  con.cells[0] = {'A', 0x1F};
  vt.Feed(RenderFrame(renderer, con));
  InvalidateRenderer(renderer);
  // No cell has changed since the last frame, so without the invalidation the next one would be
  // empty and this new model would stay blank.
  VtModel fresh;
  fresh.Feed(RenderFrame(renderer, con));
  EXPECT_EQ(fresh.clears, 1);
  EXPECT_EQ(fresh.glyphsWritten, 2000);
  ExpectModelShows(fresh, con);
}

}  // namespace
}  // namespace taplog
