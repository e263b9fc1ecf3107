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
    record_.Set(FieldId::TAPENO, tapeNo);
    record_.Set(FieldId::TITLE, title);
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
    return Set(FieldId::START, start).Set(FieldId::CABINET, cabinet).Set(FieldId::SHELF, shelf);
  }
  // Where it is on its tape: the counter at its start and end, its running
  // time and the speed it was recorded at.
  RecordBuilder& OnTape(const std::string& start, const std::string& end, const std::string& time,
                        const std::string& speed) {
    return Set(FieldId::START, start).Set(FieldId::ENDFOOT, end).Set(FieldId::TIMELEN, time)
        .Set(FieldId::SPEED, speed);
  }
  // On loan: to whom, since when.
  RecordBuilder& Lent(const std::string& to, const std::string& date) {
    return Set(FieldId::LOANTO, to).Set(FieldId::LOANDATE, date);
  }

  // The codes and texts the record form gives a new record before anything
  // is typed (rating G, category U, ... cost 0.00, cabinet Main).
  RecordBuilder& AsNew() {
    return Set(FieldId::STARS, 'G').Set(FieldId::CATEGORY, 'U').Set(FieldId::RATE, 'N')
        .Set(FieldId::ORIGIN, 'T').Set(FieldId::BW, 'N').Set(FieldId::COST, "   0.00")
        .Set(FieldId::LANGUAGE, "English").Set(FieldId::SUBTITLES, 'N')
        .Set(FieldId::CABINET, "  Main").Set(FieldId::SPEED, 'E');
  }

  // Every field but the loan and the awards filled in plausibly, codes
  // within the built-in tables (a comedy, rated PG, bought, 19.95), in the
  // cabinet and on the shelf given.
  RecordBuilder& Filled(const std::string& cabinet, const std::string& shelf) {
    Set(FieldId::STARS, 'G').Set(FieldId::CATEGORY, 'C').Set(FieldId::RATE, 'P');
    Set(FieldId::ORIGIN, 'P').Set(FieldId::BW, 'N').Set(FieldId::COST, "  19.95");
    Set(FieldId::CIRCA, "1985").Set(FieldId::LANGUAGE, "English").Set(FieldId::SUBTITLES, 'N');
    Set(FieldId::CABINET, cabinet).Set(FieldId::SHELF, shelf);
    Set(FieldId::LOANTO, "").Set(FieldId::LOANDATE, "");
    Set(FieldId::TIMELEN, "01:45").Set(FieldId::SPEED, 'E');
    Set(FieldId::START, "00000").Set(FieldId::ENDFOOT, "01000");
    Set(FieldId::STARRING, "Some Actors").Set(FieldId::DIRECTOR, "A Director");
    Set(FieldId::STUDIO, "A Studio");
    return Set(FieldId::DESC1, "First line of the description");
  }

  // Every field filled, a loan, awards and two lines of description too
  // (ALIEN's details: science fiction, rated R, on SLP in cabinet CAB7).
  RecordBuilder& Complete(const std::string& start = "00100") {
    Set(FieldId::STARS, 'G').Set(FieldId::CATEGORY, 'S').Set(FieldId::RATE, 'R');
    Set(FieldId::ORIGIN, 'P').Set(FieldId::BW, 'N').Set(FieldId::COST, "  19.95");
    Set(FieldId::CIRCA, "1979").Set(FieldId::LANGUAGE, "English").Set(FieldId::SUBTITLES, 'Y');
    Set(FieldId::CABINET, "  CAB7").Set(FieldId::SHELF, "    S3");
    Set(FieldId::LOANTO, "Ripley").Set(FieldId::LOANDATE, "01/02/86");
    Set(FieldId::TIMELEN, "01:57").Set(FieldId::SPEED, 'S');
    Set(FieldId::START, start).Set(FieldId::ENDFOOT, "02000");
    Set(FieldId::STARRING, "Sigourney Weaver, Tom Skerritt, John Hurt, Ian Holm");
    Set(FieldId::DIRECTOR, "Ridley Scott").Set(FieldId::STUDIO, "20th Century Fox");
    Set(FieldId::AWARDS1, "Academy Award: Best Visual Effects");
    Set(FieldId::AWARDS2, "Saturn Award: Best Science Fiction Film");
    Set(FieldId::DESC1, "The crew of a towing ship answers a signal from a dead");
    return Set(FieldId::DESC2, "world and brings something back on board.");
  }

  operator TapeRecord() const { return record_; }

 private:
  TapeRecord record_;
};

inline RecordBuilder Record(const std::string& tapeNo, const std::string& title) {
  return RecordBuilder(tapeNo, title);
}

}  // namespace taplog::testing
