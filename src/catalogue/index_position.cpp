/*
 * Passes the engine's status back to the caller unless it means damage: a corrupt index when
 * positioning, a bad record number when reading. Those cases end in FatalDamagedIndex, which does
 * not return.
 */
#include "catalogue/index_position.h"

namespace taplog {

void PositionOrder(TableEngine& engine, CatalogueFiles& files, int order, int& status,
                   std::string& key, uint32_t& recordNumber, PositionMode mode) {
  // Orders count from 1 and the arrays from 0, so order 3 uses indexHandles[2].
  PositionIndex(engine, files.indexHandles[order - 1], status, key, recordNumber, mode);
  if (status == kStatusIndexCorrupt) FatalDamagedIndex(engine, files, order);
}

void ReadEntryRecord(TableEngine& engine, CatalogueFiles& files, int order, int& status,
                     uint32_t recordNumber, std::string& buffer) {
  ReadRecord(engine, files.tableHandle, status, recordNumber, buffer);
  if (status == kStatusBadRecordNumber) FatalDamagedIndex(engine, files, order);
}

void FatalDamagedIndex(TableEngine& engine, CatalogueFiles& files, int order) {
  MarkCatalogueChanging(files);
  FatalDatabaseError(engine, files, "Can't read database INDEX file: " + files.indexNames[order - 1],
                     kStatusIndexCorrupt);
}

}  // namespace taplog
