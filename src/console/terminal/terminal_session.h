// The program's hold on the real terminal: raw mode on /dev/tty, the
// alternate screen and keyboard modes, and putting all of it back on every
// way out.
//
// Restoring must work from signal handlers, so the session keeps the restore
// bytes and the saved terminal settings in the one process-wide record the
// handlers can reach, built before any handler is armed; a handler only
// calls write() and tcsetattr(). One session per process.
//
// Signals: SIGINT, SIGTERM, SIGHUP and SIGQUIT restore the terminal at once
// and are then reported by TerminationSignal (the backend ends the program
// through its next console call; a second such signal kills at once).
// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP and SIGSYS restore (on an
// alternate stack, so a stack overflow is covered too), say so on stderr and
// go on to their default action. SIGTSTP restores and stops; SIGCONT and
// SIGWINCH are reported for a redraw. Normal exit and std::terminate
// restore too. All reports also wake WakeFd(), for poll().
#pragma once

#include <termios.h>

#include <string>

#include "console/terminal/renderer.h"

namespace taplog {

struct TerminalModes {
  bool linuxConsole = false;  // TERM=linux: none of the xterm-only sequences
  ColourDepth colours = ColourDepth::kSixteen;  // from TERM and COLORTERM (ColourDepthFor)
  bool kitty = false;         // the kitty keyboard protocol: Alt presses are reported
  bool metaWasReset = false;  // xterm's metaSendsEscape was off and is set for the run
};

struct TerminalSession {
  int fd = -1;
  termios saved{};
  TerminalModes modes;
  bool entered = false;
};

// The colours a terminal takes, from its TERM and COLORTERM (either may be
// null): 24-bit where COLORTERM is truecolor or 24bit; the 256-colour
// palette where TERM names a 256-colour terminal (*-256color, and kitty's
// xterm-kitty); else the terminal's 16 colours. The Linux console
// (TERM=linux) keeps its 16, which are the VGA palette already.
ColourDepth ColourDepthFor(const char* term, const char* colorTerm);

// Opens /dev/tty in raw mode and arms the signal handlers; notes from TERM
// and COLORTERM what the terminal is. False, with a message, when the
// process has no terminal.
bool OpenTerminalSession(TerminalSession& session, std::string& error);

// Switches to the program's screen (alternate screen, keyboard modes for
// session.modes, autowrap and cursor off) and prepares the restore bytes;
// not after a signal that asks the program to end.
void EnterProgramScreen(TerminalSession& session);

// After SIGCONT: raw mode and the program's screen again, if they had been
// given up for the stop.
void ReenterAfterStop(TerminalSession& session);

// Restores the terminal (normal screen, cursor, colours, keyboard modes,
// settings), disarms the handlers and closes the terminal. Safe to repeat.
void CloseTerminalSession(TerminalSession& session);

// Writes all of bytes to the terminal; stops early when a signal handler
// has given the terminal back meanwhile.
void WriteTerminal(const TerminalSession& session, const std::string& bytes);

// Width and height of the terminal in cells (80 x 25 when unknown).
void TerminalSize(const TerminalSession& session, int& columns, int& rows);

// Reports of the signal handlers, each taken once.
int TerminationSignal();  // the signal that asks the program to end, 0 none (not cleared)
bool TakeResized();
bool TakeContinued();
int WakeFd();             // readable after any report
void DrainWakeFd();

}  // namespace taplog
