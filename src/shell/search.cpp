#include "shell/search.h"

#include <cstring>
#include <utility>

#include "catalogue/index_position.h"
#include "console/base/text.h"
#include "console/screen/keys.h"
#include "console/screen/speaker.h"
#include "console/widgets/field_editor.h"
#include "console/widgets/progress.h"
#include "shell/app.h"

namespace taplog {

namespace {

constexpr int kBoxTop = 10, kBoxLeft = 25, kBoxBottom = 13, kBoxRight = 59;
constexpr int kMessageRow = 11;
constexpr int kInsideLeft = kBoxLeft + 1;
constexpr int kInsideWidth = kBoxRight - kBoxLeft - 1;
constexpr int kFieldRow = 12, kFieldColumn = 27, kFieldWidth = 31;
// The walk shows its count once it has run this long (about half a second).
constexpr int kProgressDelayTicks = 9;

char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool MatchesAt(const SearchPattern& pattern, const char* at) {
  for (size_t i = 0; i < pattern.folded.size(); ++i) {
    const char p = pattern.folded[i];
    if (p != '?' && p != Folded(at[i])) return false;
  }
  return true;
}

enum class SearchEnd { Found, NotFound, ReadFailed };

struct SearchWalk {
  SearchWalk(App& a, SearchPattern p) : app(a), pattern(std::move(p)) {}
  App& app;
  SearchPattern pattern;
  std::string key;
  uint32_t recordNumber = 0;
  int status = 0;
  std::string image;
  uint64_t tested = 0;
  uint64_t total = 0;
  ProgressClock progress;
};

void Position(SearchWalk& walk, PositionMode mode) {
  PositionOrder(walk.app.engine, walk.app.files, walk.app.browser.order,
                walk.status, walk.key, walk.recordNumber, mode);
}

// Stands on the first entry to test. From the highlighted row's own entry
// that is the entry after it; when the entry is gone, SEEK_ENTRY already
// stands on the one that now follows its place. An empty row starts with the
// order's first entry.
void StandOnFirstCandidate(SearchWalk& walk) {
  const BrowserState& b = walk.app.browser;
  const uint32_t rowRecord = CurrentRowRecord(b);
  if (rowRecord == 0) {
    Position(walk, PositionMode::FIRST);
    return;
  }
  walk.key = b.keys[b.currentRow - 1];
  walk.recordNumber = rowRecord;
  Position(walk, PositionMode::SEEK_ENTRY);
  if (walk.status == kStatusOk && walk.key == b.keys[b.currentRow - 1] &&
      walk.recordNumber == rowRecord) {
    Position(walk, PositionMode::NEXT);
  }
}

bool OrdinaryEnd(int status) {
  return status == kStatusEndOfIndex || status == kStatusKeyNotFound;
}

void ShowCount(SearchWalk& walk) {
  Console& con = walk.app.con;
  const std::string count = CountOfTotal(walk.tested, walk.total);
  std::string text = "Searching... " + count;
  if (static_cast<int>(text.size()) > kInsideWidth - 2) text = count;  // huge catalogues
  PrintAt(con, Centred(text, kInsideWidth), kMessageRow, kInsideLeft,
          Colour(walk.app.colours, 15, 1));
  Flush(con);
}

SearchEnd Walk(SearchWalk& walk) {
  App& app = walk.app;
  StandOnFirstCandidate(walk);
  while (walk.status == kStatusOk) {
    ReadEntryRecord(app.engine, app.files, app.browser.order, walk.status,
                    walk.recordNumber, walk.image);
    if (walk.status != kStatusOk) return SearchEnd::ReadFailed;
    ++walk.tested;
    if (RecordHoldsText(walk.pattern, walk.image)) return SearchEnd::Found;
    if (ProgressDue(app.con, walk.progress)) ShowCount(walk);
    Position(walk, PositionMode::NEXT);
  }
  return OrdinaryEnd(walk.status) ? SearchEnd::NotFound : SearchEnd::ReadFailed;
}

// The text as typed; Enter or Esc ends the editing.
int EditSearchText(App& app) {
  std::string field = Trim(app.searchText);
  field.resize(kFieldWidth, ' ');
  int length = 0, key = 0, cursor = kFieldColumn;
  CursorOn(app.con);
  do {
    EditField(app.con, field, length, key, 0, 0, kFieldAttribute, kFieldAttribute, kFieldRow,
              kFieldColumn, cursor);
  } while (key != kKeyEnter && key != kKeyEsc);
  CursorOff(app.con);
  app.searchText = field;
  return key;
}

void ShowEnding(App& app, const std::string& text, int column) {
  const int attr = Colour(app.colours, 15, 1) | kBlink;
  FillArea(app.con, kMessageRow, kInsideLeft, kMessageRow, kBoxRight - 1,
           Colour(app.colours, 3, 1), ' ');
  PrintAt(app.con, text, kMessageRow, column, attr);
  WaitKey(app.con);
}

}  // namespace

SearchPattern MakeSearchPattern(const std::string& text) {
  SearchPattern pattern;
  pattern.folded = text;
  for (char& c : pattern.folded) c = Folded(c);
  pattern.anchor = pattern.folded.find_first_not_of('?');
  if (pattern.anchor == std::string::npos) pattern.anchor = pattern.folded.size();
  return pattern;
}

bool RecordHoldsText(const SearchPattern& pattern, const std::string& image) {
  const size_t length = pattern.folded.size();
  if (image.empty() || length > image.size()) return false;
  if (pattern.anchor == length) return true;  // empty, or only ?: it fits, so it matches
  // A match puts the pattern's first fixed character on an equal one, in
  // either case for a letter: look for those with memchr, then compare the
  // whole pattern there.
  const char upper = pattern.folded[pattern.anchor];
  const bool letter = upper >= 'A' && upper <= 'Z';
  const char* begin = image.data();
  const char* from = begin + pattern.anchor;
  const size_t span = image.size() - length + 1;  // candidate starts
  for (const char wanted : {upper, letter ? static_cast<char>(upper - 'A' + 'a') : upper}) {
    for (const char* at = from; at < from + span;) {
      const void* hit = std::memchr(at, wanted, static_cast<size_t>(from + span - at));
      if (hit == nullptr) break;
      const char* found = static_cast<const char*>(hit);
      if (MatchesAt(pattern, found - pattern.anchor)) return true;
      at = found + 1;
    }
    if (!letter) break;
  }
  return false;
}

void Search(App& app) {
  Console& con = app.con;
  // The bar goes before the box opens: repainting its row later would
  // write over the box, and the area saved under the box holds no bar.
  RemoveHighlightBar(app);
  Window box = OpenWindow(con, kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, kDoubleLine,
                          Colour(app.colours, 0, 1), Colour(app.colours, 3, 1),
                          Colour(app.colours, 8, 0));
  PrintAt(con, "Search for what?", kMessageRow, 33, Colour(app.colours, 15, 1));

  if (EditSearchText(app) == kKeyEnter) {
    PrintAt(con, "    Searching... ", kMessageRow, 33, Colour(app.colours, 15, 1));
    app.searchText = Trim(app.searchText);
    Flush(con);

    SearchWalk walk(app, MakeSearchPattern(app.searchText));
    walk.image.assign(kRecordLength, ' ');
    walk.total = RecordCount(app.engine, app.files.tableHandle);
    walk.progress = StartProgress(con, kProgressDelayTicks);
    switch (Walk(walk)) {
      case SearchEnd::Found: {
        BrowserState& b = app.browser;
        b.anchorKey = walk.key;
        b.anchorRecord = walk.recordNumber;
        b.fillForward = true;
        b.refill = true;
        b.currentRow = 1;  // the bar on the record the user is shown
        break;
      }
      case SearchEnd::NotFound:
        ShowEnding(app, "End of File! Item Not Found!", 29);
        break;
      case SearchEnd::ReadFailed:
        PlayTune(con, kAlertTune);
        ShowEnding(app, "Error Reading DataBase", 31);
        break;
    }
  }
  CloseWindow(con, box);
}

}  // namespace taplog
