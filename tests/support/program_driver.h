// Runs a whole program on the in-memory console for a screen test:
//
//   ProgramDriver d(RunTaplog);       // starts it in a thread of its own
//   d.Type("d");                      // keys, typed one by one as the program asks
//   d.Press(kKeyDown).AltDown().AltUp();
//   d.WaitIdle();                     // runs until it waits for a key with the script used up
//   ExpectText(d.screen(), 24, 56, "Press ALT for main Menu ", Attr(15, 1));
//   d.Press(kKeyAltX);
//   EXPECT_EQ(d.WaitEnd(), 0);        // ... or let the destructor stop it
//
// Idle means waiting for input with nothing left to type: WaitKey, or
// IdleReadKey with nothing waiting. A program that polls without waiting
// (ReadKey, KeyReady, KeysWaiting) is busy, not idle. Each scripted entry is
// typed when the program next asks for input with nothing waiting, so a key
// never lands in type-ahead that WaitKey discards; TypeAhead gives keys that
// are already waiting (WaitKey throws them away).
//
// The program may be given input at any time; screen(), console() and
// backend() first wait until it is idle (or has ended), so they are never
// read while it runs. A program that neither waits nor ends within the time
// limit fails the test and is stopped. Stopping throws a private exception
// out of the program's next console call and joins the thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/screen/console.h"
#include "console/screen/memory_backend.h"

namespace taplog {

class ProgramDriver {
 public:
  using Program = std::function<int(Console&)>;

  explicit ProgramDriver(Program program, int timeLimitSeconds = 20);
  // As above, with the in-memory console set up by prepare before the
  // program starts (for example backend.loneAltSeen = false).
  ProgramDriver(Program program, const std::function<void(MemoryBackend&)>& prepare,
                int timeLimitSeconds = 20);
  ~ProgramDriver();  // stops the program if it still runs
  ProgramDriver(const ProgramDriver&) = delete;
  ProgramDriver& operator=(const ProgramDriver&) = delete;

  // Input, in order.
  ProgramDriver& Type(const std::string& text);  // one key per character (CP437 code)
  ProgramDriver& Press(int key);                 // a key code of keys.h
  ProgramDriver& PressWithAlt(int key);          // Alt+key from a terminal without Alt events
  ProgramDriver& AltDown();
  ProgramDriver& AltUp();
  ProgramDriver& AltTap();                       // AltDown then AltUp
  ProgramDriver& TypeAhead(const std::string& text);
  ProgramDriver& TypeAhead(const std::vector<int>& keys);

  // Runs the program until it is idle with the script used up, or has
  // ended. False (and a test failure) when the time limit passes first.
  bool WaitIdle();
  // Waits until the program has ended by itself and gives its exit code
  // (-1 and a test failure when it waits for a key or runs on instead).
  int WaitEnd();
  // Stops the program (if it still runs) and joins it.
  void Stop();

  bool ended();                     // ended by itself
  std::optional<int> exitCode();    // set when it ended by itself
  std::string failure();            // the message of an exception that escaped it

  const Console& screen();          // WaitIdle, then the console
  Console& console();
  MemoryBackend& backend();         // the grid as shown, the clock, the tunes

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace taplog
