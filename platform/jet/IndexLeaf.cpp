/*
 * Builds, reads and extends an index that fits on a single leaf page. Entries lie end to end from
 * kEntriesStart, and a bitmap before them marks where each one ends; no lengths are stored.
 * InsertLeafEntry reads all entries, adds one and has BuildLeafPage sort and lay out a fresh page,
 * so nothing is patched in place.
 */
#include "jet/IndexLeaf.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "jet/ByteReader.h"
#include "jet/Error.h"
#include "jet/Format.h"

namespace jet {

namespace {

constexpr std::size_t kOwner = 0x04;
constexpr std::size_t kPrefixLength = 0x18;
// Bit n stands for offset n from kEntriesStart. With 4096-byte pages the entries can take 3616
// bytes, and bit 3616 falls in byte 0x1DF, the last before the entries.
constexpr std::size_t kEntryBitmap = 0x1B;
constexpr std::size_t kEntriesStart = 0x1E0;
constexpr std::size_t kEntrySpace = kPageSize - kEntriesStart;

// Entries in key order: byte-wise, a shorter key before a longer one it begins. Spelled out
// because GCC 12 at -O3 reports a false -Wstringop-overread on the inlined vector operator<.
bool KeyBefore(const LeafEntry& a, const LeafEntry& b) {
  const std::size_t common = std::min(a.size(), b.size());
  const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  return order != 0 ? order < 0 : a.size() < b.size();
}

}  // namespace

std::vector<std::uint8_t> BuildLeafPage(std::uint32_t tdefPage, std::vector<LeafEntry> entries) {
  std::sort(entries.begin(), entries.end(), KeyBefore);
  std::vector<std::uint8_t> page(kPageSize, 0);
  ByteWriter out(page);
  out.U8(0, static_cast<std::uint8_t>(PageType::IndexLeaf));
  out.U8(1, 0x01);
  out.U32(kOwner, tdefPage);
  // Prefix length 0: every entry is stored whole. Previous, next and tail pages stay 0,
  // as on a root that is the only leaf.
  std::size_t used = 0;
  for (const LeafEntry& entry : entries) {
    // An empty entry would end at the same offset as the one before it and be lost in the bitmap.
    // used stays within kEntrySpace, so the subtraction cannot wrap.
    if (entry.empty() || entry.size() > kEntrySpace - used) {
      throw Error(Error::Kind::Unsupported,
                  "an index of table page " + std::to_string(tdefPage) +
                      " has outgrown its single index page");
    }
    out.Bytes(kEntriesStart + used, entry);
    // Entries of 9 and 11 bytes set bits 9 and 20: bit 1 of bitmap byte 1 and bit 4 of byte 2.
    used += entry.size();
    // The bit at the entry's end offset (counted from the first entry) closes the entry.
    page[kEntryBitmap + used / 8] = static_cast<std::uint8_t>(page[kEntryBitmap + used / 8] |
                                                               (1u << (used % 8)));
  }
  out.U16(datapage::kFreeSpace, static_cast<std::uint16_t>(kEntrySpace - used));
  return page;
}

std::vector<LeafEntry> ReadLeafEntries(std::span<const std::uint8_t> page,
                                       std::uint32_t pageNumber) {
  const ByteReader in(page, pageNumber);
  if (in.U8(0) == static_cast<std::uint8_t>(PageType::IndexNode)) {
    throw Error(Error::Kind::Unsupported,
                "index rooted at page " + std::to_string(pageNumber) + " spans several pages");
  }
  if (in.U8(0) != static_cast<std::uint8_t>(PageType::IndexLeaf)) {
    ThrowDamaged(pageNumber, "not an index leaf page");
  }
  const std::size_t prefixLength = in.U16(kPrefixLength);
  std::vector<LeafEntry> entries;
  std::size_t start = 0;
  // Starts at 1 since no entry ends at offset 0. Bytes after the last set bit belong to no entry.
  for (std::size_t bit = 1; bit <= kEntrySpace; ++bit) {
    if ((in.U8(kEntryBitmap + bit / 8) & (1u << (bit % 8))) == 0) continue;
    const auto stored = in.Field(kEntriesStart + start, bit - start);
    LeafEntry entry;
    // Only the first entry is stored whole; later ones lack its first prefixLength bytes. With
    // prefix length 3 and first entry 7F 80 00 05, a stored 09 expands to 7F 80 00 09.
    if (!entries.empty() && prefixLength > 0) {
      if (prefixLength > entries.front().size()) ThrowDamaged(pageNumber, "index prefix too long");
      entry.assign(entries.front().begin(),
                   entries.front().begin() + static_cast<std::ptrdiff_t>(prefixLength));
    }
    entry.insert(entry.end(), stored.begin(), stored.end());
    entries.push_back(std::move(entry));
    start = bit;
  }
  return entries;
}

bool LeafHasRoomFor(const PageStore& store, std::uint32_t leafPage, std::size_t entrySize) {
  std::size_t used = 0;
  for (const LeafEntry& entry : ReadLeafEntries(store.ReadPage(leafPage), leafPage)) used += entry.size();
  return entrySize <= kEntrySpace - used;
}

// The leaf must be the index's only page: the rebuild carries over the owner and the entries,
// while links to other pages become 0. When the entries do not fit, BuildLeafPage throws before
// Write runs, so the stored page keeps its old content.
void InsertLeafEntry(PageStore& store, std::uint32_t leafPage, LeafEntry entry) {
  const std::vector<std::uint8_t> old = store.ReadPage(leafPage);
  std::vector<LeafEntry> entries = ReadLeafEntries(old, leafPage);
  entries.push_back(std::move(entry));
  const ByteReader in(old, leafPage);
  store.Write(leafPage, 0, BuildLeafPage(in.U32(kOwner), std::move(entries)));
}

}  // namespace jet
