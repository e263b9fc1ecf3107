// Byte layout of a dBASE III single-key index (.NDX): pure encode, decode and
// checks over 512-byte pages, no file access. All integers are little-endian.
// Page p sits at byte 512 * p; page 0 is the header, page number 0 in a child
// slot means "no child".
//
// Header page (page 0):
//   offset size  meaning
//        0    4  root page number (>= 1)
//        4    4  number of pages in the file, header included (the next free page)
//        8    4  reserved (dBASE writes 0; kept as read)
//       12    2  key length (1-100)
//       14    2  maximum keys per page = (512 - 4) / entry size
//       16    2  key type: 0 character (1 numeric or date, an 8-byte double)
//       18    2  key entry size = key length + 8, rounded up to a multiple of 4
//       20    2  reserved, 0
//       22    1  reserved (kept as read)
//       23    1  unique flag: 0 duplicates allowed, 1 unique
//       24  488  key expression, ASCII, ended by NUL, NUL-filled to byte 511
//
// Node page (every other page); E = entry size, n = number of keys:
//   offset     size  meaning
//        0        4  n, 0 <= n <= maximum keys per page
//   4 + i*E       4  entry i: child page (0 in a leaf)
//   8 + i*E       4  entry i: record number (>= 1 in a leaf, 0 in a branch)
//  12 + i*E  keylen  entry i: key; the rest of the entry is padding (written 0)
//   4 + n*E       4  branch only: the trailing child, for keys above key n-1;
//                    its record slot (when inside the page) is written 0
// A leaf's entries point at records; a branch entry's key is the highest key
// in that child's subtree. A page is a branch when n > 0 and entry 0 has a
// child; a page with n = 0 reads as an empty leaf. Bytes past the entries are
// stale in files other writers made and are never read.
//
// Catalogue indexes: key 50 -> entry 60, 8 keys a page; key 45 -> 56, 9;
// key 22 -> 32, 15. An empty index is 1024 bytes: header, then an empty leaf
// as root page 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/engine/engine_bytes.h"

namespace taplog::ndx {

constexpr int kPageSize = 512;
constexpr int kNodeCountSize = 4;
constexpr int kEntryHeadSize = 4 + 4;  // child page, record number
constexpr int kExpressionOffset = 24;
constexpr int kMaxExpressionLength = kPageSize - kExpressionOffset - 1;  // 487
constexpr int kMaxKeyLength = 100;
constexpr uint16_t kKeyTypeCharacter = 0;

struct Header {
  uint32_t rootPage = 1;
  uint32_t pageCount = 2;
  uint32_t reserved8 = 0;
  uint16_t keyLength = 0;
  uint16_t maxKeys = 0;
  uint16_t keyType = kKeyTypeCharacter;
  uint16_t entrySize = 0;
  uint8_t reserved22 = 0;
  uint8_t unique = 0;
  std::string expression;
};

int EntrySizeFor(int keyLength);
int MaxKeysFor(int entrySize);

// A header for a new index (root 1, 2 pages).
Header NewHeader(int keyLength, const std::string& expression, int unique);
void EncodeHeader(const Header& header, uint8_t* page);
// Fills header from page 0; the expression is the text before the first NUL
// (header.expression is left empty and false is given when there is none).
bool DecodeHeader(const uint8_t* page, Header& header);
// Encodes root page number and page count (bytes 0-7).
void EncodeHeaderCounts(uint32_t rootPage, uint32_t pageCount, uint8_t* out8);

// "" when the header is that of a sound character index of a file with
// fileSize bytes, else the reason. A file longer than the page count says is
// accepted (a page written ahead of the header that would have counted it).
std::string ValidateHeader(const Header& header, uint64_t fileSize);

// Where the entries of a page sit, from the header.
struct Layout {
  int keyLength = 0;
  int entrySize = 0;
  int maxKeys = 0;
};
Layout LayoutOf(const Header& header);

// Raw page access (page is 512 bytes; i may equal the count for the trailing
// child of a branch).
inline uint32_t NodeCount(const uint8_t* page) { return bytes::Get32(page); }
inline uint32_t EntryChild(const uint8_t* page, const Layout& layout, uint32_t i) {
  return bytes::Get32(page + kNodeCountSize + i * layout.entrySize);
}
inline uint32_t EntryRecord(const uint8_t* page, const Layout& layout, uint32_t i) {
  return bytes::Get32(page + kNodeCountSize + i * layout.entrySize + 4);
}
inline const uint8_t* EntryKey(const uint8_t* page, const Layout& layout, uint32_t i) {
  return page + kNodeCountSize + i * layout.entrySize + kEntryHeadSize;
}
inline bool IsBranch(const uint8_t* page, const Layout& layout) {
  return NodeCount(page) > 0 && EntryChild(page, layout, 0) != 0;
}

// Whether a node page can be read safely: at most maxKeys keys; in a leaf no
// child pointers and record numbers from 1; in a branch every child pointer
// (the trailing one too) inside 1 .. pageCount - 1.
bool NodeLooksSound(const uint8_t* page, const Layout& layout, uint32_t pageCount);

// A node taken apart. A leaf holds count entries (records, keys); a branch
// holds count keys and count + 1 children, the last one the trailing child.
// keys are count keys side by side, keyLength each.
struct Node {
  bool leaf = true;
  std::vector<uint32_t> records;   // leaf
  std::vector<uint32_t> children;  // branch
  std::string keys;
  uint32_t Count(int keyLength) const { return uint32_t(keys.size() / keyLength); }
};

Node DecodeNode(const uint8_t* page, const Layout& layout);
// Writes the node as a whole page: entries, then zeros to the page end.
void EncodeNode(const Node& node, const Layout& layout, uint8_t* page);

// Whole pages for the bulk build, straight from arrays: a leaf of count
// entries (keys side by side), a branch of count keys (each given by its own
// pointer) and count + 1 children.
void EncodeLeaf(uint32_t count, const char* keys, const uint32_t* records, const Layout& layout,
                uint8_t* page);
void EncodeBranch(uint32_t count, const char* const* keys, const uint32_t* children,
                  const Layout& layout, uint8_t* page);

}  // namespace taplog::ndx
