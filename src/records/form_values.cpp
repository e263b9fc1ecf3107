/*
 * Works out what a record holds before anyone edits it. For a new record, PrepareNewRecord finds
 * the highest tape number through the first index, fills in the defaults and then sets the number
 * that SuggestTapeNumber derives. For an existing one, PrepareRecordForChange loads the stored
 * image into two records.
 */
#include "records/form_values.h"

#include <cctype>

#include "catalogue/catalogue_files.h"
#include "catalogue/engine/table_engine.h"
#include "catalogue/tape_record.h"
#include "console/base/text.h"

namespace taplog {

std::string SuggestTapeNumber(const std::string& highest) {
  std::string next = highest;
  IncrementCode(next);
  // IncrementCode drops a carry off the left end; here it goes into the
  // blank before the code, as a tape number written one place wider.
  char leftmost = 0;
  for (char ch : highest) {
    // A letter or digit below its top value absorbs the carry: in "A99" the A does, so the
    // incremented text is already right. In "Z9" nothing does, and the character put in front is
    // A.
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      if (leftmost == 0) leftmost = ch;
      if (ch != '9' && ch != 'Z' && ch != 'z') return next;  // no carry runs off
    }
  }
  const int lead = LeadingBlanks(highest);
  // With no letter or digit there is nothing to carry, and without a leading blank the index lead
  // - 1 would fall outside the string.
  if (leftmost == 0 || lead == 0) return next;
  next[lead - 1] = std::isdigit(static_cast<unsigned char>(leftmost)) ? '1'
                   : leftmost == 'z'                                  ? 'a'
                                                                      : 'A';
  return next;
}

void SetNewRecordDefaults(TapeRecord& record) {
  record.Blank();
  record.Set(FieldId::CATEGORY, "U");
  record.Set(FieldId::RATE, "N");
  record.Set(FieldId::ORIGIN, "T");
  record.Set(FieldId::BW, "N");
  record.Set(FieldId::COST, "   0.00");
  record.Set(FieldId::LANGUAGE, "English");
  record.Set(FieldId::SUBTITLES, "N");
  record.Set(FieldId::CABINET, "  Main");
}

void PrepareNewRecord(TableEngine& engine, const CatalogueFiles& files, TapeRecord& record) {
  std::string suggestion(size_t(LayoutOf(FieldId::TAPENO).width), ' ');
  std::string key;
  uint32_t recordNumber = 0;
  int status = 0;
  PositionIndex(engine, files.indexHandles[0], status, key, recordNumber, PositionMode::LAST);
  if (status == kStatusOk) {
    std::string buffer(kRecordLength, ' ');
    ReadRecord(engine, files.tableHandle, status, recordNumber, buffer);  // status not examined
    TapeRecord highest;
    highest.SetImage(buffer);
    suggestion = highest.Get(FieldId::TAPENO);
  }
  // The defaults blank the whole record, so the tape number has to be set after them.
  SetNewRecordDefaults(record);
  record.Set(FieldId::TAPENO, SuggestTapeNumber(suggestion));
}

bool PrepareRecordForChange(TableEngine& engine, int tableHandle, uint32_t recordNumber,
                            TapeRecord& current, TapeRecord& previous) {
  std::string buffer(kRecordLength, ' ');
  int status = 0;
  ReadRecord(engine, tableHandle, status, recordNumber, buffer);
  if (status != kStatusOk) return false;
  current.SetImage(buffer);
  previous.SetImage(buffer);
  return true;
}

}  // namespace taplog
