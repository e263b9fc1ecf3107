/*
 * Tells a long loop when to repaint its progress and formats the counts; the ProgressClock made by
 * StartProgress must be passed back to ProgressDue.
 */
#include "console/widgets/progress.h"

#include "console/base/text.h"
#include "console/screen/backend.h"
#include "console/screen/console.h"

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
  // Calls 1 to 31 just count down; call 32 reads the clock.
  if (!clock.running || --clock.untilLook > 0) return false;
  clock.untilLook = kProgressStride;
  const int64_t now = con.backend->Ticks();
  if (now < clock.dueTick) return false;
  // Counted from now, so a late look does not bring several paintings in a row.
  clock.dueTick = now + kProgressTicks;
  return true;
}

std::string CountOfTotal(uint64_t done, uint64_t total) {
  return WithSeparators(done) + " of " + WithSeparators(total);
}

}  // namespace taplog
