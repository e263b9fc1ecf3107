// The ten stored tunes of the speaker: notes of (frequency in hertz,
// duration in clock ticks). Tune 6 is the system's alert sound.
#pragma once

#include <vector>

namespace taplog {

struct Note {
  int frequency = 0;
  int ticks = 0;
};

constexpr int kTuneCount = 10;
constexpr int kAlertTune = 6;

// The notes of tune 1-10; empty for any other number.
const std::vector<Note>& TuneNotes(int tune);

// The ticks that tune takes to sound, the sum of its notes.
int TuneTicks(int tune);

}  // namespace taplog
