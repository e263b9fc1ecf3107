// What a console backend implements: it shows the grid, delivers key events,
// sounds the speaker and keeps the clock. console.cpp does everything else
// (the type-ahead rules, Alt state, delays, tunes) on top of these calls, so
// the real terminal (terminal_backend.h) and the in-memory test console
// (memory_backend.h) behave alike.
//
// Key events reach the console in the order they happened. A key event
// carries its key code and whether it came with Alt; the Alt key itself is an
// event of its own only where the backend can see it (the kitty keyboard
// protocol, or a test script).
#pragma once

#include <cstdint>
#include <deque>

#include "console/screen/console.h"

namespace taplog {

// The waits of AwaitInput besides a number of milliseconds.
constexpr int kNoWait = 0;
constexpr int kWaitForKey = -1;
constexpr int kWaitIdle = -2;

struct InputEvent {
  enum class Kind { kKey, kAltDown, kAltUp };
  Kind kind = Kind::kKey;
  int key = 0;       // kKey: the key code (keys.h)
  bool alt = false;  // kKey: came with Alt, on a backend that reports no Alt events
};

// The console's keyboard: the events that have arrived and are not yet read,
// in order. It lives with the backend because a Console is a plain struct of
// cells; console.cpp alone changes it, backends only append (and set endCode).
struct KeyboardState {
  std::deque<InputEvent> pending;
  // Set by a backend whose input has ended for good (the terminal gone, a
  // terminating signal, the user's request to end): the exit code that end
  // asks for; -1 while input goes on.
  int endCode = -1;
  bool altDown = false;  // from the Alt events read so far
  bool keyAlt = false;   // the key read last came with Alt (until the next read)
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // Shows the console's cells and cursor. Called whenever the program reads
  // the keyboard or waits; a backend sends only what changed since the last
  // call.
  virtual void Present(const Console& con) = 0;

  // Appends to keyboard.pending the input that has already arrived, without
  // waiting.
  virtual void CollectInput() = 0;
  // The program asks for a key and keyboard.pending is empty: appends what
  // arrives, waiting up to timeoutMs for it: kNoWait, a number of
  // milliseconds, kWaitForKey (WaitKey: until something arrives) or
  // kWaitIdle (IdleReadKey: until something arrives, the program having
  // nothing else to do). A real terminal blocks in both of the last two
  // without waking; a test backend types its next scripted input here, and
  // tells a program idle (kWaitIdle, a timeout) from one that must get a key.
  virtual void AwaitInput(int timeoutMs) = 0;

  // Clock ticks (18.2 a second) since the backend started, and a wait until
  // the clock has reached a tick.
  virtual int64_t Ticks() = 0;
  virtual void WaitUntilTick(int64_t tick) = 0;

  // The speaker starts tune 1-10 and plays it on its own; the console does
  // not wait for it (and asks for no other tune until its notes are over).
  virtual void Sound(int tune) = 0;

  // True on the monochrome display class (cursor cell of 14 scan lines).
  virtual bool Monochrome() { return false; }

  // True where the Alt key pressed and released on its own reaches the
  // program as Alt events; elsewhere Alt comes only with a key.
  virtual bool SeesLoneAlt() { return true; }

  KeyboardState keyboard;
};

}  // namespace taplog
