/*
 * Joins the pages of a table definition into one continuous stream and parses that stream in a
 * single forward pass. The offset in ParseTableDefinition is a cursor: where a section begins
 * depends on the sizes of those before it, so sections have to be read in file order even if a
 * value is needed later. Counts come from the header and are checked against the remaining bytes
 * before their loops run. Columns are sorted by number only at the end, because their names are
 * matched to them by stored order.
 */
#include "jet/TableDefinitionReader.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "jet/ByteReader.h"
#include "jet/Error.h"
#include "jet/Text.h"

namespace jet {

namespace {

// Checks that count records of recordSize bytes fit from offset on, before any loop or
// allocation trusts a count read from the file.
void RequireRoom(const ByteReader& in, std::size_t offset, std::uint64_t count,
                 std::size_t recordSize, const char* what) {
  // The product is formed in 64 bits so that a huge count cannot wrap: 0xFFFFFFFF records of 12
  // bytes need 51,539,607,540 bytes. Testing offset first keeps the subtraction from wrapping.
  const std::uint64_t need = count * recordSize;
  if (offset > in.Size() || need > in.Size() - offset) {
    ThrowDamaged(in.Page(), std::to_string(count) + " " + what + " do not fit the table definition");
  }
}

// Reads a name stored as a 16-bit byte length and UTF-16LE text; advances offset.
std::string ReadName(const ByteReader& in, std::size_t& offset) {
  // The length counts bytes, so the two-character name "Id" has length 4 and moves offset by 6. A
  // length of 0 gives an empty name and moves it by 2.
  const std::uint16_t length = in.U16(offset);
  const auto bytes = in.Field(offset + 2, length);
  offset += 2u + length;
  return Utf16LeToUtf8(bytes);
}

// Expects a reader that covers exactly one descriptor, with offsets counted from its start. The
// name stays empty, as names are stored after the last descriptor.
ColumnDef ParseColumn(const ByteReader& d) {
  ColumnDef column;
  column.type = static_cast<ColumnType>(d.U8(tdef::kColType));
  column.number = d.U16(tdef::kColNumber);
  column.varIndex = d.U16(tdef::kColVarIndex);
  column.flags = d.U8(tdef::kColFlags);
  column.extraFlags = d.U8(tdef::kColExtraFlags);
  column.fixedOffset = d.U16(tdef::kColFixedOffset);
  column.length = d.U16(tdef::kColLength);
  // The same bytes hold precision and scale for Numeric and the sort order for other types, so the
  // type has to be known first.
  if (column.type == ColumnType::Numeric) {
    column.precision = d.U8(tdef::kColMisc);
    column.scale = d.U8(tdef::kColMisc + 1);
  } else {
    column.sortOrder = d.U16(tdef::kColMisc);
  }
  return column;
}

}  // namespace

// Follows the next-page links until one is 0, which cannot name a definition page because page 0
// is the file header. A firstPage of 0 gives an empty stream.
std::vector<std::uint8_t> ReadTableDefinitionBytes(const PageSource& pages, std::uint32_t firstPage) {
  std::vector<std::uint8_t> page(kPageSize);
  std::vector<std::uint8_t> stream;
  std::unordered_set<std::uint32_t> visited;
  std::uint32_t current = firstPage;
  while (current != 0) {
    // A page is recorded before it is read, so a chain that loops ends with an error instead of
    // growing the stream forever.
    if (!visited.insert(current).second) {
      ThrowDamaged(current, "table definition chain of page " + std::to_string(firstPage) +
                                " returns to this page");
    }
    pages.ReadPage(current, page);
    if (page[0] != static_cast<std::uint8_t>(PageType::TableDef)) {
      ThrowDamaged(current, "expected a table definition page, found page type " +
                                std::to_string(page[0]));
    }
    // The first page keeps its header, so the tdef offsets apply to the stream directly.
    // Continuation headers are cut out to let a record that crosses a page boundary be read in one
    // piece: two pages of 4096 bytes give 4096 + 4088 = 8184.
    const std::size_t skip = stream.empty() ? 0 : tdef::kContinuationHeader;
    stream.insert(stream.end(), page.begin() + static_cast<std::ptrdiff_t>(skip), page.end());
    // Taken from the page, since the stream no longer has the headers of continuation pages.
    current = ByteReader(page, current).U32(tdef::kNextPage);
  }
  return stream;
}

TableDefinition ParseTableDefinition(const std::vector<std::uint8_t>& stream, std::uint32_t firstPage) {
  const ByteReader in(stream, firstPage);
  TableDefinition table;
  table.tdefPage = firstPage;
  table.rowCount = in.U32(tdef::kRowCount);
  table.autoNumber = in.U32(tdef::kAutoNumber);
  table.tableType = in.U8(tdef::kTableType);
  table.maxColumns = in.U16(tdef::kMaxColumns);
  table.varColumns = in.U16(tdef::kVarColumns);
  const std::uint16_t columnCount = in.U16(tdef::kColumns);
  const std::uint32_t logicalCount = in.U32(tdef::kLogicalIndexes);
  const std::uint32_t realCount = in.U32(tdef::kRealIndexes);
  table.ownedMap = RowPointer::FromRaw(in.U32(tdef::kOwnedMap));
  table.freeMap = RowPointer::FromRaw(in.U32(tdef::kFreeMap));

  std::size_t offset = tdef::kSectionsStart;
  RequireRoom(in, offset, realCount, tdef::kRealIndexCountSize, "index counts");
  // Kept aside because the index records they belong to come only after the columns and names; the
  // two are joined by position.
  std::vector<std::uint32_t> uniqueCounts;
  for (std::uint32_t i = 0; i < realCount; ++i) {
    uniqueCounts.push_back(in.U32(offset + 4));
    offset += tdef::kRealIndexCountSize;
  }

  RequireRoom(in, offset, columnCount, tdef::kColumnSize, "columns");
  table.columns.reserve(columnCount);
  for (std::uint16_t i = 0; i < columnCount; ++i) {
    table.columns.push_back(ParseColumn(in.Sub(offset, tdef::kColumnSize)));
    offset += tdef::kColumnSize;
  }
  // Has to happen while the columns are still in stored order; after the sort below, names would
  // land on the wrong columns.
  for (ColumnDef& column : table.columns) column.name = ReadName(in, offset);

  RequireRoom(in, offset, realCount, tdef::kRealIndexSize, "indexes");
  for (std::uint32_t i = 0; i < realCount; ++i) {
    const ByteReader d = in.Sub(offset, tdef::kRealIndexSize);
    RealIndexDef index;
    for (std::size_t slot = 0; slot < tdef::kIdxColumnSlots; ++slot) {
      // A slot is three bytes, a column number and a direction: slot 2 has its number at 6 and its
      // direction at 8 from the start of the slots.
      const std::uint16_t column = d.U16(tdef::kIdxColumns + 3 * slot);
      // Going on instead of stopping also picks up columns stored behind an empty slot.
      if (column == 0xFFFF) continue;
      index.columns.push_back({column, d.U8(tdef::kIdxColumns + 3 * slot + 2) != 0});
    }
    index.usageMap = RowPointer::FromRaw(d.U32(tdef::kIdxUsageMap));
    index.rootPage = d.U32(tdef::kIdxRootPage);
    index.flags = d.U8(tdef::kIdxFlags);
    index.uniqueCount = uniqueCounts[i];
    table.realIndexes.push_back(std::move(index));
    offset += tdef::kRealIndexSize;
  }

  RequireRoom(in, offset, logicalCount, tdef::kLogicalIndexSize, "logical indexes");
  for (std::uint32_t i = 0; i < logicalCount; ++i) {
    const ByteReader d = in.Sub(offset, tdef::kLogicalIndexSize);
    LogicalIndexDef index;
    index.number = d.U32(tdef::kLogIdxNumber);
    index.realIndex = d.U32(tdef::kLogIdxRealNumber);
    index.type = d.U8(tdef::kLogIdxType);
    table.logicalIndexes.push_back(index);
    offset += tdef::kLogicalIndexSize;
  }
  for (LogicalIndexDef& index : table.logicalIndexes) index.name = ReadName(in, offset);

  // Long-value column maps run up to the FF FF terminator. They only matter to writers
  // (rows point at their long values directly), so a definition that ends without the
  // terminator is still read.
  const std::size_t end = std::min<std::size_t>(in.U32(tdef::kLength), in.Size());
  while (offset + 2 <= end && in.U16(offset) != 0xFFFF) {
    const ByteReader d = in.Sub(offset, tdef::kLongValueMapSize);
    // A record is 10 bytes: the column number, then the raw pointers to the owned and free maps.
    table.longValueMaps.push_back({d.U16(0), RowPointer::FromRaw(d.U32(2)),
                                   RowPointer::FromRaw(d.U32(6))});
    offset += tdef::kLongValueMapSize;
  }

  // Puts the columns in number order, so that column i lines up with value i of a row when numbers
  // run without gaps.
  std::stable_sort(table.columns.begin(), table.columns.end(),
                   [](const ColumnDef& a, const ColumnDef& b) { return a.number < b.number; });
  return table;
}

TableDefinition ReadTableDefinition(const PageSource& pages, std::uint32_t firstPage) {
  return ParseTableDefinition(ReadTableDefinitionBytes(pages, firstPage), firstPage);
}

}  // namespace jet
