#pragma once

#include <cstdint>
#include <vector>

#include "jet/Format.h"
#include "jet/PageAllocator.h"
#include "jet/PageStore.h"

namespace jet {

// A set of pages kept in a usage-map record (a table's owned or free-space pages, an
// index's pages), edited in place.
//
// Two kinds exist. An inline map is the record itself: a start page and a bitmap, 512
// pages for Jet's 69-byte records. A reference map holds pointers to bitmap pages (type
// 0x05), each covering 32,736 pages. When a page past the inline bitmap's end joins the
// set, the map becomes a reference map, as Jet's maps do: the bitmap pages are written
// first, then the record is rewritten in one write, so a reader sees either the old inline
// map or the complete new one. Record length stays the same (17 pointers for 69 bytes,
// 2.2 GB of pages).
class UsageMap {
 public:
  // Throws jet::Error (Damaged) when the record is missing or of an unknown kind.
  UsageMap(PageStore& store, RowPointer record);

  bool Contains(std::uint32_t page) const;
  // All pages in ascending order.
  std::vector<std::uint32_t> Pages() const;

  // Each call is one write that a reader sees whole (or, when a reference map needs a
  // new bitmap page, that page first and then one write that makes it reachable).
  void Add(std::uint32_t page, PageAllocator& allocator);
  void Remove(std::uint32_t page);

  // A 69-byte inline record listing the given pages (all below 512).
  static std::vector<std::uint8_t> InlineRecord(const std::vector<std::uint32_t>& pages);

 private:
  bool IsInline() const { return m_record[0] == usagemap::kInline; }
  std::uint32_t InlineStart() const;
  std::size_t InlineCapacity() const { return (m_record.size() - 5) * 8; }
  std::size_t ReferenceSlots() const { return (m_record.size() - 1) / 4; }
  std::uint32_t BitmapPage(std::size_t slot) const;
  void WriteRecordBytes(std::size_t offset, std::size_t length);
  void ConvertToReference(std::uint32_t newPage, PageAllocator& allocator);

  PageStore& m_store;
  RowPointer m_where;
  std::size_t m_recordStart = 0;      // offset of the record in its page
  std::vector<std::uint8_t> m_record;  // cached copy, kept in step with the file
};

}  // namespace jet
