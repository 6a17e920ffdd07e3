/*
 * Keeps a set of page numbers as bits, held either in the map's own record or in bitmap pages the
 * record points to. The constructor loads the record into m_record, and later calls take the kind,
 * start page and pointers from that copy instead of reading the record again. Changes to the
 * record go into m_record first and then to the file through WriteRecordBytes. Bits in bitmap
 * pages are not cached, so they are read from the store on each call. Add switches an inline map
 * to the reference kind when a page lies outside its range.
 */
#include "jet/UsageMap.h"

#include <string>

#include "jet/ByteReader.h"
#include "jet/RecordPage.h"
#include "jet/Error.h"

namespace jet {

namespace {

// The kind byte and the four-byte start page; the bitmap follows.
constexpr std::size_t kInlineHeader = 5;
constexpr std::size_t kJetRecordSize = 69;
constexpr std::uint32_t kPagesPerBitmap = usagemap::kPagesPerBitmapPage;

std::vector<std::uint8_t> NewBitmapPage() {
  std::vector<std::uint8_t> page(kPageSize, 0);
  page[0] = static_cast<std::uint8_t>(PageType::UsageBitmap);
  page[1] = 0x01;
  return page;
}

// Bits count from the lowest in each byte: bit 10 is mask 0x04 in byte base + 1.
void SetBit(std::vector<std::uint8_t>& bytes, std::size_t base, std::uint32_t bit) {
  bytes[base + bit / 8u] = static_cast<std::uint8_t>(bytes[base + bit / 8u] | (1u << (bit % 8u)));
}

}  // namespace

UsageMap::UsageMap(PageStore& store, RowPointer record) : m_store(store), m_where(record) {
  const std::vector<std::uint8_t> page = store.ReadPage(record.page);
  const ByteReader in(page, record.page);
  if (in.U8(0) != static_cast<std::uint8_t>(PageType::Data)) {
    ThrowDamaged(record.page, "usage map record is not on a data page");
  }
  const RowSlot slot = FindRowSlot(in, record.row);
  const auto bytes = in.Field(slot.start, slot.end - slot.start);
  // Later writes go to this remembered offset, so the record must keep its place on the page while
  // this object is in use.
  m_recordStart = slot.start;
  m_record.assign(bytes.begin(), bytes.end());
  // The length test comes first: it guards the reads of m_record[0] and keeps the subtraction in
  // InlineCapacity from wrapping.
  if (m_record.size() < kInlineHeader ||
      (m_record[0] != usagemap::kInline && m_record[0] != usagemap::kReference)) {
    ThrowDamaged(record.page, "usage map record " + std::to_string(record.row) + " is of unknown kind");
  }
}

std::uint32_t UsageMap::InlineStart() const {
  return ByteReader(m_record, m_where.page).U32(1);
}

std::uint32_t UsageMap::BitmapPage(std::size_t slot) const {
  return ByteReader(m_record, m_where.page).U32(1 + 4 * slot);
}

bool UsageMap::Contains(std::uint32_t page) const {
  if (IsInline()) {
    const std::uint32_t start = InlineStart();
    // The order matters: page - start is unsigned and would wrap for a page below the start.
    if (page < start || page - start >= InlineCapacity()) return false;
    const std::uint32_t bit = page - start;
    return (m_record[kInlineHeader + bit / 8u] & (1u << (bit % 8u))) != 0;
  }
  const std::size_t slot = page / kPagesPerBitmap;
  // A zero pointer means that no page of this slot's range has a bitmap yet.
  if (slot >= ReferenceSlots() || BitmapPage(slot) == 0) return false;
  const std::uint32_t bit = page % kPagesPerBitmap;
  std::uint8_t byte = 0;
  m_store.Read(BitmapPage(slot), usagemap::kBitmapPageHeader + bit / 8u, std::span(&byte, 1));
  return (byte & (1u << (bit % 8u))) != 0;
}

std::vector<std::uint32_t> UsageMap::Pages() const {
  std::vector<std::uint32_t> pages;
  if (IsInline()) {
    const std::uint32_t start = InlineStart();
    for (std::uint32_t bit = 0; bit < InlineCapacity(); ++bit) {
      if ((m_record[kInlineHeader + bit / 8u] & (1u << (bit % 8u))) != 0) pages.push_back(start + bit);
    }
    return pages;
  }
  for (std::size_t slot = 0; slot < ReferenceSlots(); ++slot) {
    const std::uint32_t bitmapPage = BitmapPage(slot);
    if (bitmapPage == 0) continue;
    const std::vector<std::uint8_t> bitmap = m_store.ReadPage(bitmapPage);
    if (bitmap[0] != static_cast<std::uint8_t>(PageType::UsageBitmap)) {
      ThrowDamaged(bitmapPage, "usage map points at a page that is not a bitmap page");
    }
    for (std::uint32_t bit = 0; bit < kPagesPerBitmap; ++bit) {
      if ((bitmap[usagemap::kBitmapPageHeader + bit / 8u] & (1u << (bit % 8u))) != 0) {
        // Each slot covers a fixed range: slot 2, bit 5 is page 2 * 32736 + 5 = 65477.
        pages.push_back(static_cast<std::uint32_t>(slot) * kPagesPerBitmap + bit);
      }
    }
  }
  return pages;
}

// Copies bytes from m_record to the file, so the caller must change the cached record first.
void UsageMap::WriteRecordBytes(std::size_t offset, std::size_t length) {
  m_store.Write(m_where.page, m_recordStart + offset, std::span(m_record).subspan(offset, length));
}

void UsageMap::Add(std::uint32_t page, PageAllocator& allocator) {
  if (IsInline()) {
    const std::uint32_t start = InlineStart();
    if (page >= start && page - start < InlineCapacity()) {
      SetBit(m_record, kInlineHeader, page - start);
      WriteRecordBytes(kInlineHeader + (page - start) / 8u, 1);
      return;
    }
    // Pages below the start page come here too, not only those past the bitmap's end.
    ConvertToReference(page, allocator);
    return;
  }
  const std::size_t slot = page / kPagesPerBitmap;
  // A 69-byte record has 17 slots, so page 17 * 32736 = 556512 is the first it cannot list.
  if (slot >= ReferenceSlots()) {
    throw Error(Error::Kind::Unsupported, "page " + std::to_string(page) +
                                              " is past what a usage map can list");
  }
  const std::uint32_t bit = page % kPagesPerBitmap;
  if (BitmapPage(slot) != 0) {
    std::uint8_t byte = 0;
    const std::size_t at = usagemap::kBitmapPageHeader + bit / 8u;
    m_store.Read(BitmapPage(slot), at, std::span(&byte, 1));
    byte = static_cast<std::uint8_t>(byte | (1u << (bit % 8u)));
    m_store.Write(BitmapPage(slot), at, std::span(&byte, 1));
    return;
  }
  std::vector<std::uint8_t> bitmap = NewBitmapPage();
  // The bit is set before the page is appended, so the new bitmap is complete when the pointer
  // makes it reachable. If the append throws, the record and its cached copy are still unchanged.
  SetBit(bitmap, usagemap::kBitmapPageHeader, bit);
  const std::uint32_t bitmapPage = allocator.Append(bitmap);
  ByteWriter(m_record).U32(1 + 4 * slot, bitmapPage);
  WriteRecordBytes(1 + 4 * slot, 4);
}

void UsageMap::Remove(std::uint32_t page) {
  // Also carries the range checks for the code below: past this point the inline subtraction
  // cannot wrap, and the slot exists with a nonzero pointer.
  if (!Contains(page)) return;
  if (IsInline()) {
    const std::uint32_t bit = page - InlineStart();
    m_record[kInlineHeader + bit / 8u] &= static_cast<std::uint8_t>(~(1u << (bit % 8u)));
    WriteRecordBytes(kInlineHeader + bit / 8u, 1);
    return;
  }
  const std::uint32_t bit = page % kPagesPerBitmap;
  const std::uint32_t bitmapPage = BitmapPage(page / kPagesPerBitmap);
  std::uint8_t byte = 0;
  const std::size_t at = usagemap::kBitmapPageHeader + bit / 8u;
  m_store.Read(bitmapPage, at, std::span(&byte, 1));
  // The bitmap page stays linked even when its last bit is cleared, so a later Add in its range
  // can reuse it.
  byte &= static_cast<std::uint8_t>(~(1u << (bit % 8u)));
  m_store.Write(bitmapPage, at, std::span(&byte, 1));
}

// Builds the new record aside and replaces m_record only after the appends succeed; until then the
// map is still inline in memory and in the file.
void UsageMap::ConvertToReference(std::uint32_t newPage, PageAllocator& allocator) {
  if (m_record.size() < 5) {
    throw Error(Error::Kind::Damaged, "a usage map record is too short to hold a page reference");
  }
  std::vector<std::uint32_t> pages = Pages();
  pages.push_back(newPage);
  std::vector<std::uint8_t> record{usagemap::kReference};
  // Keeping the old length lets the record be overwritten in its slot; the zeros are empty
  // pointers.
  record.resize(m_record.size(), 0);
  const std::size_t slots = (record.size() - 1) / 4;
  std::vector<std::vector<std::uint8_t>> bitmaps(slots);
  for (const std::uint32_t page : pages) {
    const std::size_t slot = page / kPagesPerBitmap;
    // Checked for all pages before the first append, so this error leaves nothing written.
    if (slot >= slots) {
      throw Error(Error::Kind::Unsupported, "page " + std::to_string(page) +
                                                " is past what a usage map can list");
    }
    if (bitmaps[slot].empty()) bitmaps[slot] = NewBitmapPage();
    SetBit(bitmaps[slot], usagemap::kBitmapPageHeader, page % kPagesPerBitmap);
  }
  for (std::size_t slot = 0; slot < slots; ++slot) {
    // Slots without pages keep a zero pointer and cost no bitmap page.
    if (bitmaps[slot].empty()) continue;
    ByteWriter(record).U32(1 + 4 * slot, allocator.Append(bitmaps[slot]));
  }
  m_record = std::move(record);
  WriteRecordBytes(0, m_record.size());
}

std::vector<std::uint8_t> UsageMap::InlineRecord(const std::vector<std::uint32_t>& pages) {
  std::vector<std::uint8_t> record(kJetRecordSize, 0);
  for (const std::uint32_t page : pages) {
    // The start page field stays zero, so a page's number is its bit number, and (69 - 5) * 8 =
    // 512 bits are available.
    if (page >= (kJetRecordSize - kInlineHeader) * 8) {
      throw Error(Error::Kind::Usage, "an inline usage map starting at 0 cannot list page " +
                                          std::to_string(page));
    }
    SetBit(record, kInlineHeader, page);
  }
  return record;
}

}  // namespace jet
