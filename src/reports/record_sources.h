// Where the printouts take their records from: walks over an index of the
// open catalogue, giving one item at a time (printout.h). Each record read
// is also copied into current, the program's CurrentRecord. Statuses are the
// engine's: 123 when nothing is left, another non-zero one when positioning
// or reading fails.
//
// The walks use the index handles directly and leave the browser's order
// alone (the browser finds its place by key, not by the engine's position).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/catalogue_files.h"
#include "reports/printout.h"

namespace taplog {

enum class ItemGrouping {
  OneRecord,  // each record is an item
  OneTape,    // the recordings of one tape, in tape-counter order, are an item
};

// Every record of index 1, 2 or 3 (number, title, storage-place order).
std::function<int(PrintItem&)> IndexWalk(TableEngine& engine, const CatalogueFiles& files,
                                         TapeRecord& current, int index, ItemGrouping grouping);

// The recordings of one tape (its TAPENO as stored) in number order.
std::function<int(PrintItem&)> TapeWalk(TableEngine& engine, const CatalogueFiles& files,
                                        TapeRecord& current, const std::string& tapeNumber,
                                        ItemGrouping grouping);

}  // namespace taplog
