#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "jet/Format.h"
#include "jet/PageAllocator.h"
#include "jet/PageStore.h"
#include "jet/UsageMap.h"
#include "jet/Value.h"

namespace jet {

// The unit a disk writes whole; a write inside one sector is never torn by a power cut.
inline constexpr std::size_t kSectorSize = 512;

// Appends rows to one table and rewrites rows in place, each change on its way to the disk
// before the call returns (how far: the store's SyncPolicy).
//
// Appending a row that fits on the table's current data page:
//   1. the row bytes go into the page's free space, below the lowest row - bytes no
//      reader looks at yet;
//   2. barrier; then the row's entry in the row-offset table together with the new row
//      count and free space, in one write - the commit: readers see the rows up to the
//      count, so before it the row does not exist and after it the row is complete. When
//      the entry lies outside the page's first 512-byte sector (past row 248), the entry
//      is written first and the count after a barrier, so a torn write cannot pair the
//      new count with a missing entry;
//   3. the table definition's row count (and index entries, for the catalog tables).
// A process that dies at any point leaves every earlier row intact; step 3 lagging behind
// is harmless, since readers count rows by scanning (the stored count is known to be
// stale after crashes).
//
// Appending a row that needs a new page:
//   1. the new data page, complete with the row, at the end of the file, then its bit in
//      the global page map (PageAllocator);
//   2. the free-space map drops the full page and gains the new one;
//   3. barrier; then the owned-pages map gains the new page - the commit: readers find a
//      table's pages through that map;
//   4. the definition's row count, as above.
// A death before step 3 leaves an unreferenced page at the end of the file.
//
// Memory stays flat however many rows are appended: the writer keeps the current page's
// first sector, its row count and lowest row offset, nothing per row.
class TableWriter {
 public:
  // Finds the table's current page: the last owned page that is also in the free-space
  // map and is a data page of this table. Throws jet::Error (Damaged) for broken maps.
  TableWriter(PageStore& store, TableDefinition table);

  const TableDefinition& Definition() const { return m_table; }

  // values[i] belongs to Definition().columns[i]. Returns where the row was stored.
  // Throws jet::Error (Usage) for values that do not fit the columns and (Unsupported)
  // when an index of the table has no room for the row's entry; nothing is written then.
  RowPointer Append(std::span<const Value> values);

  // Rewrites the row at where with new values. A row the same size or smaller is written
  // into its own slot in one write (padded, so no other row moves); a row that would grow
  // - only possible with Text, Binary or Memo values - and rows of tables with indexes are
  // refused with jet::Error (Unsupported), as are moved and deleted rows. (Growing would
  // mean moving the row and leaving a forwarding pointer in its slot, which no single
  // write can do; the record tables only ever hold fixed-size rows.) A slot that straddles
  // a disk sector can be torn by a power cut during the write, never by the death of the
  // process.
  void Update(RowPointer where, std::span<const Value> values);

 private:
  void FindCurrentPage();
  RowPointer AppendToCurrentPage(const std::vector<std::uint8_t>& row);
  RowPointer AppendToNewPage(const std::vector<std::uint8_t>& row);
  void WriteRowCount();
  void AddIndexEntries(const std::vector<std::vector<std::uint8_t>>& keys, RowPointer where);

  PageStore& m_store;
  TableDefinition m_table;
  PageAllocator m_allocator;
  UsageMap m_owned;
  UsageMap m_free;
  // The data page rows are added to; 0 when the table has none with room.
  std::uint32_t m_page = 0;
  std::uint16_t m_pageRows = 0;
  std::size_t m_lowestRow = kPageSize;
  // The current page's first disk sector as it is on disk: header and row-offset table.
  std::array<std::uint8_t, kSectorSize> m_head{};
};

}  // namespace jet
