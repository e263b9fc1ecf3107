// Search: finds the next record, in the browser's order and after the
// highlighted one, whose stored text holds a given text, and makes it the
// first row of the page with the highlight bar on it.
//
// The text is asked for in a box over the browser (rows 10-13, columns
// 25-59, "Search for what?"), edited with EditField from the text of the
// previous search; Esc leaves everything as it was (the text as edited).
// On Enter the text loses its blanks at both ends and every record is
// tested as stored: the 553 bytes of the record image, fields side by side,
// letters a-z matching their capitals and ? matching any one character (so
// a match may run from one field into the next, and codes match as stored).
//
// The walk starts at the highlighted row's own entry (key and record
// number) and tests the entries after it, equal keys included; when that
// entry is gone it starts with the entry now standing in its place; on an
// empty row it starts with the first entry of the order. There is no
// wrap-around: the end of the order shows "End of File! Item Not Found!"
// and leaves the browser as it was; a record that cannot be read stops the
// search with "Error Reading DataBase" (a damaged index ends on the fatal
// screen, as in the browser). A walk of more than about half a second shows
// how many records it has tested in the box's message row.
#pragma once

#include <string>

namespace taplog {

struct App;

// The Search menu command.
void Search(App& app);

// The search text made ready for testing many records: letters a-z folded
// to capitals, and the first position that is not a ? (a record is first
// searched for that character, in either case).
struct SearchPattern {
  std::string folded;
  size_t anchor = 0;       // first position without a ?, folded.size() if none
};
SearchPattern MakeSearchPattern(const std::string& text);

// True when the image holds the pattern's text: the same answer as
// Find(1, image, text) > 0 for a non-empty image (the empty text is in every
// one).
bool RecordHoldsText(const SearchPattern& pattern, const std::string& image);

}  // namespace taplog
