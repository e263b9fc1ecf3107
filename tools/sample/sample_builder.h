// The demonstration catalogue builder: reads the hand-written text of
// data/sample_catalogue.txt and makes the catalogue "SAMPLE" from it, the
// four files SAMPLE.DBF, SAMPLE1.NDX, SAMPLE2.NDX, SAMPLE3.NDX and the
// configuration SAMPLE.CFG, through the table engine, the record storage's
// key functions and the configuration file's writer.
//
// The text (its own header comment tells the details):
//   - lines starting with "#" are comments; blocks of "NAME: value" lines
//     are separated by blank lines;
//   - the first block begins with "COLOUR: ON" or "COLOUR: OFF" and may
//     name category and origin codes ("CATEGORY: (W)estern",
//     "ORIGIN: (G)ift"); unnamed codes keep the built-in names;
//   - every later block is one recording: NAME is a field of the table,
//     values are checked against the field's width and kind, a field left
//     out takes the new-record default.
// Every mistake is refused with the number of the line it is on: an
// unknown or repeated field, a value that does not fit, a code outside its
// table or one without a name, a malformed time, date, cost or counter
// reading, a loan date without a borrower, and two recordings on one tape
// whose counter ranges overlap.
#pragma once

#include <string>
#include <vector>

#include "catalogue/tape_record.h"
#include "config/configuration.h"
#include "records/code_tables.h"

namespace taplog::sample {

constexpr const char* kSampleBaseName = "SAMPLE";

struct SampleCatalogue {
  Settings settings;
  CodeTables tables;                // built-in tables with the text's names
  std::vector<TapeRecord> records;  // in the text's order, in stored form
  std::vector<int> recordLines;     // line of each record's first field
};

// Parses the whole text. On failure gives false and error "LINE: message"
// (line counted from 1); sample is then incomplete.
bool ParseSampleCatalogue(const std::string& text, SampleCatalogue& sample,
                          std::string& error);

// Writes the five files into directory (which must exist), replacing files
// of the same names. It works inside directory, with the program's own short
// names, so the folder's path may be of any length; the current folder is
// the caller's again on return. On failure removes what it wrote and gives
// false with error naming the file and the engine's message.
bool WriteSampleCatalogue(const SampleCatalogue& sample, const std::string& directory,
                          std::string& error);

// Reads textPath, parses it into sample and writes the files into
// directory; errors begin with textPath for mistakes in the text
// ("PATH:LINE: message").
bool BuildSampleCatalogue(const std::string& textPath, const std::string& directory,
                          SampleCatalogue& sample, std::string& error);

}  // namespace taplog::sample
