// Which colours a terminal is sent, from the TERM and COLORTERM it names.
#include <gtest/gtest.h>

#include "console/terminal/terminal_session.h"

namespace taplog {
namespace {

TEST(TerminalColours, TermAndColortermChooseTheColours) {
  constexpr ColourDepth k16 = ColourDepth::kSixteen, k256 = ColourDepth::k256,
                        k24 = ColourDepth::kTrueColour;
  struct Case {
    const char* term;
    const char* colorTerm;
    ColourDepth colours;
  } cases[] = {
      {"xterm-256color", nullptr, k256},
      {"tmux-256color", nullptr, k256},
      {"screen-256color", nullptr, k256},
      {"rxvt-unicode-256color", "", k256},
      {"xterm-kitty", nullptr, k256},
      {"xterm-256color", "truecolor", k24},
      {"xterm-kitty", "truecolor", k24},
      {"xterm", "24bit", k24},
      {"tmux-256color", "rxvt-xpm", k256},
      {"xterm", nullptr, k16},
      {"screen", nullptr, k16},
      {"vt100", nullptr, k16},
      {"-256color", nullptr, k16},
      {"xterm-256colors", nullptr, k16},
      {nullptr, nullptr, k16},
      // The Linux console's own 16 colours are the VGA palette.
      {"linux", nullptr, k16},
      {"linux", "truecolor", k16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourDepthFor(c.term, c.colorTerm), c.colours)
        << (c.term ? c.term : "(no TERM)") << " / " << (c.colorTerm ? c.colorTerm : "(none)");
  }
}

}  // namespace
}  // namespace taplog
