/*
 * Paces progress updates by the backend's tick clock and builds the text for them. StartProgress
 * arms a clock, and ProgressDue is then asked once per step of the work; it reads the ticks on
 * just one call in kProgressStride, so most steps cost a decrement.
 */
#include "console/progress.h"

#include "console/backend.h"
#include "console/console.h"
#include "console/text.h"

namespace taplog {

namespace {

std::string WithSeparators(uint64_t n) {
  // Wide enough for any 64-bit count: 20 digits and 6 commas.
  return Trim(FormatNumber(" " + std::to_string(n), ",##########################"));
}

}  // namespace

ProgressClock StartProgress(Console& con, int delayTicks) {
  ProgressClock clock;
  if (con.backend == nullptr) return clock;
  clock.running = true;
  clock.dueTick = con.backend->Ticks() + delayTicks;
  clock.untilLook = kProgressStride;
  return clock;
}

bool ProgressDue(Console& con, ProgressClock& clock) {
  if (!clock.running || --clock.untilLook > 0) return false;
  clock.untilLook = kProgressStride;
  const int64_t now = con.backend->Ticks();
  if (now < clock.dueTick) return false;
  // Counted from now, not from the missed tick, so a slow step is not followed by a burst of
  // updates.
  clock.dueTick = now + kProgressTicks;
  return true;
}

std::string CountOfTotal(uint64_t done, uint64_t total) {
  return WithSeparators(done) + " of " + WithSeparators(total);
}

std::string Centred(const std::string& text, int width) {
  if (width <= 0) return std::string();
  if (static_cast<int>(text.size()) >= width) return text.substr(0, static_cast<size_t>(width));
  // An odd spare column goes to the right: 3 characters in width 8 get 2 blanks before and 3
  // after.
  const size_t left = (static_cast<size_t>(width) - text.size()) / 2;
  std::string line(left, ' ');
  line += text;
  line.resize(static_cast<size_t>(width), ' ');
  return line;
}

}  // namespace taplog
