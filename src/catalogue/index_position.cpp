/*
 * Turns both kinds of index damage, one reported by the engine while positioning and one seen when
 * an entry's record number is not in the table, into a single fatal exit, so callers handle only
 * the remaining statuses.
 */
#include "catalogue/index_position.h"

namespace taplog {

void PositionOrder(Console& con, TableEngine& engine, CatalogueFiles& files, int order,
                   int& status, std::string& key, uint32_t& recordNumber, int mode) {
  // Orders run from 1 and the arrays from 0, so order 3 uses indexHandles[2].
  PositionIndex(engine, files.indexHandles[order - 1], status, key, recordNumber, mode);
  if (status == kStatusIndexCorrupt) FatalDamagedIndex(con, engine, files, order);
}

void ReadEntryRecord(Console& con, TableEngine& engine, CatalogueFiles& files, int order,
                     int& status, uint32_t recordNumber, std::string& buffer) {
  ReadRecord(engine, files.tableHandle, status, recordNumber, buffer);
  if (status == kStatusBadRecordNumber) FatalDamagedIndex(con, engine, files, order);
}

void FatalDamagedIndex(Console& con, TableEngine& engine, CatalogueFiles& files, int order) {
  MarkCatalogueChanging(con, files);
  FatalDatabaseError(con, engine, files,
                     "Can't read database INDEX file: " + files.indexNames[order - 1],
                     kStatusIndexCorrupt);
}

}  // namespace taplog
