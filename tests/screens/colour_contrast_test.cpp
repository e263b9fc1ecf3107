// The menu bar and the record form as a terminal shows them: the program's
// screen goes through the renderer with the colours the terminal's TERM and
// COLORTERM choose, the bytes are read back by a model terminal, and the
// contrast of each cell is measured (WCAG relative luminance). In the
// 256-colour terminals users meet with default settings (tmux, screen,
// xterm, kitty, none of them naming COLORTERM) the hot letters and the
// form's labels and key hints read at 3:1 or better.
#include "console/terminal/renderer.h"
#include "console/terminal/terminal_session.h"
#include "screen_helpers.h"
#include "support/vt_model.h"

namespace taplog::testing {
namespace {

struct Terminal {
  const char* term;
  const char* colorTerm;
};
constexpr Terminal kTerminals[] = {{"tmux-256color", nullptr},
                                   {"screen-256color", nullptr},
                                   {"xterm-256color", nullptr},
                                   {"xterm-kitty", nullptr},
                                   {"xterm-256color", "truecolor"}};
constexpr double kReadable = 3.0;

class Contrast : public ProgramTest {
 protected:
  // Every letter in attribute attr reads on the terminal named: the lowest
  // contrast among them, and how many there are.
  void ExpectLettersRead(const Terminal& terminal, int attr, const char* what) {
    SCOPED_TRACE(std::string(terminal.term) + " / " +
                 (terminal.colorTerm ? terminal.colorTerm : "no COLORTERM"));
    Renderer renderer;
    renderer.colours = ColourDepthFor(terminal.term, terminal.colorTerm);
    VtModel vt;
    vt.Feed(RenderFrame(renderer, screen()));
    EXPECT_TRUE(vt.problems.empty()) << vt.problems.front();
    int letters = 0;
    double lowest = 21;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = CellAt(driver->console(), row, column);
        if (cell.attr != attr || cell.ch == ' ') continue;
        const VtCell& shown = vt.At(row, column);
        ASSERT_EQ(shown.attr, attr) << "(" << row << ", " << column << ")";
        lowest = std::min(lowest, ContrastRatio(shown.foreground, shown.background));
        ++letters;
      }
    }
    EXPECT_GT(letters, 5) << what;
    EXPECT_GE(lowest, kReadable) << what;
  }
};

TEST_F(Contrast, HotLettersOfTheMenuBarRead) {
  StartSample(NumberedRecords(3));
  d().AltTap();  // selection mode: the hot letters lit, as after F10
  ASSERT_TRUE(d().WaitIdle());
  ASSERT_TRUE(ScreenContains(screen(), "View: PRESS the ENTER key"));
  for (const Terminal& terminal : kTerminals) {
    ExpectLettersRead(terminal, Attr(14, 6), "hot letters");
    ExpectLettersRead(terminal, Attr(0, 6), "menu titles");
  }
}

TEST_F(Contrast, LabelsAndKeyHintsOfTheRecordFormRead) {
  StartSample(NumberedRecords(3));
  d().Type("a");
  ASSERT_TRUE(d().WaitIdle());
  ASSERT_TRUE(ScreenContains(screen(), " F10-Save "));
  for (const Terminal& terminal : kTerminals) {
    ExpectLettersRead(terminal, Attr(14, 6), "labels");
    ExpectLettersRead(terminal, Attr(11, 6), "key hints");
  }
}

}  // namespace
}  // namespace taplog::testing
