/*
 * Translates index pages between their 512-byte images and the in-memory Header and Node, keeping
 * no state of its own. On the way in, DecodeHeader fills the fields unchecked, ValidateHeader
 * judges them, and LayoutOf passes on the sizes by which the node functions find entries. A node
 * page should pass NodeLooksSound before DecodeNode, which trusts the count on the page. On the
 * way out, the encoders clear the whole page first and rely on the caller for a count within
 * maxKeys.
 */
#include "catalogue/engine/ndx_format.h"

#include <cstring>

#include "catalogue/engine/engine_bytes.h"

namespace taplog::ndx {

using bytes::Get16;
using bytes::Get32;
using bytes::Put16;
using bytes::Put32;

// Adding 3 before the integer division rounds up to a multiple of 4: key 50 gives 61 / 4 * 4 = 60,
// while key 45 gives 56 / 4 * 4 = 56.
int EntrySizeFor(int keyLength) { return (keyLength + kEntryHeadSize + 3) / 4 * 4; }

// A full branch still has room for its trailing child: for the entry sizes of keys 1 to 100, the
// entries never use up all 508 bytes. At entry size 56, 9 entries end at byte 508 and the child
// takes the last four.
int MaxKeysFor(int entrySize) { return (kPageSize - kNodeCountSize) / entrySize; }

Header NewHeader(int keyLength, const std::string& expression, int unique) {
  Header header;
  header.keyLength = uint16_t(keyLength);
  header.entrySize = uint16_t(EntrySizeFor(keyLength));
  header.maxKeys = uint16_t(MaxKeysFor(header.entrySize));
  header.unique = uint8_t(unique);
  header.expression = expression;
  return header;
}

void EncodeHeader(const Header& header, uint8_t* page) {
  std::memset(page, 0, kPageSize);
  Put32(page + 0, header.rootPage);
  Put32(page + 4, header.pageCount);
  Put32(page + 8, header.reserved8);
  Put16(page + 12, header.keyLength);
  Put16(page + 14, header.maxKeys);
  Put16(page + 16, header.keyType);
  Put16(page + 18, header.entrySize);
  page[22] = header.reserved22;
  page[23] = header.unique;
  // A longer expression is cut at 487 bytes, so byte 511 keeps the zero from the memset and
  // DecodeHeader can find the end of the text.
  std::memcpy(page + kExpressionOffset, header.expression.data(),
              std::min<size_t>(header.expression.size(), kMaxExpressionLength));
}

bool DecodeHeader(const uint8_t* page, Header& header) {
  header.rootPage = Get32(page + 0);
  header.pageCount = Get32(page + 4);
  header.reserved8 = Get32(page + 8);
  header.keyLength = Get16(page + 12);
  header.maxKeys = Get16(page + 14);
  header.keyType = Get16(page + 16);
  header.entrySize = Get16(page + 18);
  header.reserved22 = page[22];
  header.unique = page[23];
  header.expression.clear();
  const uint8_t* text = page + kExpressionOffset;
  const void* nul = std::memchr(text, 0, kPageSize - kExpressionOffset);
  // The numeric fields are already overwritten when this fails, so the header must not be used
  // after false.
  if (nul == nullptr) return false;
  header.expression.assign(reinterpret_cast<const char*>(text),
                           static_cast<const uint8_t*>(nul) - text);
  return true;
}

void EncodeHeaderCounts(uint32_t rootPage, uint32_t pageCount, uint8_t* out8) {
  Put32(out8, rootPage);
  Put32(out8 + 4, pageCount);
}

std::string ValidateHeader(const Header& header, uint64_t fileSize) {
  if (fileSize < uint64_t(2 * kPageSize)) return "shorter than a header and one node page";
  if (header.keyType != kKeyTypeCharacter) return "key type is not character";
  if (header.keyLength < 1 || header.keyLength > kMaxKeyLength) return "key length out of range";
  if (header.entrySize != EntrySizeFor(header.keyLength)) return "entry size does not fit the key";
  // Comes after the key length and entry size checks, which rule out a zero divisor here.
  if (header.maxKeys != MaxKeysFor(header.entrySize)) return "keys per page do not fit the key";
  if (header.unique > 1) return "unique flag is neither 0 nor 1";
  if (header.pageCount < 2) return "page count too small";
  // Multiplied in 64 bits: 8388608 pages of 512 bytes would wrap to 0 in 32 and pass for any file.
  if (uint64_t(header.pageCount) * kPageSize > fileSize) return "file shorter than its page count";
  if (header.rootPage < 1 || header.rootPage >= header.pageCount) return "root page out of range";
  return "";
}

Layout LayoutOf(const Header& header) {
  return Layout{header.keyLength, header.entrySize, header.maxKeys};
}

bool NodeLooksSound(const uint8_t* page, const Layout& layout, uint32_t pageCount) {
  uint32_t count = NodeCount(page);
  // Checked first, since the count bounds the page reads below.
  if (count > uint32_t(layout.maxKeys)) return false;
  if (!IsBranch(page, layout)) {
    for (uint32_t i = 0; i < count; ++i)
      if (EntryChild(page, layout, i) != 0 || EntryRecord(page, layout, i) == 0) return false;
    return true;
  }
  // Runs to count inclusive to take in the trailing child.
  for (uint32_t i = 0; i <= count; ++i) {
    uint32_t child = EntryChild(page, layout, i);
    if (child == 0 || child >= pageCount) return false;
  }
  return true;
}

Node DecodeNode(const uint8_t* page, const Layout& layout) {
  Node node;
  uint32_t count = NodeCount(page);
  node.leaf = !IsBranch(page, layout);
  node.keys.reserve(count * layout.keyLength);
  for (uint32_t i = 0; i < count; ++i) {
    node.keys.append(reinterpret_cast<const char*>(EntryKey(page, layout, i)), layout.keyLength);
    if (node.leaf)
      node.records.push_back(EntryRecord(page, layout, i));
    else
      node.children.push_back(EntryChild(page, layout, i));
  }
  // Leaves a branch with one more child than keys, as EncodeNode expects.
  if (!node.leaf) node.children.push_back(EntryChild(page, layout, count));
  return node;
}

// The count comes from the keys alone, so records or children must match it. A branch needs at
// least one key: with none, its page would read back as an empty leaf.
void EncodeNode(const Node& node, const Layout& layout, uint8_t* page) {
  std::memset(page, 0, kPageSize);
  uint32_t count = node.Count(layout.keyLength);
  Put32(page, count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* entry = page + kNodeCountSize + i * layout.entrySize;
    Put32(entry, node.leaf ? 0 : node.children[i]);
    Put32(entry + 4, node.leaf ? node.records[i] : 0);
    std::memcpy(entry + kEntryHeadSize, node.keys.data() + size_t(i) * layout.keyLength,
                layout.keyLength);
  }
  if (!node.leaf) Put32(page + kNodeCountSize + count * layout.entrySize, node.children[count]);
}

// The child slots stay zero from the memset, and that is what makes IsBranch take the page for a
// leaf.
void EncodeLeaf(uint32_t count, const char* keys, const uint32_t* records, const Layout& layout,
                uint8_t* page) {
  std::memset(page, 0, kPageSize);
  Put32(page, count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* entry = page + kNodeCountSize + i * layout.entrySize;
    Put32(entry + 4, records[i]);
    std::memcpy(entry + kEntryHeadSize, keys + size_t(i) * layout.keyLength, layout.keyLength);
  }
}

// Each key pointer must give keyLength bytes, with no terminator needed. The first child must not
// be 0, or the page would read as a leaf.
void EncodeBranch(uint32_t count, const char* const* keys, const uint32_t* children,
                  const Layout& layout, uint8_t* page) {
  std::memset(page, 0, kPageSize);
  Put32(page, count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* entry = page + kNodeCountSize + i * layout.entrySize;
    Put32(entry, children[i]);
    std::memcpy(entry + kEntryHeadSize, keys[i], layout.keyLength);
  }
  Put32(page + kNodeCountSize + count * layout.entrySize, children[count]);
}

}  // namespace taplog::ndx
