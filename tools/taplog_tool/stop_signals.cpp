#include "stop_signals.h"

namespace taplog::tool {
namespace {

constexpr int kStopSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler can reach nothing else: the one note of the process.
volatile sig_atomic_t stopSignal = 0;

void NoteStop(int signalNumber) {
  if (stopSignal == 0) stopSignal = signalNumber;
}

}  // namespace

StopSignals::StopSignals() {
  stopSignal = 0;
  struct sigaction action {};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read returns
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &previous_[i], nullptr);
}

int StopSignals::Signal() const { return stopSignal; }

}  // namespace taplog::tool
