/*
 * Turns the state of the four catalogue files into a short text and later tells from that text
 * whether any of them looks different. At a close the files are stamped, the clock is waited past
 * the newest stamp, and the files are stamped again; the note is written only if both rounds
 * agree. At a start the text is parsed strictly and compared with fresh stamps, and a text that
 * does not parse counts as a change to the table.
 */
#include "catalogue/clean_close_note.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace taplog {

namespace {

const char* const kHeading = "TAPLOG closed cleanly";
const char* const kEnd = "end";

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  // Unsigned, so that bytes from 0x80 up do not give a negative index into digits.
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 0xF];
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An empty file's head is written "-".
std::string HeadText(const std::string& bytes) { return bytes.empty() ? "-" : Hex(bytes); }

bool FromHex(const std::string& text, std::string& bytes) {
  bytes.clear();
  if (text == "-") return true;
  // Two digits make one byte, so at most 64 digits are taken for a 32-byte head.
  if (text.empty() || text.size() % 2 != 0 || text.size() > 2 * kStampHeadBytes) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high << 4 | low);
  }
  return true;
}

std::string FormatLine(const FileStamp& stamp) {
  char numbers[80];
  // The nanoseconds are padded to nine digits: 5 is written as .000000005, which keeps it apart
  // from .5 of a second.
  std::snprintf(numbers, sizeof numbers, " %" PRIu64 " %" PRId64 ".%09ld ", stamp.size,
                stamp.seconds, stamp.nanoseconds);
  return stamp.name + numbers + HeadText(stamp.head) + "\n";
}

// One file line; false unless it is exactly as FormatLine writes it.
bool ParseLine(const std::string& line, FileStamp& stamp) {
  std::istringstream in(line);
  std::string time, head, extra;
  if (!(in >> stamp.name >> stamp.size >> time >> head) || (in >> extra)) return false;
  const std::size_t dot = time.find('.');
  // Exactly nine digits must follow the dot, as FormatLine pads them.
  if (dot == std::string::npos || time.size() != dot + 10) return false;
  try {
    stamp.seconds = std::stoll(time.substr(0, dot));
    stamp.nanoseconds = std::stol(time.substr(dot + 1));
  } catch (const std::exception&) {
    return false;
  }
  // Writing the stamp out again and comparing catches what the conversions let through, such as a
  // plus sign, leading zeros or extra blanks.
  return FromHex(head, stamp.head) && FormatLine(stamp) == line + "\n";
}

CleanCloseNote StampsNow(const CatalogueFiles& files, bool& complete) {
  CleanCloseNote stamps(1 + kIndexCount);
  complete = StampFile(files.tableName, stamps[0]);
  // StampFile stands before the && so that the remaining files are still stamped, and named, after
  // one has failed.
  for (int index = 0; index < kIndexCount; ++index)
    complete = StampFile(files.indexNames[index], stamps[1 + index]) && complete;
  return stamps;
}

}  // namespace

bool StampFile(const std::string& name, FileStamp& stamp) {
  stamp = FileStamp{};
  // Set before the open, so that a file that cannot be read can still be named as the changed one.
  stamp.name = name;
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // Size, time and head all come from the one open descriptor, so a rename over the name meanwhile
  // cannot mix two files in a stamp.
  bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (read) {
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = info.st_mtim.tv_nsec;
    std::string head(kStampHeadBytes, '\0');
    const ssize_t n = pread(fd, &head[0], head.size(), 0);
    // A 10-byte file must give 10 bytes and a longer one 32; any other count fails the stamp.
    read = n >= 0 && static_cast<uint64_t>(n) == std::min<uint64_t>(stamp.size, head.size());
    if (read) stamp.head = head.substr(0, static_cast<std::size_t>(n));
  }
  close(fd);
  return read;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.name == b.name && a.size == b.size && a.seconds == b.seconds &&
         a.nanoseconds == b.nanoseconds && a.head == b.head;
}

std::string FormatCleanCloseNote(const CleanCloseNote& note) {
  std::string text = std::string(kHeading) + "\n";
  for (const FileStamp& stamp : note) text += FormatLine(stamp);
  return text + kEnd + "\n";
}

bool ParseCleanCloseNote(const std::string& text, CleanCloseNote& note) {
  note.clear();
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeading) return false;
  while (std::getline(in, line)) {
    // Nothing may follow the end line. getline also accepts a last line without its newline, so
    // the final character is tested separately to refuse a text cut off there.
    if (line == kEnd) return in.peek() == std::char_traits<char>::eof() && !text.empty() &&
                             text.back() == '\n';
    FileStamp stamp;
    if (!ParseLine(line, stamp)) return false;
    note.push_back(stamp);
  }
  return false;  // no end line
}

std::string FileChangedSinceClose(const CatalogueFiles& files, const std::string& noteText) {
  CleanCloseNote recorded;
  if (!ParseCleanCloseNote(noteText, recorded)) return files.tableName;
  bool complete = false;
  const CleanCloseNote now = StampsNow(files, complete);
  for (const FileStamp& stamp : now) {
    bool same = false;
    // Files are matched by name within SameStamp, so the order of lines in the note does not
    // matter, and a file the note lacks counts as changed.
    for (const FileStamp& old : recorded) same |= SameStamp(old, stamp);
    if (!same) return stamp.name;
  }
  return "";
}

std::string ChangeSinceCloseText(const std::string& changed, const std::string& noteText) {
  CleanCloseNote recorded;
  // Parsed again only to choose the wording: without a valid note there is nothing to say another
  // program changed.
  if (!ParseCleanCloseNote(noteText, recorded)) return changed + " has no record of a clean close yet";
  return changed + " was changed by another program";
}

bool RecordCleanClose(CatalogueFiles& files) {
  bool complete = false;
  const CleanCloseNote stamps = StampsNow(files, complete);
  if (!complete) return false;
  timespec latest{0, 0};
  for (const FileStamp& stamp : stamps) {
    // Seconds decide first, nanoseconds only on a tie: 101.1 is later than 100.9.
    if (stamp.seconds > latest.tv_sec ||
        (stamp.seconds == latest.tv_sec && stamp.nanoseconds > latest.tv_nsec))
      latest = timespec{static_cast<time_t>(stamp.seconds), stamp.nanoseconds};
  }
  // The wait must come between the two rounds of stamps; without it a later write could still
  // carry the time noted here.
  if (!WaitPastFileTime(files.run, latest)) return false;
  // A file written while the clock was still in the tick of the stamps keeps
  // its time but may show in its size or head; one written later moves on.
  const CleanCloseNote again = StampsNow(files, complete);
  for (std::size_t i = 0; i < stamps.size(); ++i)
    if (!complete || !SameStamp(stamps[i], again[i])) return false;
  return WriteCleanCloseNote(files.run, FormatCleanCloseNote(stamps));
}

}  // namespace taplog
