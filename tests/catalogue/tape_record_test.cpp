// The record type: a record is blank from its making, whether made plainly,
// by value or in memory that held something else.
#include "catalogue/tape_record.h"

#include <cstring>
#include <new>
#include <string>

#include <gtest/gtest.h>

namespace taplog {
namespace {

const std::string kBlankImage(kRecordLength, ' ');

TEST(TapeRecord, IsBlankFromItsMaking) {
  alignas(TapeRecord) unsigned char storage[sizeof(TapeRecord)];
  std::memset(storage, 'x', sizeof storage);
  const TapeRecord* inUsedMemory = new (storage) TapeRecord;
  EXPECT_EQ(inUsedMemory->Image(), kBlankImage);
  EXPECT_FALSE(inUsedMemory->Deleted());
  inUsedMemory->~TapeRecord();

  std::memset(storage, 0, sizeof storage);
  const TapeRecord* byValue = new (storage) TapeRecord();
  EXPECT_EQ(byValue->Image(), kBlankImage);
  byValue->~TapeRecord();

  TapeRecord plain;
  EXPECT_EQ(plain.Image(), kBlankImage);
  EXPECT_EQ(plain.Get(FieldId::TITLE), std::string(35, ' '));
  EXPECT_EQ(plain.Code(FieldId::CATEGORY), ' ');
}

}  // namespace
}  // namespace taplog
