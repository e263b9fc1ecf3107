// Changes a catalogue table the way another dBASE program does, knowing
// nothing of its indexes: one record gets a new title, one record is
// appended, one is erased. Python's dbf package does it where it is
// installed; elsewhere the same bytes are written directly and one line says
// so. Field values are stored as such programs store them: left-justified,
// blank-padded (so a tape number is not right-justified as TAPLOG keeps it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace taplog::testing {

struct ForeignEdit {
  uint32_t retitled = 0;  // record number (from 1) that gets newTitle, 0 for none
  std::string newTitle;
  std::string appendedTapeNo;  // the appended record: these fields, the rest blank
  std::string appendedTitle;
  std::string appendedCabinet;
  std::string appendedShelf;
  uint32_t erased = 0;  // record number that gets the deletion flag, 0 for none
};

inline bool HavePythonDbf() {
  return std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0;
}

inline bool EditWithPythonDbf(const std::string& table, const ForeignEdit& e) {
  std::string script = "import dbf\nt = dbf.Table('" + table + "')\nt.open(dbf.READ_WRITE)\n";
  if (e.retitled != 0)
    script += "dbf.write(t[" + std::to_string(e.retitled - 1) + "], title='" + e.newTitle + "')\n";
  script += "t.append({'tapeno': '" + e.appendedTapeNo + "', 'title': '" + e.appendedTitle +
            "', 'cabinet': '" + e.appendedCabinet + "', 'shelf': '" + e.appendedShelf + "'})\n";
  if (e.erased != 0) script += "dbf.delete(t[" + std::to_string(e.erased - 1) + "])\n";
  script += "t.close()\n";
  WriteWholeFile("edit.py", script);
  const bool done = std::system("/usr/bin/python3 edit.py") == 0;
  std::remove("edit.py");
  return done;
}

// The same change as bytes, at the catalogue's layout: 897-byte header,
// 553-byte records, TAPENO at 1, TITLE at 11, CABINET at 74, SHELF at 80.
inline void EditWithRawBytes(const std::string& table, const ForeignEdit& e) {
  std::string bytes = ReadWholeFile(table);
  auto put = [](std::string& record, std::size_t at, std::size_t width, const std::string& v) {
    record.replace(at, width, (v + std::string(width, ' ')).substr(0, width));
  };
  auto recordAt = [](uint32_t n) { return 897 + std::size_t(n - 1) * 553; };
  uint32_t count = 0;
  for (int i = 0; i < 4; ++i)
    count |= uint32_t(static_cast<unsigned char>(bytes[4 + i])) << (8 * i);
  if (e.retitled != 0) put(bytes, recordAt(e.retitled) + 11, 35, e.newTitle);
  if (e.erased != 0) bytes[recordAt(e.erased)] = '*';
  std::string record(553, ' ');
  put(record, 1, 10, e.appendedTapeNo);
  put(record, 11, 35, e.appendedTitle);
  put(record, 74, 6, e.appendedCabinet);
  put(record, 80, 6, e.appendedShelf);
  bytes.resize(recordAt(count + 1));
  bytes += record + '\x1A';
  ++count;
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(count >> (8 * i));
  WriteWholeFile(table, bytes);
}

// False when python's dbf is there and fails.
inline bool EditElsewhere(const std::string& table, const ForeignEdit& e) {
  if (HavePythonDbf()) return EditWithPythonDbf(table, e);
  std::printf("python3-dbf is not installed: the table is changed as raw bytes\n");
  EditWithRawBytes(table, e);
  return true;
}

}  // namespace taplog::testing
