// Progress of a long walk over the catalogue (the statistics count, a
// search), shown as "12,345 of 1,000,000" in a row of the walk's window.
//
// The walk asks ProgressDue once per record; it looks at the clock only
// every kProgressStride calls, and says yes at most once every
// kProgressTicks clock ticks (about four times a second), and not before the
// delay the walk started it with. The caller then paints its row and calls
// Flush, since nothing reaches the screen while the program is busy. A
// console without a backend never shows progress.
#pragma once

#include <cstdint>
#include <string>

namespace taplog {

struct Console;

constexpr int kProgressStride = 32;  // records between two looks at the clock
constexpr int kProgressTicks = 4;    // clock ticks (18.2 a second) between two paintings

struct ProgressClock {
  int64_t dueTick = 0;
  int untilLook = 0;
  bool running = false;  // false: no backend, never due
};

// A clock that is first due delayTicks from now (0: at the first look).
ProgressClock StartProgress(Console& con, int delayTicks);

// True when the caller should paint its progress now.
bool ProgressDue(Console& con, ProgressClock& clock);

// "12,345 of 1,000,000": both counts with thousands separators.
std::string CountOfTotal(uint64_t done, uint64_t total);

}  // namespace taplog
