// The console's grid -> the fewest bytes that bring a terminal up to date.
//
// The renderer remembers what the terminal shows and sends only the cells
// that changed, each as its code-page-437 glyph in UTF-8 (so no control
// byte from a cell ever reaches the terminal), with an SGR sequence where the
// attribute changes: DOS colours reordered for ANSI, bright foregrounds as
// 90-97 (never bold), backgrounds 40-47, the blink bit as SGR 5. Then the
// cursor: its position, its shape by DECSCUSR (block when it fills half the
// cell or more, underline otherwise) and its visibility by DECTCEM. A frame
// is wrapped in synchronized-output marks (?2026). On the Linux console
// (linuxConsole) DECSCUSR and ?2026 are left out.
//
// The grid sits at the terminal's top left; autowrap is expected to be off.
// Invalidate after anything that may have changed the terminal behind the
// renderer's back (resize, resume, a message of its own): the next frame
// clears the terminal and sends every cell.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

namespace taplog {

struct Renderer {
  bool linuxConsole = false;

  std::vector<Cell> shown = std::vector<Cell>(kScreenRows * kScreenColumns);
  bool valid = false;        // shown is what the terminal shows
  int attr = -1;             // attribute of the last SGR, -1 unknown
  int row = 0, column = 0;   // where the terminal's cursor is, 0 unknown
  int cursorVisible = -1;    // as last sent: 1, 0, -1 unknown
  int cursorShape = 0;       // DECSCUSR value last sent, 0 unknown
};

void InvalidateRenderer(Renderer& renderer);

// The bytes that make the terminal show con; empty when nothing changed.
std::string RenderFrame(Renderer& renderer, const Console& con);

// The SGR sequence for a DOS attribute byte.
std::string AttributeSgr(int attr);

}  // namespace taplog
