/*
 * Makes, erases from, reads and damages catalogue files for tests. Creating and erasing go through
 * the storage layer with an engine of their own, closed again before returning, so the caller gets
 * files nobody holds open. The other helpers work on the bytes on disk: one decodes the table, one
 * cuts it short, and one flips a bit at an offset found by walking the index tree.
 */
#include "support/catalogue_fixture.h"

#include <cstdio>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "catalogue/catalogue_files.h"
#include "catalogue/record_storage.h"
#include "catalogue/engine/ndx_format.h"
#include "catalogue/engine/table_engine.h"
#include "support/temp_dir.h"

namespace taplog::testing {

void CreateCatalogue(const std::string& base, const std::vector<TapeRecord>& records) {
  CatalogueUser user;  // answers the first-run question yes
  TableEngine engine;
  CatalogueFiles files;
  NameCatalogueFiles(files, base);
  // A failed ASSERT leaves only this function; the calling test runs on unless it checks for the
  // failure itself.
  ASSERT_TRUE(CheckDatabaseFiles(user, engine, files));
  OpenDatabaseFiles(user, engine, files);
  // Each record is copied, so the caller's list stays as given whatever AddRecord does to its
  // argument.
  for (TapeRecord record : records) AddRecord(engine, files, record);
  CloseDatabaseFiles(engine, files);
}

void EraseCatalogueRecords(const std::string& base, const std::vector<uint32_t>& numbers) {
  CatalogueUser user;
  TableEngine engine;
  CatalogueFiles files;
  NameCatalogueFiles(files, base);
  ASSERT_TRUE(CheckDatabaseFiles(user, engine, files));
  OpenDatabaseFiles(user, engine, files);
  for (uint32_t n : numbers) {
    std::string image(kRecordLength, ' ');
    int status = 0;
    ReadRecord(engine, files.tableHandle, status, n, image);
    TapeRecord record;
    record.SetImage(image);
    EraseRecord(engine, files, record, n);
  }
  CloseDatabaseFiles(engine, files);
}

std::vector<TapeRecord> TableFileRecords(const std::string& base) {
  const std::string bytes = ReadWholeFile(base + ".DBF");
  std::vector<TapeRecord> records;
  if (bytes.size() < 12) return records;
  auto byte = [&bytes](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  // The numbers are stored low byte first: bytes 2C 01 00 00 give a count of 300.
  const uint32_t count = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
  const size_t header = byte(8) | byte(9) << 8, length = byte(10) | byte(11) << 8;
  // Ends at the count or at the last record that is whole in the file, whichever comes first. With
  // a header of 100, records of 10 and 125 bytes, two are returned.
  for (uint32_t n = 0; n < count && header + (n + 1) * length <= bytes.size(); ++n) {
    TapeRecord record;
    record.SetImage(bytes.substr(header + n * length, length));
    records.push_back(record);
  }
  return records;
}

// Only the length changes; the count in the header still names the old number of records.
void CutTableFile(const std::string& base, uint32_t records) {
  std::filesystem::resize_file(base + ".DBF",
                               kTableHeaderLength + uint64_t(records) * kRecordLength);
}

std::vector<size_t> RecordNumberOffsets(const std::string& file) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  ndx::Header header;
  EXPECT_TRUE(ndx::DecodeHeader(bytes, header));
  const ndx::Layout layout = ndx::LayoutOf(header);
  std::vector<size_t> offsets;
  std::function<void(uint32_t)> walk = [&](uint32_t page) {
    const uint8_t* node = bytes + size_t(page) * ndx::kPageSize;
    const uint32_t count = ndx::NodeCount(node);
    if (ndx::IsBranch(node, layout)) {
      // A branch with count keys has count + 1 children, hence the <=; a leaf has just count
      // entries.
      for (uint32_t i = 0; i <= count; ++i) walk(ndx::EntryChild(node, layout, i));
      return;
    }
    for (uint32_t i = 0; i < count; ++i)
      offsets.push_back(size_t(page) * ndx::kPageSize + ndx::kNodeCountSize +
                        i * layout.entrySize + 4);
  };
  walk(header.rootPage);
  return offsets;
}

void DamageIndexEntry(const std::string& base, int order, size_t entry) {
  CatalogueFiles files;
  NameCatalogueFiles(files, base);
  const std::string& name = files.indexNames[order - 1];
  std::string index = ReadWholeFile(name);
  const std::vector<size_t> offsets = RecordNumberOffsets(index);
  ASSERT_LT(entry, offsets.size());
  // The third byte, low byte first, counts in steps of 65536, so record 5 becomes 65541. A second
  // call on the same entry restores it.
  index[offsets[entry] + 2] ^= 0x01;
  const auto written = std::filesystem::last_write_time(name);
  WriteWholeFile(name, index);
  std::filesystem::last_write_time(name, written);
}

std::vector<TapeRecord> NumberedRecords(int n) {
  std::vector<TapeRecord> records;
  for (int i = 1; i <= n; ++i) {
    char title[32];
    // Two digits keep title order equal to number order only up to 99; "Title 100" sorts before
    // "Title 11".
    std::snprintf(title, sizeof title, "Title %02d", i);
    records.push_back(Record(std::to_string(i), title).Filled("CAB", "S1"));
  }
  return records;
}

}  // namespace taplog::testing
