/*
 * Delivers the rows of one table one at a time, from a page list fixed when the scanner is built.
 * Next keeps its place in m_nextPage, m_page and m_nextRow: it uses up the slots of the loaded
 * page, then loads further pages until one belongs to the table. Rows that were moved go through
 * FollowMoved before they are decoded.
 */
#include "jet/TableScanner.h"

#include <string>

#include "jet/Error.h"
#include "jet/RowDecoder.h"
#include "jet/UsageMapReader.h"

namespace jet {

namespace {

// A moved row's new home is never itself moved by Jet; allow a few hops for other
// writers, and stop at a loop.
constexpr int kMaxForwardingHops = 8;

}  // namespace

// Both references are kept, so pages and table must outlive the scanner. The full scan starts at 1
// because page 0 is the file header.
TableScanner::TableScanner(const PageSource& pages, const TableDefinition& table)
    : m_pages(pages), m_table(table), m_longValues(pages) {
  if (IsKnownUsageMap(pages, table.ownedMap)) {
    m_pageList = ReadUsageMap(pages, table.ownedMap);
  } else {
    const std::uint32_t count = pages.PageCount();
    for (std::uint32_t n = 1; n < count; ++n) m_pageList.push_back(n);
  }
}

bool TableScanner::IsTablePage(const DataPageReader& page) const {
  return page.Owner() == m_table.tdefPage;
}

// The returned reader looks into the page kept in holder, so the caller must keep holder alive
// while using it.
ByteReader TableScanner::FollowMoved(const ByteReader& pointer, std::optional<DataPageReader>& holder) {
  ByteReader current = pointer;
  for (int hop = 0; hop < kMaxForwardingHops; ++hop) {
    // Read out before emplace, which replaces the page that current looks into from the second hop
    // on.
    const RowPointer target = RowPointer::FromRaw(current.U32(0));
    holder.emplace(m_pages, target.page);
    if (!IsTablePage(*holder)) {
      ThrowDamaged(target.page, "moved row of the table on page " +
                                    std::to_string(m_table.tdefPage) + " points to another table's page");
    }
    const DataPageReader::Slot slot = holder->RowSlot(target.row);
    current = holder->Row(slot);
    if (!slot.moved) return current;
  }
  ThrowDamaged(pointer.Page(), "moved row forwards more than " +
                                   std::to_string(kMaxForwardingHops) + " times");
}

bool TableScanner::Next(std::vector<Value>& row) {
  while (true) {
    if (m_page && m_nextRow < m_page->RowCount()) {
      const DataPageReader::Slot slot = m_page->RowSlot(m_nextRow++);
      if (slot.hidden || slot.start == slot.end) continue;
      // m_nextRow has already moved on, hence the - 1. Taken before forwarding is followed, so it
      // names the original slot.
      m_position = RowPointer{m_page->Number(), static_cast<std::uint8_t>(m_nextRow - 1)};
      if (slot.moved) {
        std::optional<DataPageReader> target;
        const ByteReader moved = FollowMoved(m_page->Row(slot), target);
        row = DecodeRow(m_table, moved, m_longValues, m_wanted);
        ++m_movedRows;
      } else {
        row = DecodeRow(m_table, m_page->Row(slot), m_longValues, m_wanted);
      }
      return true;
    }
    m_page.reset();
    if (m_nextPage >= m_pageList.size()) return false;
    const std::uint32_t number = m_pageList[m_nextPage++];
    // Stale map entries and, in a full scan, pages of other kinds are passed over.
    m_page = DataPageReader::ReadIfData(m_pages, number);
    if (m_page && !IsTablePage(*m_page)) m_page.reset();
    m_nextRow = 0;
  }
}

}  // namespace jet
