/*
 * Turns an index of the open catalogue into a function that gives one print item per call. Each
 * call positions on the index, reads the record the entry names and, for whole tapes, reads on
 * until the tape number changes. The next positioning mode, a record read one too far and a status
 * not yet given live in a shared Walk between calls, so copies of one function continue the same
 * walk.
 */
#include "reports/record_sources.h"

#include "catalogue/engine/table_engine.h"

namespace taplog {
namespace {

// Engine, files and current are held by reference, so they must outlive the function that
// IndexWalk or TapeWalk returns.
struct Walk {
  TableEngine& engine;
  const CatalogueFiles& files;
  TapeRecord& current;
  int index;                 // 1-3
  std::string tapeNumber;    // only this tape when not empty
  ItemGrouping grouping;
  PositionMode mode = PositionMode::FIRST;
  bool havePending = false;  // a record read ahead, of the next tape
  TapeRecord pending{};
  int deferredStatus = kStatusOk;  // to give once the item read so far is out
};

// The next record of the walk into record; its status.
int FetchRecord(Walk& w, TapeRecord& record) {
  std::string key = w.tapeNumber;
  uint32_t recordNumber = 0;
  int status = kStatusOk;
  PositionIndex(w.engine, w.files.indexHandles[w.index - 1], status, key, recordNumber, w.mode);
  // Noted before the mode becomes NEXT: a key not found is an ordinary end only for the seek that
  // starts a tape walk.
  const bool seeking = w.mode == PositionMode::SEEK;
  w.mode = PositionMode::NEXT;
  if (seeking && status == kStatusKeyNotFound) return kStatusEndOfIndex;
  if (status != kStatusOk) return status;
  // Only the leading characters are compared, so an index key may carry more after the tape
  // number.
  if (!w.tapeNumber.empty() && key.compare(0, w.tapeNumber.size(), w.tapeNumber) != 0)
    return kStatusEndOfIndex;
  std::string buffer(kRecordLength, ' ');
  ReadRecord(w.engine, w.files.tableHandle, status, recordNumber, buffer);
  if (status != kStatusOk) return status;
  record.SetImage(buffer);
  w.current = record;
  return kStatusOk;
}

// item must come in empty, since records are appended and the first one sets the tape. With
// OneTape and tapes 7, 7, 8, the first call gives 7, 7 and holds 8 back, the second gives 8 and
// defers the end status, and the third gives 123.
int NextItem(Walk& w, PrintItem& item) {
  if (w.deferredStatus != kStatusOk) return w.deferredStatus;
  TapeRecord record;
  if (w.havePending) {
    record = w.pending;
    w.havePending = false;
  } else if (int status = FetchRecord(w, record); status != kStatusOk) {
    return status;
  }
  item.push_back(record);
  if (w.grouping == ItemGrouping::OneRecord) return kStatusOk;
  for (;;) {
    const int status = FetchRecord(w, record);
    if (status != kStatusOk) {
      // A failed read waits in the same way, so the records already collected still go out first.
      w.deferredStatus = status;
      return kStatusOk;
    }
    if (record.Get(FieldId::TAPENO) != item.front().Get(FieldId::TAPENO)) {
      w.pending = record;
      w.havePending = true;
      return kStatusOk;
    }
    item.push_back(record);
  }
}

std::function<int(PrintItem&)> MakeWalk(std::shared_ptr<Walk> walk) {
  return [walk](PrintItem& item) { return NextItem(*walk, item); };
}

}  // namespace

std::function<int(PrintItem&)> IndexWalk(TableEngine& engine, const CatalogueFiles& files,
                                         TapeRecord& current, int index, ItemGrouping grouping) {
  return MakeWalk(std::make_shared<Walk>(Walk{engine, files, current, index, "", grouping}));
}

std::function<int(PrintItem&)> TapeWalk(TableEngine& engine, const CatalogueFiles& files,
                                        TapeRecord& current, const std::string& tapeNumber,
                                        ItemGrouping grouping) {
  auto walk = std::make_shared<Walk>(Walk{engine, files, current, 1, tapeNumber, grouping});
  walk->mode = PositionMode::SEEK;
  return MakeWalk(walk);
}

}  // namespace taplog
