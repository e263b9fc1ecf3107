// The console in memory, for tests: the grid as last presented, a script of
// input, a virtual clock and a record of the tunes played.
//
// Script: each entry (a key, a key that came with Alt, an Alt press or
// release) is typed when the program next asks for input with nothing
// waiting, one entry per ask, so a scripted key never lands in type-ahead
// that WaitKey throws away. Keys given to TypeAhead are typed at once, all
// together: they are waiting before the program's next look at the keyboard.
//
// Clock: starts at tick 0 and moves only when the program waits
// (DelayTicks), at once, taking no real time, or when a test moves it. A
// tune takes no time (PlayTune does not wait), so while the clock stands
// still only the first of several tunes is played.
//
// When the program waits for a key (WaitKey, or IdleReadKey with nothing
// waiting) and the script is used up, whenScriptUsedUp runs; without it WaitKey
// throws ScriptUsedUp and IdleReadKey returns no key. checkpoint, when set,
// runs on every call from the console (a test driver stops a program there).
// A test ends the input as the terminal does by setting keyboard.endCode
// (from whenScriptUsedUp, say); the backend then waits for nothing.
//
// The script may be extended from another thread while the program runs;
// everything else belongs to the program's thread, or to a test thread while
// the program is known to wait.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/screen/backend.h"

namespace taplog {

struct ScriptUsedUp : std::runtime_error {
  ScriptUsedUp() : std::runtime_error("the program waits for a key and the key script is used up") {}
};

struct SoundRecord {
  int tune = 0;
  int64_t tick = 0;  // the tick its first note started on
};

class MemoryBackend : public ConsoleBackend {
 public:
  // Script.
  void Type(const std::string& text);        // one key per character (its CP437 code)
  void Press(int key);
  void PressWithAlt(int key);                // as a terminal without Alt reporting sends it
  void AltDown();
  void AltUp();
  void TypeAhead(const std::vector<int>& keys);
  bool ScriptLeft() const;

  // ConsoleBackend.
  void Present(const Console& con) override;
  void CollectInput() override;
  void AwaitInput(int timeoutMs) override;
  int64_t Ticks() override;
  void WaitUntilTick(int64_t tick) override;
  void Sound(int tune) override;
  bool Monochrome() override { return monochrome; }
  bool SeesLoneAlt() override { return loneAltSeen; }

  // What the program showed and did.
  std::vector<Cell> shown = std::vector<Cell>(kScreenRows * kScreenColumns);
  int cursorRow = 1, cursorColumn = 1;
  bool cursorVisible = true;
  int cursorStart = 6, cursorEnd = 7;
  int frames = 0;                    // Present calls
  std::vector<SoundRecord> sounds;   // every tune the speaker played, in order
  int64_t tick = 0;                  // the virtual clock

  bool monochrome = false;
  bool loneAltSeen = true;  // false: as a terminal that reports Alt only with a key
  std::function<void()> whenScriptUsedUp;
  std::function<void()> checkpoint;

 private:
  struct Entry {
    std::vector<InputEvent> events;
    bool typedAhead = false;
  };
  void Add(Entry entry);
  void Check();

  mutable std::mutex mutex_;
  std::deque<Entry> script_;
};

}  // namespace taplog
