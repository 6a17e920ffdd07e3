#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "jet/DataPageReader.h"
#include "jet/Format.h"
#include "jet/LongValueReader.h"
#include "jet/PageSource.h"
#include "jet/Value.h"

namespace jet {

// Walks the rows of one table in the order they are stored: its data pages in ascending
// page order, the rows of each page in row order. Deleted rows are skipped; a row that was
// moved to another page when it grew is read from its new place but returned at its
// original position, so the order stays the order of insertion.
//
// Pages listed by the table's usage map that are not data pages of this table (stale
// entries) are passed over. If the map is of a kind this reader does not know, every page
// of the file is examined instead.
class TableScanner {
 public:
  TableScanner(const PageSource& pages, const TableDefinition& table);

  // Fills row with the next row's values (one per column of the table); false at the end.
  // Throws jet::Error (Damaged) for a damaged page or row.
  bool Next(std::vector<Value>& row);

  // Where the row last returned by Next() is stored: its own slot, which for a moved row
  // is the slot holding the forwarding pointer. A writer rewrites the row through it.
  RowPointer Position() const { return m_position; }

  // Limits decoding to the columns flagged (one flag per column of the table); the others
  // come back null. All columns are decoded until this is called.
  void SelectColumns(std::vector<bool> wanted) { m_wanted = std::move(wanted); }

  // Rows read through a forwarding pointer so far.
  std::uint32_t MovedRowsRead() const { return m_movedRows; }

 private:
  bool IsTablePage(const DataPageReader& page) const;
  ByteReader FollowMoved(const ByteReader& pointer, std::optional<DataPageReader>& holder);

  const PageSource& m_pages;
  const TableDefinition& m_table;
  LongValueReader m_longValues;
  std::vector<std::uint32_t> m_pageList;
  std::size_t m_nextPage = 0;
  std::optional<DataPageReader> m_page;
  std::uint16_t m_nextRow = 0;
  RowPointer m_position;
  std::uint32_t m_movedRows = 0;
  std::vector<bool> m_wanted;
};

}  // namespace jet
