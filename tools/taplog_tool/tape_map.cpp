/*
 * Works out how full each tape is and prints the result as a map. RunTapes feeds the catalogue's
 * records to TapeMap::Add, which gathers them by tape; Finish then orders the recordings of each
 * tape, flags overlaps and works out the minutes left; SortFullestLast orders the tapes and
 * TapeLines writes them. Stock is counted in minutes at SP, and SpeedFactor converts between these
 * and minutes at a slower speed. A doubtful value in a record becomes a flag beside it and does
 * not stop the listing.
 */
#include "tape_map.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "console/base/text.h"
#include "exit_status.h"
#include "output_stream.h"
#include "text_codec.h"
#include "tool_catalogue.h"

namespace taplog::tool {
namespace {

// The limit of 6 digits keeps std::stoi and std::stol from overflowing, and hours times 60 as
// well: 999999 hours are 59999940 minutes.
bool Digits(const std::string& text) {
  if (text.empty() || text.size() > 6) return false;
  for (char ch : text)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  return true;
}

std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

Recording RecordingOf(const TapeRecord& record) {
  Recording r;
  r.title = TrimRight(record.Get(FieldId::TITLE));
  r.start = Trim(record.Get(FieldId::START));
  r.end = Trim(record.Get(FieldId::ENDFOOT));
  r.time = Trim(record.Get(FieldId::TIMELEN));
  r.speed = record.Code(FieldId::SPEED);
  r.hasStart = Digits(r.start);
  r.hasEnd = Digits(r.end);
  if (r.hasStart) r.startCount = std::stol(r.start);
  if (r.hasEnd) r.endCount = std::stol(r.end);
  r.hasTime = ParseRunningTime(r.time, r.minutes);
  if (!r.hasStart && !r.hasEnd) {
    r.flags.push_back("no counter positions");
  } else if (!r.hasStart) {
    r.flags.push_back("no start position");
  } else if (!r.hasEnd) {
    r.flags.push_back("no end position");
  } else if (r.endCount < r.startCount) {
    r.flags.push_back("ends before it starts");
  }
  if (!r.hasTime) r.flags.push_back(r.time.empty() ? "no running time" : "running time not readable");
  if (r.speed != ' ' && r.speed != 'E' && r.speed != 'L' && r.speed != 'S')
    r.flags.push_back("unknown speed code, taken as SP");
  return r;
}

// Sorts a tape's recordings and flags overlapping counter ranges.
void Arrange(Tape& tape) {
  std::stable_sort(tape.recordings.begin(), tape.recordings.end(),
                   [](const Recording& a, const Recording& b) {
                     if (a.hasStart != b.hasStart) return a.hasStart;
                     return a.hasStart && a.startCount < b.startCount;
                   });
  long reached = -1;  // highest end position so far
  for (Recording& r : tape.recordings) {
    if (!r.hasStart) continue;
    // reached is the highest end so far, not the latest one: after 0-1000 and 900-950 a start at
    // 980 is still flagged, while one at 1000 only touches and is not.
    if (r.startCount < reached)
      r.flags.insert(r.flags.begin(), "overlaps the recording before (it ends at " +
                                          std::to_string(reached) + ")");
    reached = std::max(reached, r.hasEnd ? std::max(r.endCount, r.startCount) : r.startCount);
  }
}

void WorkOutTimes(Tape& tape, int stock) {
  for (const Recording& r : tape.recordings) {
    if (r.hasTime) {
      tape.recordedMinutes += r.minutes;
      tape.stockUsed += double(r.minutes) / SpeedFactor(r.speed);
    }
    if (!r.flags.empty()) tape.flagged = true;
  }
  // The last recording in Arrange's order decides at what speed the rest is counted. On a T-120,
  // 120 minutes at EP use 40 minutes of stock; the 80 left are worth 240 at EP.
  tape.speed = tape.recordings.back().speed;
  const double left = (stock - tape.stockUsed) * SpeedFactor(tape.speed);
  // floor rather than a bare cast, so that half a minute over gives -1 and not 0 and the tape
  // counts as over; the small addition saves a whole minute from being lost to rounding.
  tape.minutesLeft = static_cast<int>(std::floor(left + 1e-9));
  if (tape.minutesLeft < 0) tape.flagged = true;
}

std::string Padded(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

// "T-120", "t120" and "120" all give 120. A lone "T" is refused, and so is 0, but only after it is
// written, so minutes counts only when the result is true.
bool ParseTapeLength(const std::string& raw, int& minutes) {
  std::string text = Upper(Trim(raw));
  if (!text.empty() && text[0] == 'T') text.erase(0, text.size() > 1 && text[1] == '-' ? 2 : 1);
  if (!Digits(text) || text.size() > 4) return false;
  minutes = std::stoi(text);
  return minutes > 0;
}

bool ParseRunningTime(const std::string& raw, int& minutes) {
  const std::string text = Trim(raw);
  const size_t colon = text.find(':');
  if (colon == std::string::npos) {
    if (!Digits(text)) return false;
    minutes = std::stoi(text);
    return true;
  }
  const std::string hours = text.substr(0, colon), rest = text.substr(colon + 1);
  // Minutes after the colon need two digits, up to 59: "1:35" gives 95, while "1:5" and "1:60" are
  // refused.
  if (!Digits(hours) || rest.size() != 2 || !Digits(rest) || std::stoi(rest) > 59) return false;
  minutes = std::stoi(hours) * 60 + std::stoi(rest);
  return true;
}

int SpeedFactor(char code) {
  switch (code) {
    case 'E': case 'S': return 3;
    case 'L': return 2;
    default: return 1;
  }
}

std::string SpeedLabel(char code) {
  switch (code) {
    case 'E': return "EP";
    case 'S': return "SLP";
    case 'L': return "LP";
    case ' ': return "SP";
    default: return std::string("\"") + code + "\"";
  }
}

// Only the last tape is compared, so records must come in tape order; a number that came back
// later would start a second tape.
void TapeMap::Add(const TapeRecord& record) {
  const std::string number = record.Get(FieldId::TAPENO);
  if (tapes_.empty() || tapes_.back().number != number) tapes_.push_back({number, {}, 0, 0, ' ', 0, false});
  tapes_.back().recordings.push_back(RecordingOf(record));
}

// Arrange must come before WorkOutTimes, which reads the last recording's speed and the flags,
// overlaps included. The tapes are moved out, so call this once, after the last Add.
std::vector<Tape> TapeMap::Finish() {
  for (Tape& tape : tapes_) {
    Arrange(tape);
    WorkOutTimes(tape, stock_);
  }
  return std::move(tapes_);
}

void SortFullestLast(std::vector<Tape>& tapes, int stockMinutes) {
  // The share of the stock still free; stable, so equal shares keep the
  // tape-number order.
  std::stable_sort(tapes.begin(), tapes.end(), [stockMinutes](const Tape& a, const Tape& b) {
    return a.stockUsed / stockMinutes < b.stockUsed / stockMinutes - 1e-12;
  });
}

// The sign is written apart, since -5 / 60 is 0 and would lose it: -5 gives "-0:05".
std::string FormatMinutes(int minutes) {
  const int whole = std::abs(minutes);
  std::string mm = std::to_string(whole % 60);
  if (mm.size() < 2) mm.insert(0, "0");
  return (minutes < 0 ? "-" : "") + std::to_string(whole / 60) + ":" + mm;
}

std::vector<std::string> TapeLines(const Tape& tape, int stockMinutes) {
  std::vector<std::string> lines;
  const size_t count = tape.recordings.size();
  std::string head = "Tape " + Trim(tape.number) + ": " + Counted(count, "recording") + ", " +
                     FormatMinutes(tape.recordedMinutes) + " recorded, ";
  if (tape.minutesLeft >= 0) {
    head += FormatMinutes(tape.minutesLeft) + " left at " + SpeedLabel(tape.speed);
  } else {
    head += "over by " + FormatMinutes(-tape.minutesLeft) + " at " + SpeedLabel(tape.speed) +
            " (more than T-" + std::to_string(stockMinutes) + " holds)";
  }
  lines.push_back(Cp437ToUtf8(head));
  lines.push_back("    Start    End   Time  Speed  Title");
  for (const Recording& r : tape.recordings) {
    std::string line = "    " + RightAligned(r.start, 5) + "  " + RightAligned(r.end, 5) + "  " +
                       RightAligned(r.time, 5) + "  " + Padded(SpeedLabel(r.speed), 5) + "  " +
                       Padded(r.title, 35);
    for (const std::string& flag : r.flags) line += "  ! " + flag;
    // Converted only after padding, while one byte is still one column; in UTF-8 an accented
    // letter takes more bytes and would shift what follows.
    lines.push_back(Cp437ToUtf8(TrimRight(line)));
  }
  return lines;
}

int RunTapes(const std::string& baseName, const std::string& tapeNumber, int stockMinutes,
             int freeMinutes, std::FILE* out, std::FILE* err) {
  ToolCatalogue catalogue(err);
  if (!OpenToolCatalogue(catalogue, baseName, false)) return kExitFailed;
  TapeMap map(stockMinutes);
  const std::string wanted = Upper(Trim(tapeNumber));
  ForEachInTapeOrder(catalogue, [&](const TapeRecord& record, uint32_t) {
    if (wanted.empty() || Upper(Trim(record.Get(FieldId::TAPENO))) == wanted) map.Add(record);
    return true;
  });
  CloseToolCatalogue(catalogue);
  std::vector<Tape> tapes = map.Finish();
  // Without a tape number an empty catalogue is no failure and ends in a summary of 0 tapes.
  if (!wanted.empty() && tapes.empty()) {
    std::fprintf(err, "taplog-tool: no recordings on tape %s in %s\n", tapeNumber.c_str(),
                 baseName.c_str());
    return kExitNoSuchTape;
  }
  SortFullestLast(tapes, stockMinutes);
  OutputStream output(out);
  size_t listed = 0;
  for (const Tape& tape : tapes) {
    // A negative freeMinutes means no limit; 0 leaves out just the tapes that are over.
    if (freeMinutes >= 0 && tape.minutesLeft < freeMinutes) continue;
    if (listed++ > 0) output.WriteLine("");
    for (const std::string& line : TapeLines(tape, stockMinutes)) output.WriteLine(line);
  }
  if (wanted.empty()) {
    std::string summary = (listed ? "\n" : "") + std::to_string(listed) + " of " +
                          Counted(tapes.size(), "tape") + " listed (T-" +
                          std::to_string(stockMinutes) + " stock)";
    if (freeMinutes >= 0) summary += ", those with at least " + FormatMinutes(freeMinutes) + " left";
    output.WriteLine(summary);
  }
  return FinishOutput(output, "tape map", err);
}

}  // namespace taplog::tool
