// The note of the last clean close: what the four catalogue files looked
// like then, kept in the run file (run_file.h) so that the next start can
// tell whether another program changed any of them in between: other dBASE
// programs know nothing of the three indexes, and a table changed behind
// their back leaves keys that no longer match their records.
//
// Each file is stamped with its size, its modification time to the
// nanosecond and its first 32 bytes (for the table: version, date, record
// count, header and record length; for an index: root, page count, key
// length and the start of the key expression). Every program that writes a
// file moves its modification time on; a rewrite in place that keeps the
// size is caught by the time alone, an append or a pack also by the size
// and the count. Time stamps are kept in ticks of the file system's clock
// (a few milliseconds, 2 s on FAT), so a write made within the tick of our
// own last write would keep the stamp: the close waits until the clock has
// moved past the newest stamp before it notes them (WaitPastFileTime), and
// a write made after that always lands on a later time. The content itself
// is not read, which keeps the start of a large catalogue as fast as
// opening it; the price is that a program that sets a file's time back to
// the very nanosecond it had goes unseen.
//
// The note is text, one line per file:
//   TAPLOG closed cleanly
//   TAPLOG.DBF 553898 1717171717.123456789 037e0614...   (name size time head)
//   ...
//   end
// Anything else (cut short, the marker, nothing) is no note, and the
// catalogue counts as changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue_files.h"

namespace taplog {

constexpr std::size_t kStampHeadBytes = 32;

struct FileStamp {
  std::string name;
  uint64_t size = 0;
  int64_t seconds = 0;  // modification time
  long nanoseconds = 0;
  std::string head;     // the first bytes, kStampHeadBytes at most
};

using CleanCloseNote = std::vector<FileStamp>;

// Stamps the file; false when it cannot be read.
bool StampFile(const std::string& name, FileStamp& stamp);
bool SameStamp(const FileStamp& a, const FileStamp& b);

std::string FormatCleanCloseNote(const CleanCloseNote& note);
// False unless text is exactly one note as FormatCleanCloseNote writes it.
bool ParseCleanCloseNote(const std::string& text, CleanCloseNote& note);

// The name of the first of the four files (table first) that does not look
// as the note of the last clean close says, or "" when all four do. A
// catalogue without a valid note gives the table's name.
std::string FileChangedSinceClose(const CatalogueFiles& files, const std::string& noteText);

// The words for what FileChangedSinceClose found (changed, not ""), shared
// by the start-up and taplog-tool's check: "TAPLOG2.NDX was changed by
// another program", or, when noteText holds no note at all (files
// copied in, a catalogue made by another program), "TAPLOG.DBF has no record
// of a clean close yet". With the start-up's ": rebuilding its three indexes
// ..." either fits the screen's 80 columns.
std::string ChangeSinceCloseText(const std::string& changed, const std::string& noteText);

// At a clean close, with the four files closed: stamps them and writes the
// note into the run file. Gives false, having written nothing, when a file
// cannot be stamped, the clock does not move past the stamps, or a file
// changes meanwhile; the next start then rebuilds the indexes.
bool RecordCleanClose(CatalogueFiles& files);

}  // namespace taplog
