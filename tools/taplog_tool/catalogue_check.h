// check: the catalogue's four files read as bytes on a path of their own
// (not the engine's index walk) and compared with what the engine writes.
//
// The table: the header (version 3, a last-update date, header 897 and
// record 553 bytes, the 27 fields named, typed and sized as TapeRecord's,
// the 0x0D after them, the reserved bytes zero), the record count against
// the file size, the end-of-file byte 0x1A right after the last record, and
// every record's deletion flag (" " or "*") and the absence of NUL bytes.
//
// Each index: the header (key expression, key length, character keys,
// entry size, keys per page, duplicates allowed, page count equal to the
// file's pages, root inside the file), then the tree from the root: every
// page inside the file and reached once, no more keys on a page than fit,
// leaves all at one depth with record numbers inside the table, branch
// entries with a child and record number 0, each branch key the highest key
// below it and no key of the next child below it, keys in ascending byte
// order and equal keys in record-number order. Then the content: every live
// record present exactly once under the key cut from its fields, no erased
// record and no record number outside the table.
//
// Things that harm nothing are notes, not faults: pages no walk reaches
// (the engine may leave one when it cannot move it), an empty leaf that is
// not the root, a branch key above the highest key below it, reserved
// header bytes that are not zero, a record slot after a branch's trailing
// child that is not zero, a redo journal left by a run that died, a run
// marker left armed (the next start of the program rebuilds the indexes),
// and the record of an import cut short (the next start takes its rows out;
// until then they are faults of the indexes).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace taplog::tool {

struct CheckReport {
  std::vector<std::string> lines;  // per file: what it holds, then its faults and notes
  int faults = 0;
  int notes = 0;
  bool unreadable = false;  // a file that exists could not be read at all
};

// Checks the files of baseName in the current folder. Takes no lock.
CheckReport CheckCatalogueFiles(const std::string& baseName);

// The command: takes the run lock, checks, prints the report and a closing
// line on out. Exit status 0 sound, 1 faults found, 2 when the catalogue is
// not there, cannot be read or is in use.
int RunCheck(const std::string& baseName, std::FILE* out, std::FILE* err);

}  // namespace taplog::tool
