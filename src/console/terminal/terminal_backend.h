// The console on the real terminal: the 80 x 25 grid at the terminal's top
// left (in the VGA palette's colours as the terminal takes them, exact in
// 24-bit, nearest in the 256-colour palette, else in its own 16 colours:
// ColourDepthFor), keys from the terminal's bytes, the bell for the
// speaker, a steady clock for the ticks.
//
// Open probes the terminal (not on the Linux console) for the kitty keyboard
// protocol and xterm's metaSendsEscape, ending with a DA1 query that every
// terminal answers; keys typed meanwhile are kept. With the kitty protocol
// the Alt keys' own presses and releases become Alt events (SeesLoneAlt);
// elsewhere a key that came with Alt carries the mark (the console then
// counts Alt as held while that key is handled).
//
// A terminal smaller than 80 x 25 shows a request for a larger window
// instead of the screen, and the program waits until it is large enough;
// after a resize or a stop and resume the screen is drawn whole again.
// While the request is shown q, Esc or Ctrl+C (as the request says) end the
// input (exit code 0, or 130 for Ctrl+C: KeyboardState::endCode), which the
// program hears of at its next look at the keyboard (console.h); other keys
// typed meanwhile are dropped. A terminating signal (SIGINT, SIGTERM,
// SIGHUP) or the loss of the terminal ends the input the same way (exit code
// 128 + signal; output meanwhile is dropped). Ending the program then is the
// program's business; the terminal is restored when it has.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "console/screen/backend.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/renderer.h"
#include "console/terminal/terminal_session.h"

namespace taplog {

// Turns decoded terminal input into the console's input events, appended to
// pending. Alt presses and releases become Alt events, the two Alt keys
// counting as one (altKeysDown: bit 0 left, bit 1 right), and leaving the
// window releases Alt. With kitty set the terminal reports the Alt keys, so
// a key's own Alt mark only corrects a press or release that went astray;
// without it the key keeps its mark for the console.
void AddInputEvents(const std::vector<DecodedInput>& decoded, bool kitty, unsigned& altKeysDown,
                    std::deque<InputEvent>& pending);

class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;

  // Takes the terminal. False, with a message, when there is none.
  bool Open(std::string& error);
  // Gives it back as it was. Also done by the destructor.
  void Close();
  // The signal that ended the program (0 none), for the exit status.
  int EndingSignal() const { return endingSignal_; }
  // The user ended the program from the request for a larger window.
  bool EndedFromTooSmallWindow() const { return endRequest_ >= 0; }

  void Present(const Console& con) override;
  void CollectInput() override;
  void AwaitInput(int timeoutMs) override;
  int64_t Ticks() override;
  void WaitUntilTick(int64_t tick) override;
  void Sound(int tune) override;
  bool SeesLoneAlt() override { return session_.modes.kitty; }

 private:
  int64_t NowMs() const;
  void Probe();
  void HandleSignals();
  void Redraw();
  void Draw();
  void WaitForUsableSize(int columns, int rows);
  bool ReadBytes();
  void Expire();
  void EndInput(int exitCode);
  void LoseTerminal();

  TerminalSession session_;
  KeyDecoder decoder_;
  Renderer renderer_;
  Console frame_;            // the screen last presented, for redraws
  bool haveFrame_ = false;
  unsigned altKeysDown_ = 0;  // kitty: bit 0 left Alt, bit 1 right Alt
  int endingSignal_ = 0;
  int endRequest_ = -1;      // exit code asked for from the too-small request
  std::chrono::steady_clock::time_point start_;
};

// Runs program on the terminal console and gives back its exit code: takes
// the terminal, runs, and restores the terminal whatever happened (a normal
// end, or an exception, which is reported on stderr). When a
// signal ended the program, the process then dies of that signal, so its
// parent sees the right status. No terminal: a message on stderr, exit code 1.
int RunOnTerminal(const std::function<int(Console&)>& program);

// The screen's characters as UTF-8 lines, each without its trailing blanks,
// up to the last row that holds anything ("" for a blank screen). What a
// program leaves on the screen when it ends is printed this way on the
// terminal's own screen.
std::string ScreenAsText(const std::vector<Cell>& cells);

}  // namespace taplog
