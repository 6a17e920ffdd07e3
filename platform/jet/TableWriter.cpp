/*
 * Appends rows to a table, keeping its usage maps, row count and indexes up to date, and
 * overwrites rows in place. The constructor looks for a page that can take more rows; Append fills
 * that page and starts a new one when a row does not fit. m_page, m_pageRows, m_lowestRow and
 * m_head mirror the page being filled and have to change together with it. The order of writes and
 * barriers matters: contents are written before the entries that make them reachable.
 */
#include "jet/TableWriter.h"

#include <algorithm>
#include <string>

#include "jet/ByteReader.h"
#include "jet/RecordPage.h"
#include "jet/Error.h"
#include "jet/IndexKey.h"
#include "jet/IndexLeaf.h"
#include "jet/RowEncoder.h"

namespace jet {

namespace {

// Size of the row pointer that ends a leaf entry; what comes before it is the key.
constexpr std::size_t kRowPointerSize = 4;

void WriteU32(PageStore& store, std::uint32_t page, std::size_t offset, std::uint32_t value) {
  std::uint8_t bytes[4];
  ByteWriter(bytes).U32(0, value);
  store.Write(page, offset, bytes);
}

}  // namespace

// table is moved from, so the maps are opened through m_table, which must be declared before them
// in the class. The row count is read again from the page so that counting continues from the
// stored value.
TableWriter::TableWriter(PageStore& store, TableDefinition table)
    : m_store(store),
      m_table(std::move(table)),
      m_allocator(store),
      m_owned(store, m_table.ownedMap),
      m_free(store, m_table.freeMap) {
  std::uint8_t count[4];
  m_store.Read(m_table.tdefPage, tdef::kRowCount, count);
  m_table.rowCount = ByteReader(count, m_table.tdefPage).U32(0);
  FindCurrentPage();
}

// Searches from the end of the owned list for a page that is also in the free map. If none
// qualifies, m_page is not set here, and Append takes 0 to mean that a new page is needed.
void TableWriter::FindCurrentPage() {
  const std::vector<std::uint32_t> owned = m_owned.Pages();
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    if (*it >= m_store.PageCount() || !m_free.Contains(*it)) continue;
    const std::vector<std::uint8_t> bytes = m_store.ReadPage(*it);
    const ByteReader page(bytes, *it);
    if (page.U8(0) != static_cast<std::uint8_t>(PageType::Data) ||
        page.U32(datapage::kOwner) != m_table.tdefPage) {
      continue;  // a stale map entry: the page belongs to someone else now
    }
    const std::uint16_t rows = page.U16(datapage::kRowCount);
    // Rows fill a page from its end downwards, so the lowest start is where free space stops.
    // Without rows, that is the end of the page.
    std::size_t lowest = kPageSize;
    for (std::uint16_t k = 0; k < rows; ++k) lowest = std::min(lowest, FindRowSlot(page, k).start);
    m_page = *it;
    m_pageRows = rows;
    m_lowestRow = lowest;
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(m_head.size()), m_head.begin());
    return;
  }
}

RowPointer TableWriter::Append(std::span<const Value> values) {
  const std::vector<std::uint8_t> row = EncodeRow(m_table, values);
  // Keys are made and checked before anything is written, so a value or an entry the
  // index cannot hold refuses the whole row.
  std::vector<std::vector<std::uint8_t>> keys;
  for (const RealIndexDef& index : m_table.realIndexes) {
    keys.push_back(EncodeIndexKey(m_table, index, values));
    if (!LeafHasRoomFor(m_store, index.rootPage, keys.back().size() + kRowPointerSize)) {
      throw Error(Error::Kind::Unsupported, "the index on page " + std::to_string(index.rootPage) +
                                                " is full; this engine keeps indexes to one page");
    }
  }
  // The extra 2 bytes are for the row's entry in the row table: a row of 100 bytes needs 102 free.
  const bool fits = m_page != 0 && m_pageRows < datapage::kMaxRowsPerPage &&
                    DataPageFreeSpace(m_pageRows, m_lowestRow) >= row.size() + 2;
  const RowPointer where = fits ? AppendToCurrentPage(row) : AppendToNewPage(row);
  ++m_table.rowCount;
  WriteRowCount();
  // Comes after the row is placed because the entries contain its position.
  AddIndexEntries(keys, where);
  m_store.Barrier();
  return where;
}

// The row goes directly below the lowest one: with m_lowestRow at 4000, a row of 100 bytes starts
// at 3900. No entry points there yet, so the page still reads as before until the header is
// written.
RowPointer TableWriter::AppendToCurrentPage(const std::vector<std::uint8_t>& row) {
  const std::size_t start = m_lowestRow - row.size();
  m_store.Write(m_page, start, row);

  const auto rows = static_cast<std::uint16_t>(m_pageRows + 1);
  const std::size_t entry = datapage::kRowTable + 2u * m_pageRows;
  ByteWriter head(m_head);
  head.U16(entry, static_cast<std::uint16_t>(start));
  head.U16(datapage::kFreeSpace, static_cast<std::uint16_t>(DataPageFreeSpace(rows, start)));
  head.U16(datapage::kRowCount, rows);
  const std::span<const std::uint8_t> headBytes(m_head);
  if (entry + 2 <= kSectorSize) {
    // Entry, count and free space in one write that stays inside the first disk sector.
    m_store.Barrier();
    // The span also covers the fields and entries in between, which are rewritten from m_head;
    // m_head must therefore match the page.
    m_store.Write(m_page, datapage::kFreeSpace, headBytes.subspan(datapage::kFreeSpace, entry + 2 - datapage::kFreeSpace));
  } else {
    // The entry lies in a later sector: it goes first, the count after it.
    m_store.Write(m_page, entry, headBytes.subspan(entry, 2));
    m_store.Barrier();
    m_store.Write(m_page, datapage::kFreeSpace, headBytes.subspan(datapage::kFreeSpace, datapage::kRowTable - datapage::kFreeSpace));
  }

  // The count before the append is the zero-based number of the new row.
  const RowPointer where{m_page, static_cast<std::uint8_t>(m_pageRows)};
  m_pageRows = rows;
  m_lowestRow = start;
  return where;
}

// The page is written complete and entered in the free map before the barrier, and joins the owned
// map last, since scans and FindCurrentPage start from there. The previous page leaves the free
// map, so FindCurrentPage will not choose it again, even if a little room is left.
RowPointer TableWriter::AppendToNewPage(const std::vector<std::uint8_t>& row) {
  const std::uint32_t previous = m_page;
  const std::vector<std::uint8_t> pageBytes = BuildRecordPage(m_table.tdefPage, {row});
  const std::uint32_t page = m_allocator.Append(pageBytes);
  m_free.Add(page, m_allocator);
  if (previous != 0) m_free.Remove(previous);
  m_store.Barrier();
  m_owned.Add(page, m_allocator);

  m_page = page;
  m_pageRows = 1;
  m_lowestRow = kPageSize - row.size();
  std::copy(pageBytes.begin(), pageBytes.begin() + static_cast<std::ptrdiff_t>(m_head.size()), m_head.begin());
  return RowPointer{page, 0};
}

void TableWriter::WriteRowCount() {
  WriteU32(m_store, m_table.tdefPage, tdef::kRowCount, m_table.rowCount);
}

// keys must be in the order of m_table.realIndexes, as Append builds them.
void TableWriter::AddIndexEntries(const std::vector<std::vector<std::uint8_t>>& keys,
                                  RowPointer where) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    RealIndexDef& index = m_table.realIndexes[i];
    InsertLeafEntry(m_store, index.rootPage, MakeLeafEntry(keys[i], where));
    // The count block before the column descriptors holds the number of distinct keys.
    const std::vector<LeafEntry> entries = ReadLeafEntries(m_store.ReadPage(index.rootPage), index.rootPage);
    std::uint32_t distinct = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const auto keyEnd = [&](std::size_t n) { return entries[n].end() - kRowPointerSize; };
      // Comparing neighbours is enough because a leaf keeps its entries in key order: keys A, A, B
      // count as 2. Row pointers are left out, as they differ even for equal keys. The
      // four-iterator std::equal also compares lengths, so a key that is a prefix of the next one
      // counts separately.
      if (k == 0 || !std::equal(entries[k].begin(), keyEnd(k), entries[k - 1].begin(), keyEnd(k - 1))) {
        ++distinct;
      }
    }
    index.uniqueCount = distinct;
    WriteU32(m_store, m_table.tdefPage,
             tdef::kSectionsStart + tdef::kRealIndexCountSize * i + 4, distinct);
  }
}

// Tables with indexes are refused because nothing here would adjust their entries to changed
// values. The row keeps its slot, so the row table, row count and usage maps stay as they are.
void TableWriter::Update(RowPointer where, std::span<const Value> values) {
  if (!m_table.realIndexes.empty()) {
    throw Error(Error::Kind::Unsupported, "rows of indexed tables are not rewritten in place");
  }
  const std::vector<std::uint8_t> bytes = m_store.ReadPage(where.page);
  const ByteReader page(bytes, where.page);
  if (page.U8(0) != static_cast<std::uint8_t>(PageType::Data) ||
      page.U32(datapage::kOwner) != m_table.tdefPage) {
    ThrowDamaged(where.page, "not a data page of the table being updated");
  }
  const RowSlot slot = FindRowSlot(page, where.row);
  // A moved slot holds a forwarding pointer instead of the row, so its size says nothing about the
  // room for the values.
  if (slot.flags != 0) {
    throw Error(Error::Kind::Unsupported, "row " + std::to_string(where.row) + " of page " +
                                              std::to_string(where.page) +
                                              " is deleted or moved and cannot be rewritten");
  }
  const std::size_t slotSize = slot.end - slot.start;
  // Passing the slot size pads a shorter row to fill the slot exactly: a row of 60 bytes in a slot
  // of 80 is written as 80. The neighbours and the slot's start and end can then stay unchanged.
  const std::vector<std::uint8_t> row = EncodeRow(m_table, values, slotSize);
  if (row.size() > slotSize) {
    throw Error(Error::Kind::Unsupported, "the new row is longer than the stored one");
  }
  m_store.Write(where.page, slot.start, row);
  m_store.Barrier();
}

}  // namespace jet
