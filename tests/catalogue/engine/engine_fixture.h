// Helpers for the engine's tests: catalogue-shaped tables and indexes (made
// as support/engine_catalogue.h makes them), records, an index file's
// checker, keys, and running the peer tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "support/engine_catalogue.h"
#include "support/outside_files.h"
#include "support/record_builder.h"
#include "support/run_command.h"

namespace taplog::testing {

// Walks an index file's tree with the format unit and gives "" when it is
// sound, else the first problem: every page reached once and every page
// reached, leaves at one depth, entries in (key, record) order, each branch
// key the highest key below it, every branch with two children or more, no
// empty leaf but an empty root, page count = file size / 512. entries gets
// the number of entries.
std::string CheckIndexFile(const std::string& path, size_t* entries = nullptr);

// A key of the given length: text, blank-padded or cut.
std::string PadKey(const std::string& text, int length);

}  // namespace taplog::testing
