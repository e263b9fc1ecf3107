// tapes: what is on each tape, and how much room is left on it.
//
// A tape's recordings are listed in counter order (START as a number), those
// without a readable START after them, each with START, ENDFOOT, TIMELEN and
// its speed. Flagged: a recording whose counter range begins before the one
// before it ends (an overlap), one without counter positions, one without
// an end position, one that ends before it starts, a running time that is
// not H:MM, HH:MM or plain minutes, and a speed code that is none of E, L, S.
//
// Time on the tape: the running times add up to the recorded time. Tape
// stock is given in minutes at standard play (T-120 holds 120 minutes at SP,
// 240 at LP, 360 at EP); a recording at LP takes half its running time of
// the stock, one at EP (and SLP, which on VHS is the same speed) a third; a
// blank speed is SP. The tape's speed is the speed of its last recording in
// counter order, as the next recording would go on after it, and the time
// left is what remains of the stock at that speed (negative when the
// recordings need more than the stock holds: flagged).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/tape_record.h"

namespace taplog::tool {

// "T-120", "T120" or "120": minutes at SP; false for anything else or 0.
bool ParseTapeLength(const std::string& text, int& minutes);
// "1:30", "01:30" or "90": minutes; false for anything else.
bool ParseRunningTime(const std::string& text, int& minutes);
// 3 for E and S, 2 for L, 1 for blank (and any other code).
int SpeedFactor(char code);
// "EP", "SLP", "LP", "SP", or the code in quotes (code page 437, as the
// listing lines are until they are shown).
std::string SpeedLabel(char code);

struct Recording {
  std::string title;
  std::string start, end, time;  // as stored, trimmed
  char speed = ' ';
  bool hasStart = false, hasEnd = false, hasTime = false;
  long startCount = 0, endCount = 0;
  int minutes = 0;
  std::vector<std::string> flags;
};

struct Tape {
  std::string number;  // TAPENO as stored
  std::vector<Recording> recordings;  // in counter order once finished
  int recordedMinutes = 0;
  double stockUsed = 0;   // minutes of stock at SP the recordings take
  char speed = ' ';       // the tape's speed
  int minutesLeft = 0;    // at the tape's speed
  bool flagged = false;
};

// Builds the tapes of records given in tape-number order.
class TapeMap {
 public:
  explicit TapeMap(int stockMinutes) : stock_(stockMinutes) {}
  void Add(const TapeRecord& record);
  // The tapes with their recordings sorted and their times worked out, in
  // tape-number order.
  std::vector<Tape> Finish();

 private:
  int stock_;
  std::vector<Tape> tapes_;
};

// Orders tapes for the listing: the most room left (as a share of the stock)
// first, the fullest last; equal ones in tape-number order.
void SortFullestLast(std::vector<Tape>& tapes, int stockMinutes);

std::string FormatMinutes(int minutes);  // "1:05", "-0:20"
std::vector<std::string> TapeLines(const Tape& tape, int stockMinutes);

// tapeNumber empty: every tape (with freeMinutes >= 0 only those with at
// least that much left). Exit status 0, 1 when the tape asked for has no
// recordings, 2 when the catalogue cannot be read.
int RunTapes(const std::string& baseName, const std::string& tapeNumber, int stockMinutes,
             int freeMinutes, std::FILE* out, std::FILE* err);

}  // namespace taplog::tool
