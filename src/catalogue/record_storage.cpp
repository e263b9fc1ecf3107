/*
 * Writes catalogue records to the table and changes the index entries that point at them. An add
 * or rewrite first normalises the record, then arms the run marker, writes the table and only then
 * touches the indexes; an erase does the same without normalising. Keys are always computed from
 * the record itself, so the image written and the keys must come from the same field values.
 * Engine failures end in one fatal path instead of being returned to the caller.
 */
#include "catalogue/record_storage.h"

#include "console/base/text.h"

namespace taplog {

namespace {

// The text in what ends with an opening bracket, which is closed here after the file name.
std::string KeyMessage(const char* what, const std::string& fileName) {
  return std::string(what) + fileName + "] ";
}

void FailOn(TableEngine& engine, CatalogueFiles& files, int status, const std::string& message) {
  if (status != kStatusOk) FatalDatabaseError(engine, files, message, status);
}

// recordNumber goes in and out: 0 asks for an append, and the number the record got is read back
// from it.
void WriteOrFail(TableEngine& engine, CatalogueFiles& files, const TapeRecord& record,
                 uint32_t& recordNumber) {
  int status = 0;
  WriteRecord(engine, files.tableHandle, status, recordNumber, record.Image());
  FailOn(engine, files, status, KeyMessage(" /Can't write record to [", files.tableName));
}

void AddKeyOrFail(TableEngine& engine, CatalogueFiles& files, int index, const std::string& key,
                  uint32_t recordNumber) {
  int status = 0;
  AddKey(engine, files.indexHandles[index], status, key, recordNumber);
  FailOn(engine, files, status, KeyMessage(" /Can't add new Key to [", files.indexNames[index]));
}

void DeleteKeyOrFail(TableEngine& engine, CatalogueFiles& files, int index,
                     const std::string& key, uint32_t recordNumber) {
  int status = 0;
  DeleteKey(engine, files.indexHandles[index], status, key, recordNumber);
  FailOn(engine, files, status, KeyMessage(" /Can't remove Key from [", files.indexNames[index]));
}

}  // namespace

std::string NumberKey(const TapeRecord& record) {
  return record.Get(FieldId::TAPENO) + record.Get(FieldId::START) + record.Get(FieldId::TITLE);
}

std::string TitleKey(const TapeRecord& record) {
  return record.Get(FieldId::TITLE) + record.Get(FieldId::TAPENO);
}

std::string CabinetKey(const TapeRecord& record) {
  return record.Get(FieldId::CABINET) + record.Get(FieldId::SHELF) + record.Get(FieldId::TAPENO);
}

std::string IndexKey(const TapeRecord& record, int index) {
  switch (index) {
    case 0: return NumberKey(record);
    case 1: return TitleKey(record);
    // Takes index 2 and every value other than 0 and 1.
    default: return CabinetKey(record);
  }
}

void NormaliseRecord(TapeRecord& record) {
  const int width = LayoutOf(FieldId::TAPENO).width;
  std::string tape = Trim(record.Get(FieldId::TAPENO));
  // Blanks sort before digits, so padding on the left puts 9 before 10. With a width of 10, "42"
  // gets 8 blanks in front, and an all-blank number becomes 10 blanks.
  if (static_cast<int>(tape.size()) < width) tape.insert(0, width - tape.size(), ' ');
  record.Set(FieldId::TAPENO, tape);
  record.Set(FieldId::TITLE, Trim(record.Get(FieldId::TITLE)));
}

uint32_t AddRecord(TableEngine& engine, CatalogueFiles& files, TapeRecord& current) {
  NormaliseRecord(current);
  MarkCatalogueChanging(files);
  uint32_t recordNumber = 0;  // append
  WriteOrFail(engine, files, current, recordNumber);
  AddRecordKeys(engine, files, current, recordNumber);
  return recordNumber;
}

void AddRecordKeys(TableEngine& engine, CatalogueFiles& files, const TapeRecord& record,
                   uint32_t recordNumber) {
  for (int index = 0; index < kIndexCount; ++index)
    AddKeyOrFail(engine, files, index, IndexKey(record, index), recordNumber);
}

void RewriteRecord(TableEngine& engine, CatalogueFiles& files, TapeRecord& current,
                   const TapeRecord& previous, uint32_t recordNumber) {
  NormaliseRecord(current);
  MarkCatalogueChanging(files);
  // A copy, because WriteOrFail takes the number by reference; the key changes below keep using
  // recordNumber.
  uint32_t written = recordNumber;
  WriteOrFail(engine, files, current, written);
  // A key changes exactly when one of its fields does, so comparing the
  // whole keys is the field comparison.
  for (int index = 0; index < kIndexCount; ++index) {
    // previous is not normalised: its key must match the entry already in the index.
    const std::string oldKey = IndexKey(previous, index);
    const std::string newKey = IndexKey(current, index);
    if (oldKey == newKey) continue;
    DeleteKeyOrFail(engine, files, index, oldKey, recordNumber);
    AddKeyOrFail(engine, files, index, newKey, recordNumber);
  }
}

void EraseRecord(TableEngine& engine, CatalogueFiles& files, TapeRecord& current,
                 uint32_t recordNumber) {
  // The re-index skips records whose first byte is '*'.
  current.bytes[0] = '*';
  MarkCatalogueChanging(files);
  uint32_t written = recordNumber;
  WriteOrFail(engine, files, current, written);
  // current must still hold the stored field values, or these keys would not match the entries to
  // remove.
  for (int index = 0; index < kIndexCount; ++index)
    DeleteKeyOrFail(engine, files, index, IndexKey(current, index), recordNumber);
}

}  // namespace taplog
