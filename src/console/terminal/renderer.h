// The console's grid -> the fewest bytes that bring a terminal up to date.
//
// The renderer remembers what the terminal shows and sends only the cells
// that changed, each as its code-page-437 glyph in UTF-8 (so no control
// byte from a cell ever reaches the terminal). Colours go as changes from
// the terminal's current ones (only the foreground, background or blink
// that differ; a reset only where that is shorter): DOS colours reordered
// for ANSI, bright foregrounds as 90-97 (never bold), backgrounds 40-47,
// blink as SGR 5 / 25. Those 16 colours are the terminal's own palette,
// which on most terminals shows DOS colour 6 as a yellow that bright yellow
// cannot be read on; where the terminal takes more, the VGA palette goes as
// the nearest colours of the 256-colour cube and grey ramp (SGR 38;5 /
// 48;5: brown is 130, bright yellow 227), or as its exact 24-bit colours
// (SGR 38;2 / 48;2). Between two changed cells the cursor is moved
// by the shortest sequence (CUP, CHA, VPA or a relative move), unless
// rewriting the unchanged cells between them is cheaper. Then the cursor:
// its position, its shape by DECSCUSR (block when it fills half the cell or
// more, underline otherwise) and its visibility by DECTCEM. A frame is
// wrapped in synchronized-output marks (?2026). On the Linux console
// (linuxConsole) DECSCUSR and ?2026 are left out.
//
// The grid sits at the terminal's top left; autowrap is expected to be off.
// Invalidate after anything that may have changed the terminal behind the
// renderer's back (resize, resume, a message of its own): the next frame
// clears the terminal (blanks in attribute 7, which the terminal's erase
// gives) and sends every cell that differs from such a blank.
#pragma once

#include <string>
#include <vector>

#include "console/screen/console.h"

namespace taplog {

// How the terminal is sent its colours: its own 16, the 256-colour
// palette's indexes 16-255 (which every such terminal gives alike), or
// 24-bit colours.
enum class ColourDepth { kSixteen, k256, kTrueColour };

struct Renderer {
  bool linuxConsole = false;
  ColourDepth colours = ColourDepth::kSixteen;

  std::vector<Cell> shown = std::vector<Cell>(kScreenRows * kScreenColumns);
  bool valid = false;        // shown is what the terminal shows
  int attr = -1;             // the terminal's current attribute, -1 unknown
  int row = 0, column = 0;   // where the terminal's cursor is, 0 unknown
  int cursorVisible = -1;    // as last sent: 1, 0, -1 unknown
  int cursorShape = 0;       // DECSCUSR value last sent, 0 unknown
};

void InvalidateRenderer(Renderer& renderer);

// The bytes that make the terminal show con; empty when nothing changed.
std::string RenderFrame(Renderer& renderer, const Console& con);

// The SGR sequence that sets a DOS attribute byte whatever came before.
std::string AttributeSgr(int attr, ColourDepth colours = ColourDepth::kSixteen);
// The shortest SGR sequence from attribute from (-1: unknown) to to; empty
// when they are the same.
std::string AttributeChange(int from, int to, ColourDepth colours = ColourDepth::kSixteen);
// The 256-colour palette index nearest to the VGA colour of DOS colour
// number colour (0-15), from the cube (16-231) and the grey ramp (232-255).
int Palette256Index(int colour);
// The shortest sequence that moves the cursor from (fromRow, fromColumn)
// to (row, column); a 0 means the cursor's place is not known.
std::string CursorMove(int fromRow, int fromColumn, int row, int column);

}  // namespace taplog
