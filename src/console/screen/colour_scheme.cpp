/*
 * Fills the whole attribute table for a colour or a monochrome display, so that lookups need no
 * test of the mode.
 */
#include "console/screen/colour_scheme.h"

namespace taplog {

namespace {
constexpr uint16_t kMonochromePlain = 15;     // bright white on black
constexpr uint16_t kMonochromeSelected = 112; // black on light grey
constexpr int kSelectedBackground = 7;
}  // namespace

void FillColourTable(ColourTable& table, bool colourOn) {
  for (int f = 0; f < kForegrounds; ++f) {
    for (int b = 0; b < kBackgrounds; ++b) {
      if (colourOn) {
        // Foreground 14 on background 1 gives 30; the largest value is 15 + 16 * 7 = 127.
        table.entries[f][b] = static_cast<uint16_t>(f + 16 * b);
      } else {
        table.entries[f][b] =
            b == kSelectedBackground ? kMonochromeSelected : kMonochromePlain;
      }
    }
  }
}

}  // namespace taplog
