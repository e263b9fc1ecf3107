// The erase screen: the whole record on the viewer's frame in background 4,
// the warning " You are about to Permanently Erase this recording! ", the
// question "Permanently ERASE? (Y/N): " with ERASE blinking, the alert tune,
// then one key, keys typed before the question discarded. Only Y or y
// erases: the deletion flag "*" is written and the three index keys removed
// (EraseRecord, which ends on the fatal screen when the catalogue cannot be
// written). The whole screen is saved and restored.
#pragma once

#include <cstdint>

#include "console/screen/colour_scheme.h"

namespace taplog {

struct Console;
struct TableEngine;
struct CatalogueFiles;
struct TapeRecord;
struct CodeTables;

// Shows current (the stored record recordNumber) and asks; true when it was
// erased.
bool EraseScreen(Console& con, const ColourTable& colours, const CodeTables& codes,
                 TableEngine& engine, CatalogueFiles& files, TapeRecord& current,
                 uint32_t recordNumber);

}  // namespace taplog
