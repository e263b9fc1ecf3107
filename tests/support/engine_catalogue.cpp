/*
 * Drives the table engine directly to create, open, fill and close a catalogue of one table and
 * three indexes. One layout array supplies the file numbers, key expressions and key lengths, and
 * the key builder joins the same fields in the same order. Every engine call reports through a
 * status that is expected to be 0; a failed check is recorded and the helper carries on.
 */
#include "support/engine_catalogue.h"

#include <gtest/gtest.h>

namespace taplog::testing {

// The length is the sum of the field widths: 10 + 5 + 35 = 50 for the first, 35 + 10 = 45 for the
// second.
const IndexLayout kCatalogueIndexes[3] = {
    {1, "TAPENO+START+TITLE", 50},
    {2, "TITLE+TAPENO", 45},
    {3, "CABINET+SHELF+TAPENO", 22},
};

namespace {

// i counts from 0 but the files from 1: base TAPLOG and 0 give TAPLOG1.NDX.
std::string IndexName(const std::string& base, int i) {
  return base + std::to_string(kCatalogueIndexes[i].number) + ".NDX";
}

}  // namespace

CatalogueHandles CreateCatalogue(TableEngine& engine, const std::string& base) {
  CatalogueHandles h;
  int status = -1;
  for (int i = 0; i < 3; ++i) {
    int unique = 0, keyType = 0, keyLength = kCatalogueIndexes[i].keyLength;
    std::string expression = kCatalogueIndexes[i].expression;
    OpenIndex(engine, h.index[i], status, IndexName(base, i), 3, unique, expression, keyLength,
              keyType, kCreateIndex);
    EXPECT_EQ(status, 0) << IndexName(base, i);
  }
  OpenTable(engine, h.table, status, base + ".DBF", 3, kCreateTable);
  EXPECT_EQ(status, 0);
  // Fields are defined in the order of kFields, between opening the new table and ending its
  // definition.
  for (const FieldLayout& f : kFields) {
    int number = 0;
    DefineField(engine, h.table, status, number, f.name, "C", f.width, 0);
    EXPECT_EQ(status, 0) << f.name;
  }
  EndDefinition(engine, h.table, status);
  EXPECT_EQ(status, 0);
  return h;
}

CatalogueHandles OpenCatalogue(TableEngine& engine, const std::string& base) {
  CatalogueHandles h;
  int status = -1;
  for (int i = 0; i < 3; ++i) {
    // Starting from -1 proves that the key length checked below came from the engine.
    int unique = -1, keyType = -1, keyLength = -1;
    std::string expression;
    OpenIndex(engine, h.index[i], status, IndexName(base, i), 3, unique, expression, keyLength,
              keyType, kOpenIndexExisting);
    EXPECT_EQ(status, 0) << IndexName(base, i);
    EXPECT_EQ(keyLength, kCatalogueIndexes[i].keyLength);
  }
  OpenTable(engine, h.table, status, base + ".DBF", 3, kOpenExisting);
  EXPECT_EQ(status, 0);
  return h;
}

void CloseCatalogue(TableEngine& engine, CatalogueHandles& h) {
  int status = -1;
  // Taken by reference so that CloseIndex works on the caller's handle, not on a copy.
  for (int& index : h.index) {
    CloseIndex(engine, index, status);
    EXPECT_EQ(status, 0);
  }
  CloseTable(engine, h.table, status, kCloseCarryOn);
  EXPECT_EQ(status, 0);
}

std::string CatalogueKey(const TapeRecord& r, int which) {
  switch (which) {
    case 0: return r.Get(FieldId::TAPENO) + r.Get(FieldId::START) + r.Get(FieldId::TITLE);
    case 1: return r.Get(FieldId::TITLE) + r.Get(FieldId::TAPENO);
    default: return r.Get(FieldId::CABINET) + r.Get(FieldId::SHELF) + r.Get(FieldId::TAPENO);
  }
}

uint32_t AddCatalogueRecord(TableEngine& engine, const CatalogueHandles& h,
                            const TapeRecord& record) {
  uint32_t number = 0;
  int status = -1;
  // The record goes first because its new number is stored with each key.
  WriteRecord(engine, h.table, status, number, record.Image());
  EXPECT_EQ(status, 0);
  for (int i = 0; i < 3; ++i) {
    AddKey(engine, h.index[i], status, CatalogueKey(record, i), number);
    EXPECT_EQ(status, 0);
  }
  return number;
}

}  // namespace taplog::testing
