#include "jet/PageAllocator.h"

#include <vector>

#include "jet/ByteReader.h"
#include "jet/RecordPage.h"
#include "jet/Error.h"
#include "jet/Format.h"

namespace jet {

namespace {

constexpr std::uint32_t kGlobalMapPage = 1;
constexpr std::size_t kMinBitmap = 64;
constexpr std::size_t kMapRecordHeader = 5;  // type byte and start page

std::size_t BitmapBytesFor(std::uint32_t pages) {
  std::size_t bytes = (pages + 7u) / 8u;
  bytes = (bytes + 3u) / 4u * 4u;
  return bytes < kMinBitmap ? kMinBitmap : bytes;
}

std::vector<std::uint8_t> GlobalMapRecord(std::uint32_t pagesInUse, std::size_t bitmapBytes) {
  std::vector<std::uint8_t> record(kMapRecordHeader + bitmapBytes, 0xFF);
  ByteWriter(record).U8(0, usagemap::kInline);
  ByteWriter(record).U32(1, 0);
  for (std::uint32_t p = 0; p < pagesInUse && p / 8u < bitmapBytes; ++p) {
    record[kMapRecordHeader + p / 8u] &= static_cast<std::uint8_t>(~(1u << (p % 8u)));
  }
  return record;
}

}  // namespace

std::vector<std::uint8_t> BuildGlobalMapPage(std::uint32_t pagesInUse) {
  // Record 1 has the same shape as record 0 and is all zero in every file Jet writes; its
  // purpose is not known, so it is reproduced as found.
  return BuildRecordPage(datapage::kOwnerGlobalMap,
                         {GlobalMapRecord(pagesInUse, BitmapBytesFor(pagesInUse)),
                          std::vector<std::uint8_t>(kMapRecordHeader + kMinBitmap, 0)});
}

std::uint32_t PageAllocator::Append(std::span<const std::uint8_t> page) {
  const std::uint32_t number = m_store.PageCount();
  m_store.Write(number, 0, page);
  MarkUsed(number);
  return number;
}

void PageAllocator::MarkUsed(std::uint32_t page) {
  const std::vector<std::uint8_t> bytes = m_store.ReadPage(kGlobalMapPage);
  const ByteReader in(bytes, kGlobalMapPage);
  const RowSlot record = FindRowSlot(in, 0);
  // A map of another shape (moved start page, reference map) was written by another
  // engine; it is left as it is rather than reinterpreted.
  if (record.end - record.start <= kMapRecordHeader || in.U8(record.start) != usagemap::kInline ||
      in.U32(record.start + 1) != 0) {
    return;
  }
  const std::size_t bitmapBytes = record.end - record.start - kMapRecordHeader;
  if (page / 8u >= bitmapBytes) {
    Grow(page);
    return;
  }
  const std::size_t at = record.start + kMapRecordHeader + page / 8u;
  const auto updated = static_cast<std::uint8_t>(in.U8(at) & ~(1u << (page % 8u)));
  m_store.Write(kGlobalMapPage, at, std::span(&updated, 1));
}

void PageAllocator::Grow(std::uint32_t page) {
  const std::vector<std::uint8_t> bytes = m_store.ReadPage(kGlobalMapPage);
  const ByteReader in(bytes, kGlobalMapPage);
  const std::uint16_t count = in.U16(datapage::kRowCount);
  std::vector<std::vector<std::uint8_t>> records;
  for (std::uint16_t k = 0; k < count; ++k) {
    const RowSlot span = FindRowSlot(in, k);
    const auto field = in.Field(span.start, span.end - span.start);
    records.emplace_back(field.begin(), field.end());
  }
  const std::vector<std::uint8_t> old = records[0];
  records[0] = GlobalMapRecord(page + 1, BitmapBytesFor(page + 1));
  // Keep whatever the old map said about the pages it covered (pages freed by another
  // engine stay free); only pages past its end are new.
  std::copy(old.begin() + kMapRecordHeader, old.end(), records[0].begin() + kMapRecordHeader);
  for (std::uint32_t p = static_cast<std::uint32_t>((old.size() - kMapRecordHeader) * 8u); p <= page; ++p) {
    records[0][kMapRecordHeader + p / 8u] &= static_cast<std::uint8_t>(~(1u << (p % 8u)));
  }
  std::size_t total = datapage::kRowTable + 2u * records.size();
  for (const auto& record : records) total += record.size();
  if (total > kPageSize) return;  // page 1 is full: see the class comment
  m_store.Write(kGlobalMapPage, 0, BuildRecordPage(datapage::kOwnerGlobalMap, records));
}

}  // namespace jet
