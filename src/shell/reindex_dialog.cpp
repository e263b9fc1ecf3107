/*
 * Draws a fixed warning text in a window, waits for one key, and on a yes clears most of that
 * window to make room for the rebuild's progress. The rebuild reports through a ReindexProgress,
 * whose positions are offsets from the window's top left corner, so the count lands inside the
 * cleared area. Both answers end at the same CloseWindow.
 */
#include "shell/reindex_dialog.h"

#include <string>

#include "catalogue/reindex.h"
#include "console/screen/console.h"
#include "console/base/text.h"

namespace taplog {

namespace {

constexpr int kRule = 196;

// An empty entry stands for a horizontal rule. The others are padded to 40 characters, the inner
// width between the frame columns 20 and 61, and the 13 entries fill rows 6 to 18.
const std::string kDialogLines[] = {
    "    Compress & ReIndex the Database     ",
    "",
    " Depending upon how large your database ",
    " has grown and the speed of your CPU,   ",
    " this operation may take ...            ",
    "         ... SEVERAL MINUTES to finish! ",
    "",
    " Remember, although it's not absolutely ",
    " required, for safety reasons, it is    ",
    " always ADVISABLE to BACKUP ...         ",
    "                  ...BEFORE ReIndexing! ",
    "",
    "    Begin ReIndexing Now? (Yes/No):     ",
};

Window OpenDialog(Console& con, const ReindexColours& colours) {
  Window window = OpenWindow(con, 5, 20, 19, 61, 2, colours.box, colours.box, colours.shadow);
  const std::string rule(40, static_cast<char>(kRule));
  const int count = sizeof kDialogLines / sizeof kDialogLines[0];
  for (int i = 0; i < count; ++i) {
    const bool heading = i == 0 || i == count - 1;
    const std::string& line = kDialogLines[i].empty() ? rule : kDialogLines[i];
    PrintAt(con, line, 6 + i, 21, heading ? colours.heading : colours.text);
  }
  PrintAt(con, " ", 18, 57, colours.input);
  JoinWindowFrame(con, window);  // the rules meet the frame
  return window;
}

// Zero means no key yet, so the loop polls until a nonzero key comes.
int ReadAnswer(Console& con) {
  int key = 0;
  while ((key = IdleReadKey(con)) == 0) {
  }
  return key;
}

std::string ProgressText(uint64_t toCome) {
  return FormatNumber(" " + std::to_string(toCome), ",############");
}

}  // namespace

ReindexProgress::ReindexProgress(Console& con, int top, int left, const ReindexColours& colours)
    : con_(con), top_(top), left_(left), colours_(colours) {}

// The count runs down: 200 done of 500 shows 300. Both numbers are unsigned, so done must not
// exceed total or the difference wraps.
void ReindexProgress::Progress(uint64_t done, uint64_t total) {
  if (done == 0) {
    PrintAt(con_, "Working", top_ + 7, left_ + 18, colours_.heading);
    return;
  }
  PrintAt(con_, ProgressText(total - done), top_ + 8, left_ + 12, colours_.text);
  Flush(con_);
}

uint32_t RebuildDatabaseInDialog(Console& con, TableEngine& engine, CatalogueFiles& files,
                                 TapeRecord& current, int top, int left,
                                 const ReindexColours& colours) {
  ReindexProgress progress(con, top, left, colours);
  return RebuildDatabase(progress, engine, files, current);
}

void CompressAndReindex(Console& con, TableEngine& engine, CatalogueFiles& files,
                        TapeRecord& current, const ReindexColours& colours) {
  Window dialog = OpenDialog(con, colours);
  const int key = ReadAnswer(con);
  if (key == 'y' || key == 'Y') {
    // Row 8 is the first cleared, which keeps the title on row 6 and the rule on row 7.
    FillArea(con, 8, 21, 18, 60, colours.box, ' ');
    JoinWindowFrame(con, dialog);  // two of the rules are gone
    RebuildDatabaseInDialog(con, engine, files, current, kReindexTop, kReindexLeft, colours);
  }
  CloseWindow(con, dialog);
}

}  // namespace taplog
