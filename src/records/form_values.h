// The values a record starts from before the record form opens on it, with
// no screen in them: the new-record defaults and the suggested tape number
// of Add, and the record a Change starts from. The program's Add and Change
// and every companion program that makes a new record use them.
#pragma once

#include <cstdint>
#include <string>

namespace taplog {

struct TableEngine;
struct CatalogueFiles;
struct TapeRecord;

// The new-record defaults: a blank record (deletion flag, TAPENO, STARS and
// every field not named here blank) with CATEGORY "U", RATE "N", ORIGIN
// "T", BW "N", COST "   0.00", LANGUAGE "English", SUBTITLES "N" and
// CABINET "  Main". Add starts from it, and so does every companion program
// that makes a new record.
void SetNewRecordDefaults(TapeRecord& record);

// Add: the record gets the new-record defaults and, in TAPENO, the tape
// number after the highest one in index 1 (blank for an empty catalogue).
void PrepareNewRecord(TableEngine& engine, const CatalogueFiles& files, TapeRecord& record);

// Change: reads record recordNumber into current and previous (through a
// buffer of blanks). False, with both left as they were, when it cannot be
// read.
bool PrepareRecordForChange(TableEngine& engine, int tableHandle, uint32_t recordNumber,
                            TapeRecord& current, TapeRecord& previous);

// The suggested tape number after highest: counted up as IncrementCode
// does, except that a carry running off the left end of the code into a
// leading blank puts 1 there (A for a capital, a for a small letter), so
// "       999" is followed by "      1000".
std::string SuggestTapeNumber(const std::string& highest);

}  // namespace taplog
