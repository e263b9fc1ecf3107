// The colour table: every screen takes its attributes from here, written
// colour (f, b) for foreground f (0-15) on background b (0-7), instead of
// naming attribute bytes. Filled once at start from the colour setting:
//   colour mode      (f, b) = f + 16 * b, never the blink bit;
//   monochrome mode  (f, 7) = 112 (black on light grey), every other
//                    background gives 15 (bright white on black),
// so every screen stays readable on a monochrome display without knowing
// which mode is in force. Read-only after it is filled.
#pragma once

#include <cstdint>

namespace taplog {

constexpr int kForegrounds = 16;
constexpr int kBackgrounds = 8;

struct ColourTable {
  uint16_t entries[kForegrounds][kBackgrounds] = {};
};

void FillColourTable(ColourTable& table, bool colourOn);

// The attribute for foreground f on background b (both in range).
inline int Colour(const ColourTable& table, int f, int b) {
  return table.entries[f][b] & 0xFF;
}

}  // namespace taplog
