// A small program on the terminal console for the tmux tests: it draws a
// framed screen with glyphs and colours, echoes every key code it reads, and
// counts Alt presses. Keys: q clears the screen and quits (exit 0), x ends through EndProgram (3),
// b plays the alert tune, c crashes (SIGSEGV), w shows the cursor at (8, 11)
// and waits for one key with WaitKey, f changes every cell of the screen
// (the largest frame there is).
#include <signal.h>
#include <unistd.h>

#include <string>

#include "console/base/program_end.h"
#include "console/screen/console.h"
#include "console/screen/keys.h"
#include "console/terminal/terminal_backend.h"

namespace taplog {
namespace {

void DrawDemoScreen(Console& con) {
  FillArea(con, 1, 1, 25, 80, 0x17, ' ');
  DrawBox(con, 1, 1, 25, 80, 2, 0x1F);
  PrintAt(con, " TAPLOG terminal demo ", 1, 30, 0x1E);
  std::string glyphs;
  for (int code = 1; code < 32; ++code) glyphs += static_cast<char>(code);
  PrintAt(con, "glyphs: " + glyphs, 3, 3, 0x17);
  PrintAt(con, "box: \xDA\xC4\xBF\xB3\xC0\xD9 half: \xAB shade: \xB0\xB1\xB2", 4, 3, 0x17);
  for (int colour = 0; colour < 16; ++colour) {
    PrintAt(con, "##", 10, 3 + colour * 3, colour);
    PrintAt(con, "  ", 11, 3 + colour * 3, colour << 4);
  }
  PrintAt(con, "blinking", 12, 3, 0x8E);
  PrintAt(con, "pid " + std::to_string(getpid()), 24, 3, 0x17);
  CursorOff(con);
}

// Every cell gets another character and each cell an attribute other than
// its neighbour's, so the next frame sends all 2000 cells with an SGR each.
void ChangeEveryCell(Console& con, int round) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      int n = (row - 1) * 80 + column - 1 + round;
      PrintAt(con, std::string(1, static_cast<char>(176 + n % 3)), row, column, n % 256);
    }
  }
}

void Echo(Console& con, int count, int key) {
  PrintAt(con, "key #" + std::to_string(count) + ": " + std::to_string(key) + "        ", 6, 3,
          0x1F);
}

int Demo(Console& con) {
  DrawDemoScreen(con);
  int count = 0, altPresses = 0, rounds = 0;
  bool altWasHeld = false;
  for (;;) {
    int key = IdleReadKey(con);
    bool held = AltHeld(con) != 0;
    if (held && !altWasHeld) {
      ++altPresses;
      PrintAt(con, "Alt presses: " + std::to_string(altPresses), 7, 3, 0x17);
    }
    altWasHeld = held;
    if (key == kNoKey) continue;
    Echo(con, ++count, key);
    if (key == 'q') {
      ClearScreen(con);
      return 0;
    }
    if (key == 'x') EndProgram(3);
    if (key == 'b') PlayTune(con, 6);
    if (key == 'c') raise(SIGSEGV);
    if (key == 'f') ChangeEveryCell(con, ++rounds);
    if (key == 'w') {
      PrintAt(con, "waiting", 8, 3, 0x17);
      LocateCursor(con, 8, 11);
      CursorOn(con);
      Echo(con, ++count, WaitKey(con));
      CursorOff(con);
    }
  }
}

// The demo's own ends, and the end of the input, as the program ends there.
int RunDemo(Console& con) {
  con.onInputEnd = [](int exitCode) { EndProgram(exitCode); };
  try {
    return Demo(con);
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
}

}  // namespace
}  // namespace taplog

int main() { return taplog::RunOnTerminal(taplog::RunDemo); }
