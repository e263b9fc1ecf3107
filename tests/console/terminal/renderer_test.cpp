// The renderer's bytes, read back through a model terminal: every cell
// arrives as its glyph and colour (16 colours, 256 or 24-bit), only changes are
// sent, colours as differences, the cursor by the shortest move or by
// rewriting a short gap, and nothing from a cell can reach the terminal as a
// control byte.
#include "console/terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "console/base/cp437.h"
#include "support/vt_model.h"

namespace taplog {
namespace {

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

struct Depth {
  ColourDepth colours;
  const char* name;
};
constexpr Depth kDepths[] = {{ColourDepth::kSixteen, "16 colours"},
                             {ColourDepth::k256, "256 colours"},
                             {ColourDepth::kTrueColour, "24-bit"}};

std::string Problems(const VtModel& vt) {
  std::string text;
  for (const std::string& p : vt.problems) text += p + "\n";
  return text;
}

TEST(Renderer, EveryCodeAndAttributeArrivesAsGlyphAndColour) {
  for (const Depth& depth : kDepths) {
    SCOPED_TRACE(depth.name);
    // 256 codes x 256 attributes, in frames of 2000 cells.
    Renderer renderer;
    renderer.colours = depth.colours;
    VtModel vt;
    Console con;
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
    EXPECT_EQ(vt.trueColours > 0, depth.colours == ColourDepth::kTrueColour);
    EXPECT_EQ(vt.paletteColours > 0, depth.colours == ColourDepth::k256);
  }
}

TEST(Renderer, RandomChangesArriveExactly) {
  // Frames of a few changed cells, runs and rows in random places, now and
  // then after an invalidation, in both colour modes: the model terminal
  // always shows the console.
  for (const Depth& depth : kDepths) {
    SCOPED_TRACE(depth.name);
    std::mt19937 random(7);
    Renderer renderer;
    renderer.colours = depth.colours;
    VtModel vt;
    Console con;
    for (int frame = 0; frame < 400; ++frame) {
      int changes = random() % 12;
      for (int k = 0; k < changes; ++k) {
        int at = random() % 2000, length = 1 + random() % (random() % 4 == 0 ? 80 : 4);
        uint8_t attr = static_cast<uint8_t>(random() % 4 == 0 ? random() % 256 : 0x1F);
        for (int i = at; i < std::min(2000, at + length); ++i) {
          con.cells[i] = {static_cast<uint8_t>(random() % 4 == 0 ? random() % 256 : 'a' + i % 26),
                          attr};
        }
      }
      con.cursorVisible = random() % 3 == 0;
      con.cursorRow = 1 + random() % 25;
      con.cursorColumn = 1 + random() % 80;
      if (random() % 50 == 0) InvalidateRenderer(renderer);
      vt.Feed(RenderFrame(renderer, con));
      ExpectModelShows(vt, con);
      if (con.cursorVisible) {
        ASSERT_EQ(vt.row, con.cursorRow);
        ASSERT_EQ(vt.column, con.cursorColumn);
      }
      ASSERT_EQ(vt.cursorVisible, con.cursorVisible);
    }
    EXPECT_EQ(Problems(vt), "");
  }
}

TEST(Renderer, NoControlByteFromCellsReachesTheTerminal) {
  Renderer renderer;
  Console con;
  for (int i = 0; i < 2000; ++i) con.cells[i] = {static_cast<uint8_t>(i % 256), static_cast<uint8_t>(i % 251)};
  std::string bytes = RenderFrame(renderer, con);
  // Outside escape sequences no byte below 32, no DEL, and no C1 code point
  // (UTF-8 C2 80 .. C2 9F).
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b) {
      ASSERT_EQ(bytes[i + 1], '[');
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
  // The first frame clears the terminal, which leaves blanks in attribute 7:
  // those are not sent again.
  vt.Feed(RenderFrame(renderer, con));
  EXPECT_EQ(vt.clears, 1);
  EXPECT_EQ(vt.glyphsWritten, 0);
  EXPECT_EQ(RenderFrame(renderer, con), "");

  con.cells[10 * 80 + 5] = {'X', 0x4E};
  con.cells[10 * 80 + 6] = {'Y', 0x4E};
  con.cells[24 * 80 + 79] = {196, 0x1F};
  std::string frame = RenderFrame(renderer, con);
  vt.Feed(frame);
  EXPECT_EQ(vt.glyphsWritten, 3);
  EXPECT_EQ(vt.clears, 1);
  EXPECT_LT(frame.size(), 70u) << frame;
  ExpectModelShows(vt, con);
  EXPECT_EQ(Problems(vt), "");
  EXPECT_EQ(RenderFrame(renderer, con), "");
}

TEST(Renderer, AShortGapIsRewrittenALongOneSkipped) {
  Renderer renderer;
  Console con;
  RenderFrame(renderer, con);
  con.cursorVisible = false;
  RenderFrame(renderer, con);
  PrintAt(con, "A", 5, 10, 7);
  PrintAt(con, "B", 5, 12, 7);
  PrintAt(con, "C", 5, 40, 7);
  std::string frame = RenderFrame(renderer, con);
  EXPECT_NE(frame.find("A B"), std::string::npos) << "one blank is cheaper than a move";
  EXPECT_NE(frame.find("B\x1b[40GC"), std::string::npos) << "27 blanks are not";
}

TEST(Renderer, ColourChangesAreDifferences) {
  constexpr ColourDepth k16 = ColourDepth::kSixteen, k256 = ColourDepth::k256,
                        k24 = ColourDepth::kTrueColour;
  struct Case {
    int from, to;
    ColourDepth colours;
    std::string sgr;
  } cases[] = {
      {0x07, 0x07, k16, ""},
      {-1, 0x1F, k16, "\x1b[0;97;44m"},
      {0x07, 0x1F, k16, "\x1b[97;44m"},
      {0x1F, 0x1E, k16, "\x1b[93m"},
      {0x1E, 0x3E, k16, "\x1b[46m"},
      {0x1E, 0x9E, k16, "\x1b[5m"},
      {0x9E, 0x1E, k16, "\x1b[25m"},
      {0x9F, 0x07, k16, "\x1b[0;37;40m"},  // the reset is shorter
      {0x60, 0x6E, k256, "\x1b[38;5;227m"},
      {0x07, 0x60, k256, "\x1b[38;5;16;48;5;130m"},
      {0x6E, 0xEE, k256, "\x1b[5m"},
      {-1, 0x07, k256, "\x1b[0;38;5;248;48;5;16m"},
      {0x60, 0x6E, k24, "\x1b[38;2;255;255;85m"},
      {0x07, 0x60, k24, "\x1b[38;2;0;0;0;48;2;170;85;0m"},
      {-1, 0x07, k24, "\x1b[0;38;2;170;170;170;48;2;0;0;0m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttributeChange(c.from, c.to, c.colours), c.sgr) << c.from << " -> " << c.to;
  }
}

// In 256 colours each VGA colour goes as the nearest of the palette's cube
// and grey ramp, never as one of the terminal's own 16.
TEST(Renderer, TheVgaPaletteInTheNearest256Colours) {
  const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(Palette256Index(colour), expected[colour]) << "DOS colour " << colour;
  }
}

// Brown and bright yellow as the terminal shows them: the menu bar's hot
// letters and the form's labels (14 on 6) in 16 colours on xterm's default
// palette nearly vanish; the 256-colour and 24-bit forms read.
TEST(Renderer, BrightYellowOnBrownReadsIn256And24BitColours) {
  struct Case {
    ColourDepth colours;
    bool readable;
  } cases[] = {{ColourDepth::kSixteen, false},
               {ColourDepth::k256, true},
               {ColourDepth::kTrueColour, true}};
  for (const Case& c : cases) {
    VtModel vt;
    vt.Feed(AttributeChange(-1, 0x6E, c.colours) + "A");
    const VtCell& cell = vt.At(1, 1);
    EXPECT_EQ(cell.attr, 0x6E);
    EXPECT_EQ(ContrastRatio(cell.foreground, cell.background) >= 3.0, c.readable)
        << ContrastRatio(cell.foreground, cell.background);
  }
}

TEST(Renderer, TheShortestCursorMove) {
  struct Case {
    int fromRow, fromColumn, row, column;
    std::string move;
  } cases[] = {
      {0, 0, 5, 10, "\x1b[5;10H"}, {0, 0, 1, 1, "\x1b[H"},      {0, 0, 12, 1, "\x1b[12H"},
      {5, 3, 5, 4, "\x1b[C"},      {5, 15, 5, 17, "\x1b[2C"},    {5, 30, 5, 25, "\x1b[5D"},
      {5, 40, 5, 12, "\x1b[12G"},  {13, 7, 15, 7, "\x1b[2B"},     {9, 7, 8, 7, "\x1b[A"},
      {5, 5, 5, 5, ""},             {5, 0, 5, 9, "\x1b[5;9H"},   {4, 9, 5, 2, "\x1b[5;2H"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursorMove(c.fromRow, c.fromColumn, c.row, c.column), c.move)
        << c.fromRow << "," << c.fromColumn << " -> " << c.row << "," << c.column;
  }
}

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
  con.cells[1] = {' ', 0x70};
  vt.Feed(RenderFrame(renderer, con));
  InvalidateRenderer(renderer);
  VtModel fresh;
  fresh.Feed(RenderFrame(renderer, con));
  EXPECT_EQ(fresh.clears, 1);
  EXPECT_EQ(fresh.glyphsWritten, 2) << "every cell but the blanks the clear made";
  ExpectModelShows(fresh, con);
}

}  // namespace
}  // namespace taplog
