// The limit proxy of the table engine benchmark: the engine benchmark's
// work done with plain in-memory structures and plain file calls, the limit
// a page-cache engine could reach. It keeps every index as a sorted array of
// fixed-width entries (key bytes + record number) in memory, and reads and
// writes records through the file system, one pread or pwrite of 553 bytes
// per record, as an engine without a record cache must:
//   re-index   pread every record, cut the keys into three arrays of
//              fixed-width entries, std::sort each, write each index file
//              with write() in 1 MB pieces: a header page, dense leaf pages
//              holding the sorted entries, then as many (zero-filled) branch
//              pages as a bulk-built index has, so the file is as big as the
//              engine's
//   refill     std::lower_bound on (key, record number), then 20 x (pread of
//              the record + step to the next entry)
//   walk       the title array in order, pread of each record, same test
//   add        a balanced tree per index (std::set of entries, filled from
//              the sorted arrays before the clock starts): pwrite of the
//              record at the end of the table, pwrite of the header count,
//              and per index one tree insert plus a pwrite of one 512-byte
//              page, since the engine too must get every change to the files
//              before it returns
//   erase      pwrite of the flagged record, per index a tree erase plus a
//              pwrite of one page
// Its writes go to files of its own beside the engine's (the table copied
// before the clock starts). Re-index, refill and walk run kRepeats times and
// the best run counts; add and erase run once.
#pragma once

#include "catalogue_generator.h"

namespace taplog::bench {

// The proxy's step on the catalogue of shape in the current folder: emits
// proxy_reindex_s (and its read and sort parts), proxy_refill_us,
// proxy_walk_us, proxy_walk_hits, proxy_add_us and proxy_erase_us.
void StepProxy(const CatalogueShape& shape);

}  // namespace taplog::bench
