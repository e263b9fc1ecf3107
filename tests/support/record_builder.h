// The one builder of test records: a blank, live record holding a tape
// number and a title, then the fields a test names, or one of the fillings
// whose values the screen, printout and export tests read back.
//
//   Record("1", "ALIEN")                           // every other field blank
//   Record("1", "ALIEN").At("0", "A", "1")         // START, CABINET, SHELF
//   Record("7", "DUNE").Set(CATEGORY, 'S').Set(COST, "  19.95")
//   Record("3", "EP FILM").OnTape("0", "900", "1:30", "E").Lent("Pat", "05/01/25")
//   Record("12", "X").AsNew()                      // as the record form leaves a new one
//   Record("42", "Alien").Filled("CAB7", "S3")     // every field but the loan
//   Record("1", "ALIEN").Complete()                // every field, loan and awards too
//
// A builder turns into the TapeRecord it holds wherever a record is wanted.
// Texts are stored as TapeRecord::Set stores them: blank-padded or cut.
#pragma once

#include <string>

#include "catalogue/tape_record.h"

namespace taplog::testing {

class RecordBuilder {
 public:
  RecordBuilder(const std::string& tapeNo, const std::string& title) {
    record_.Set(TAPENO, tapeNo);
    record_.Set(TITLE, title);
  }

  RecordBuilder& Set(FieldId field, const std::string& text) {
    record_.Set(field, text);
    return *this;
  }
  // A one-letter code field.
  RecordBuilder& Set(FieldId field, char code) { return Set(field, std::string(1, code)); }

  // Where the recording sits: the counter at its start, the cabinet and the
  // shelf (with the tape number and title, every field of the index keys).
  RecordBuilder& At(const std::string& start, const std::string& cabinet,
                    const std::string& shelf) {
    return Set(START, start).Set(CABINET, cabinet).Set(SHELF, shelf);
  }
  // Where it is on its tape: the counter at its start and end, its running
  // time and the speed it was recorded at.
  RecordBuilder& OnTape(const std::string& start, const std::string& end, const std::string& time,
                        const std::string& speed) {
    return Set(START, start).Set(ENDFOOT, end).Set(TIMELEN, time).Set(SPEED, speed);
  }
  // On loan: to whom, since when.
  RecordBuilder& Lent(const std::string& to, const std::string& date) {
    return Set(LOANTO, to).Set(LOANDATE, date);
  }

  // The codes and texts the record form gives a new record before anything
  // is typed (rating G, category U, ... cost 0.00, cabinet Main).
  RecordBuilder& AsNew() {
    return Set(STARS, 'G').Set(CATEGORY, 'U').Set(RATE, 'N').Set(ORIGIN, 'T').Set(BW, 'N')
        .Set(COST, "   0.00").Set(LANGUAGE, "English").Set(SUBTITLES, 'N')
        .Set(CABINET, "  Main").Set(SPEED, 'E');
  }

  // Every field but the loan and the awards filled in plausibly, codes
  // within the built-in tables (a comedy, rated PG, bought, 19.95), in the
  // cabinet and on the shelf given.
  RecordBuilder& Filled(const std::string& cabinet, const std::string& shelf) {
    Set(STARS, 'G').Set(CATEGORY, 'C').Set(RATE, 'P').Set(ORIGIN, 'P').Set(BW, 'N');
    Set(COST, "  19.95").Set(CIRCA, "1985").Set(LANGUAGE, "English").Set(SUBTITLES, 'N');
    Set(CABINET, cabinet).Set(SHELF, shelf).Set(LOANTO, "").Set(LOANDATE, "");
    Set(TIMELEN, "01:45").Set(SPEED, 'E').Set(START, "00000").Set(ENDFOOT, "01000");
    Set(STARRING, "Some Actors").Set(DIRECTOR, "A Director").Set(STUDIO, "A Studio");
    return Set(DESC1, "First line of the description");
  }

  // Every field filled, a loan, awards and two lines of description too
  // (ALIEN's details: science fiction, rated R, on SLP in cabinet CAB7).
  RecordBuilder& Complete(const std::string& start = "00100") {
    Set(STARS, 'G').Set(CATEGORY, 'S').Set(RATE, 'R').Set(ORIGIN, 'P').Set(BW, 'N');
    Set(COST, "  19.95").Set(CIRCA, "1979").Set(LANGUAGE, "English").Set(SUBTITLES, 'Y');
    Set(CABINET, "  CAB7").Set(SHELF, "    S3").Set(LOANTO, "Ripley").Set(LOANDATE, "01/02/86");
    Set(TIMELEN, "01:57").Set(SPEED, 'S').Set(START, start).Set(ENDFOOT, "02000");
    Set(STARRING, "Sigourney Weaver, Tom Skerritt, John Hurt, Ian Holm");
    Set(DIRECTOR, "Ridley Scott").Set(STUDIO, "20th Century Fox");
    Set(AWARDS1, "Academy Award: Best Visual Effects");
    Set(AWARDS2, "Saturn Award: Best Science Fiction Film");
    Set(DESC1, "The crew of a towing ship answers a signal from a dead");
    return Set(DESC2, "world and brings something back on board.");
  }

  operator TapeRecord() const { return record_; }

 private:
  TapeRecord record_;
};

inline RecordBuilder Record(const std::string& tapeNo, const std::string& title) {
  return RecordBuilder(tapeNo, title);
}

}  // namespace taplog::testing
