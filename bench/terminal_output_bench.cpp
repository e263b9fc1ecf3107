// Terminal output benchmark: the bytes taplog sends to the terminal for the
// everyday keys of the main screen, against the cheapest encoding of the
// cells that those keys change.
//
//   terminal_output_bench                 the taplog of this build
//   terminal_output_bench PATH/taplog     another build of it (for comparison)
//
// taplog runs on a pseudo-terminal of the benchmark's own (80 x 25; once
// with TERM=xterm, 16 colours, once with TERM=xterm-256color, 256 colours,
// once with COLORTERM=truecolor besides, 24-bit) in a fresh folder with the demonstration catalogue,
// which it opens ("d"). The benchmark is the terminal: it reads every byte
// and keeps a model of the screen (tests/support/vt_model). Then it presses
// Down 10 times (the bar walks down the page), PgDn 5 times (a new page each
// time) and Right 12 times (the columns slide to the last stop); after each
// key it waits until taplog waits for input again and takes everything
// written meanwhile as the key's bytes.
//
// The cheapest encoding of a key's changes is counted on the screen before
// and after the key (as the model shows them), in screen order, with the
// sequences a renderer may use here:
//   - the UTF-8 bytes of every changed cell's glyph;
//   - at each changed cell whose attribute differs from the one before it
//     (at the first, from the terminal's attribute before the frame), the
//     shortest SGR: only the foreground, background and blink parameters
//     that differ, or a reset with both colours when that is shorter;
//   - before each changed cell the cursor is not already at, the shorter of
//     the shortest cursor move (CUP, CHA, VPA, CUU/CUD/CUF/CUB, from where
//     the cursor is: after the previous changed cell, or at the frame's
//     start where the terminal's cursor was) and, on the same row, the
//     glyph bytes of the unchanged cells between (their attributes are not
//     counted, so this is a lower bound);
//   - nothing else: not the synchronized-output marks, not hiding or showing
//     the cursor, not its final place. Erase and repeat sequences (ECH,
//     REP) are not used by the renderer and not counted here.
// The ratio bytes / cheapest is the renderer's overhead; the goal is at most
// 1.15 for each of the three keys. The glyph bytes of the changed cells
// alone are shown too, as the floor no encoding goes below.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/terminal/renderer.h"
#include "pty_program.h"
#include "vt_model.h"

namespace taplog::bench {
namespace {

constexpr double kGoal = 1.15;

struct BenchFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Require(bool ok, const std::string& what) {
  if (!ok) throw BenchFailure(what);
}

// --- the cheapest encoding ---------------------------------------------------

int Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

int Digits(int n) { return n >= 10 ? 2 : 1; }

// ESC [ n final, where n = 1 may be left out.
int CsiBytes(int n, bool oneOmitted = true) { return 3 + (n == 1 && oneOmitted ? 0 : Digits(n)); }

int MoveBytes(int fromRow, int fromColumn, int row, int column) {
  int best = row == 1 && column == 1 ? 3
             : column == 1           ? 3 + Digits(row)
                                     : 4 + Digits(row) + Digits(column);
  if (fromRow == row && fromColumn > 0) {
    best = std::min(best, CsiBytes(column, false));               // CHA
    best = std::min(best, CsiBytes(std::abs(column - fromColumn)));  // CUF / CUB
  }
  if (fromColumn == column && fromRow > 0) {
    best = std::min(best, CsiBytes(row, false));                  // VPA
    best = std::min(best, CsiBytes(std::abs(row - fromRow)));     // CUD / CUU
  }
  return best;
}

// The terminal the benchmark plays, and the colours taplog sends it.
struct Mode {
  const char* name;
  const char* term;
  const char* colorTerm;
  ColourDepth colours;
};

int ColourBytes(int colour, ColourDepth colours) {
  if (colours == ColourDepth::kSixteen) return 2;  // 30-37, 90-97, 40-47
  if (colours == ColourDepth::k256) {              // "38;5;" or "48;5;" and the index
    return 5 + static_cast<int>(std::to_string(Palette256Index(colour)).size());
  }
  static const int kChannels[16][3] = {
      {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
      {170, 85, 0},  {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
  };
  int bytes = 5;  // "38;2;" or "48;2;"
  for (int i = 0; i < 3; ++i) {
    bytes += static_cast<int>(std::to_string(kChannels[colour][i]).size()) + (i < 2 ? 1 : 0);
  }
  return bytes;
}

int SgrBytes(int from, int to, ColourDepth colours) {
  if (from == to) return 0;
  int fg = to & 15, bg = (to >> 4) & 7;
  int full = 3 + 2 + ColourBytes(fg, colours) + 1 + ColourBytes(bg, colours) +
             ((to & 0x80) ? 2 : 0);
  if (from < 0) return full;
  int parameters = 0, count = 0;
  if ((from & 15) != fg) parameters += ColourBytes(fg, colours), ++count;
  if (((from >> 4) & 7) != bg) parameters += ColourBytes(bg, colours), ++count;
  if ((from & 0x80) != (to & 0x80)) parameters += (to & 0x80) ? 1 : 2, ++count;
  return std::min(full, 3 + parameters + (count - 1));
}

int GlyphBytes(const VtModel& before, const VtModel& after) {
  int bytes = 0;
  for (int i = 0; i < 25 * 80; ++i) {
    const VtCell& was = before.cells[i];
    const VtCell& is = after.cells[i];
    if (was.glyph != is.glyph || was.attr != is.attr) bytes += Utf8Length(is.glyph);
  }
  return bytes;
}

int CheapestBytes(const VtModel& before, const VtModel& after, ColourDepth colours) {
  int bytes = 0, attr = before.attr, row = before.row, column = before.column;
  if (column > 80) row = column = 0;  // after the last column: not known
  for (int i = 0; i < 25 * 80; ++i) {
    const VtCell& was = before.cells[i];
    const VtCell& is = after.cells[i];
    if (was.glyph == is.glyph && was.attr == is.attr) continue;
    int r = i / 80 + 1, c = i % 80 + 1;
    if (row != r || column != c) {
      int move = MoveBytes(row, column, r, c);
      if (row == r && column > 0 && column < c) {
        int gap = 0;
        for (int k = column; k < c; ++k) gap += Utf8Length(after.At(r, k).glyph);
        move = std::min(move, gap);
      }
      bytes += move;
    }
    bytes += SgrBytes(attr, is.attr, colours) + Utf8Length(is.glyph);
    attr = is.attr;
    row = r;
    column = c < 80 ? c + 1 : 0;
    if (column == 0) row = 0;
  }
  return bytes;
}

// --- the program on a pseudo-terminal -------------------------------------------

struct KeyFigures {
  const char* name;
  std::string bytes;  // what the key sends
  int presses;
  long sent = 0;
  long cheapest = 0;
  long glyphs = 0;  // the changed cells' glyph bytes alone
  int frames = 0;
};

class Session {
 public:
  Session(const std::string& taplog, const Mode& mode) : colours_(mode.colours) {
    PtyOptions options;
    options.term = mode.term;
    options.colorTerm = mode.colorTerm;
    program_ = std::make_unique<PtyProgram>(taplog, options);
    Require(program_->started(), "taplog did not start");
    Require(program_->WaitForOutput("\x1b[c"), "no start-up probe");
    program_->Send("\x1b[?62;c");  // DA1 ends the probe
    Require(program_->WaitForOutput("<D>emo"), "no first question");
    Settle();
    program_->Send("d");
    Require(program_->WaitForOutput("to move"), "no main screen");
    Settle();
  }

  ~Session() {
    program_->Send("q");
    program_->WaitExit(5000);
  }

  void Press(KeyFigures& key) {
    size_t from = program_->output().size();
    VtModel before = model_;
    program_->Send(key.bytes);
    Require(program_->WaitForOutput("\x1b[?2026l", 10000, from),
            std::string("no frame for ") + key.name);
    Settle();
    std::string sent = program_->output().substr(from);
    for (size_t at = sent.find("\x1b[?2026h"); at != std::string::npos;
         at = sent.find("\x1b[?2026h", at + 1)) {
      ++key.frames;
    }
    key.sent += static_cast<long>(sent.size());
    key.cheapest += CheapestBytes(before, model_, colours_);
    key.glyphs += GlyphBytes(before, model_);
  }

 private:
  // Waits until taplog waits for input with everything written read, and
  // brings the model up to date.
  void Settle() {
    Require(WaitForInput(program_->pid()), "taplog never waited for input");
    program_->WaitForOutput("\x01never\x01", 30, program_->output().size());
    model_.Feed(program_->output().substr(fed_));
    fed_ = program_->output().size();
  }

  ColourDepth colours_;
  std::unique_ptr<PtyProgram> program_;
  VtModel model_;
  size_t fed_ = 0;
};

// The demonstration catalogue in a fresh folder, made the current one.
std::string PrepareFolder() {
  std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  std::string folder = base + "/taplog-output-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  for (const char* name :
       {"SAMPLE.DBF", "SAMPLE1.NDX", "SAMPLE2.NDX", "SAMPLE3.NDX", "SAMPLE.CFG"}) {
    std::filesystem::copy_file(std::string(RUN_FILES_DIR) + "/" + name, folder + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::current_path(folder);
  return folder;
}

bool Run(const std::string& taplog, const Mode& mode) {
  std::vector<KeyFigures> keys = {
      {"Down", "\x1b[B", 10},
      {"PgDn", "\x1b[6~", 5},
      {"Right", "\x1b[C", 12},
  };
  {
    Session session(taplog, mode);
    for (KeyFigures& key : keys) {
      for (int i = 0; i < key.presses; ++i) session.Press(key);
    }
  }
  std::printf("\n%s\n", mode.name);
  std::printf("%-6s %8s %12s %14s %7s %12s %7s\n", "key", "presses", "bytes/key",
              "cheapest/key", "ratio", "glyphs/key", "frames");
  bool met = true;
  for (const KeyFigures& key : keys) {
    double ratio = key.cheapest > 0 ? static_cast<double>(key.sent) / key.cheapest : 0;
    met = met && ratio <= kGoal;
    std::printf("%-6s %8d %12.0f %14.0f %7.3f %12.0f %7d%s\n", key.name, key.presses,
                static_cast<double>(key.sent) / key.presses,
                static_cast<double>(key.cheapest) / key.presses, ratio,
                static_cast<double>(key.glyphs) / key.presses, key.frames,
                ratio <= kGoal ? "" : "   above the goal");
  }
  return met;
}

int Main(int argc, char** argv) {
  std::string taplog = argc > 1 ? std::filesystem::absolute(argv[1]).string() : TAPLOG_PROGRAM;
  std::string folder = PrepareFolder();
  std::printf("Terminal output of %s, demonstration catalogue, 80 x 25 (goal: at most %.2f x "
              "the cheapest encoding)\n",
              taplog.c_str(), kGoal);
  bool met = true;
  try {
    const Mode modes[] = {
        {"TERM=xterm (16 colours)", "xterm", "", ColourDepth::kSixteen},
        {"TERM=xterm-256color (the VGA palette in 256 colours)", "xterm-256color", "",
         ColourDepth::k256},
        {"COLORTERM=truecolor (24-bit VGA palette)", "xterm-256color", "truecolor",
         ColourDepth::kTrueColour},
    };
    for (const Mode& mode : modes) met = Run(taplog, mode) && met;
  } catch (const BenchFailure& failure) {
    std::fprintf(stderr, "terminal_output_bench: %s\n", failure.what());
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 1;
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  std::printf("\n%s\n", met ? "goal met" : "goal not met");
  return 0;
}

}  // namespace
}  // namespace taplog::bench

int main(int argc, char** argv) { return taplog::bench::Main(argc, argv); }
