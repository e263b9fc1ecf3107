/*
 * Keeps the tunes in one table, built on first use, and answers both lookups from it. Tune numbers
 * index it directly.
 */
#include "console/screen/speaker.h"

#include <array>

namespace taplog {
namespace {

std::vector<Note> EachOneTick(std::initializer_list<int> frequencies) {
  std::vector<Note> notes;
  for (int f : frequencies) notes.push_back({f, 1});
  return notes;
}

const std::array<std::vector<Note>, kTuneCount + 1>& Tunes() {
  // Static, so the references TuneNotes hands out outlive the call; the extra slot 0 holds an
  // empty tune.
  static const std::array<std::vector<Note>, kTuneCount + 1> tunes = {{
      {},
      {{100, 5}},
      {{200, 5}},
      {{400, 5}},
      {{800, 5}},
      {{1600, 5}},
      EachOneTick({659, 523, 659, 523}),
      EachOneTick({300, 350, 400, 450, 500, 550, 600, 650, 700, 750}),
      EachOneTick({1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700}),
      EachOneTick({200, 400, 800, 1600, 3200, 6400}),
      EachOneTick({220, 330, 440, 660, 880, 1319, 1760}),
  }};
  return tunes;
}

}  // namespace

const std::vector<Note>& TuneNotes(int tune) {
  // Numbers out of range share the empty slot 0, so TuneTicks gives 0 for them.
  if (tune < 1 || tune > kTuneCount) return Tunes()[0];
  return Tunes()[tune];
}

int TuneTicks(int tune) {
  int ticks = 0;
  // Tune 1 is one note of 5 ticks; tune 7, ten notes of 1, gives 10.
  for (const Note& note : TuneNotes(tune)) ticks += note.ticks;
  return ticks;
}

}  // namespace taplog
