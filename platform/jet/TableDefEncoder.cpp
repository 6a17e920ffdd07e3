/*
 * Numbers the columns of a new table and serializes its definition into one page. LayOutColumns
 * has to run first for a new table, because the encoder writes the numbers, variable indexes and
 * offsets it finds in the columns. EncodeTableDefinitionPage then appends the sections to a Stream
 * in file order, with the Put functions writing one fixed-size record per call, and fills in the
 * two size fields of the header once the total is known.
 */
#include "jet/TableDefEncoder.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "jet/ByteReader.h"
#include "jet/Error.h"
#include "jet/Text.h"

namespace jet {

namespace {

// Constant Jet writes in every TDEF header, column descriptor and logical index.
constexpr std::uint32_t kTdefMagic = 0x0659;
constexpr std::uint32_t kRealIndexMagic = 0x0783;
// Marks a column slot of a real index as empty; ParseTableDefinition skips slots with this value.
constexpr std::uint16_t kUnusedIndexSlot = 0xFFFF;
// Jet sets both cascade bytes of an index that is not a foreign key to 4.
constexpr std::uint8_t kNoCascade = 0x04;
constexpr std::uint32_t kNoRelatedIndex = 0xFFFFFFFF;

// Orders names without regard to ASCII case, so "Owner" and "OWNER" are equal and "Id" comes
// before "IdName". The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes of UTF-8 names can have.
bool NameLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// Returns pointers into items, which must stay alive and unchanged while the result is used. Names
// that compare equal keep their order in the table.
template <typename T>
std::vector<const T*> SortedByName(const std::vector<T>& items) {
  std::vector<const T*> sorted;
  for (const T& item : items) sorted.push_back(&item);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const T* a, const T* b) { return NameLess(a->name, b->name); });
  return sorted;
}

// Grows the definition from front to back. Numbers are copied as they lie in memory, so the
// little-endian layout of the file depends on a little-endian host.
class Stream {
 public:
  void U8(std::uint8_t v) { m_bytes.push_back(v); }
  void U16(std::uint16_t v) { Raw(&v, 2); }
  void U32(std::uint32_t v) { Raw(&v, 4); }
  // The length in front counts bytes, not characters: "Id" becomes 04 00 49 00 64 00.
  void Name(const std::string& utf8) {
    const std::vector<std::uint8_t> ucs2 = Utf8ToUtf16Le(utf8);
    U16(static_cast<std::uint16_t>(ucs2.size()));
    m_bytes.insert(m_bytes.end(), ucs2.begin(), ucs2.end());
  }
  void Zeros(std::size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
  std::vector<std::uint8_t>& Bytes() { return m_bytes; }

 private:
  void Raw(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + n);
  }
  std::vector<std::uint8_t> m_bytes;
};

// Writes 25 bytes whatever the type, since readers step from one descriptor to the next by a fixed
// size. The name is not part of the record.
void PutColumn(Stream& out, const TableDefinition& table, const ColumnDef& column) {
  out.U8(static_cast<std::uint8_t>(column.type));
  out.U32(kTdefMagic);
  out.U16(column.number);
  out.U16(column.varIndex);
  // Access repeats the column's ordinal here in user tables; Jet's own system tables
  // leave it 0.
  out.U16(table.tableType == tdef::kSystemTable ? 0 : column.number);
  // Precision and scale share the place of the sort order. Both branches write four bytes, which
  // keeps the fields behind them at the same offsets.
  if (column.type == ColumnType::Numeric) {
    out.U8(column.precision);
    out.U8(column.scale);
    out.U16(0);
  } else {
    out.U16(column.sortOrder);
    out.U16(0);
  }
  out.U8(column.flags);
  out.U8(column.extraFlags);
  out.U32(0);
  out.U16(column.IsFixed() ? column.fixedOffset : 0);
  out.U16(column.length);
}

// Writes a 52-byte record with room for all column slots: an index on two columns fills two slots
// and marks the other eight as unused. The column count is checked first because surplus columns
// would otherwise be dropped silently by the loop.
void PutRealIndex(Stream& out, const RealIndexDef& index) {
  if (index.columns.size() > tdef::kIdxColumnSlots) {
    throw Error(Error::Kind::Usage, "an index has more than 10 columns");
  }
  out.U32(kRealIndexMagic);
  for (std::size_t slot = 0; slot < tdef::kIdxColumnSlots; ++slot) {
    if (slot < index.columns.size()) {
      out.U16(index.columns[slot].column);
      out.U8(index.columns[slot].ascending ? 0x01 : 0x00);
    } else {
      out.U16(kUnusedIndexSlot);
      out.U8(0);
    }
  }
  out.U32(index.usageMap.Raw());
  out.U32(index.rootPage);
  out.U32(0);
  out.U8(index.flags);
  out.Zeros(5);
}

// Writes 28 bytes for an index that is not part of a relationship. The name follows later, after
// the records of all logical indexes.
void PutLogicalIndex(Stream& out, const LogicalIndexDef& index) {
  out.U32(kTdefMagic);
  out.U32(index.number);
  out.U32(index.realIndex);
  out.U8(0);
  out.U32(kNoRelatedIndex);
  out.U32(0);
  out.U8(kNoCascade);
  out.U8(kNoCascade);
  out.U8(index.type);
  out.U32(0);
}

}  // namespace

// For Long, Long, Text, Integer the fixed offsets are 0, 4, none and 8, and the variable indexes
// 0, 0, 0 and 1: the Integer skips the Text column in the fixed area but counts it as a variable
// column before it.
void LayOutColumns(TableDefinition& table) {
  std::uint16_t fixedOffset = 0;
  std::uint16_t varCount = 0;
  std::uint16_t number = 0;
  for (ColumnDef& column : table.columns) {
    column.number = number++;
    // A fixed column's variable index is unused by readers; Jet stores the number of
    // variable columns before it, and so does this writer.
    column.varIndex = varCount;
    if (!column.IsFixed()) {
      ++varCount;
    } else if (column.type == ColumnType::Boolean) {
      column.fixedOffset = 0;  // stored in the null mask only
    } else {
      column.fixedOffset = fixedOffset;
      fixedOffset = static_cast<std::uint16_t>(fixedOffset + FixedSizeOf(column.type));
    }
  }
  table.maxColumns = number;
  table.varColumns = varCount;
}

std::vector<std::uint8_t> EncodeTableDefinitionPage(const TableDefinition& table) {
  Stream out;
  out.U8(static_cast<std::uint8_t>(PageType::TableDef));
  out.U8(0x01);
  out.U16(0);  // free space, set below
  out.U32(0);  // no continuation page
  out.U32(0);  // length, set below
  out.U32(kTdefMagic);
  out.U32(table.rowCount);
  out.U32(table.autoNumber);
  out.U8(0x01);  // always 1 in Jet's tables (Jackcess: needed for auto-numbering)
  // 0x19 is the 25 bytes written so far; the zeros reach up to the offset of the table type. A
  // field added above must be taken into account here.
  out.Zeros(tdef::kTableType - 0x19);
  out.U8(table.tableType);
  out.U16(table.maxColumns);
  out.U16(table.varColumns);
  out.U16(static_cast<std::uint16_t>(table.columns.size()));
  out.U32(static_cast<std::uint32_t>(table.logicalIndexes.size()));
  out.U32(static_cast<std::uint32_t>(table.realIndexes.size()));
  out.U32(table.ownedMap.Raw());
  out.U32(table.freeMap.Raw());
  // One 12-byte block per real index, with the distinct key count 4 bytes in, where TableWriter
  // later updates it.
  for (const RealIndexDef& index : table.realIndexes) {
    out.U32(0);
    out.U32(index.uniqueCount);
    out.U32(0);
  }
  // The same sorted list drives descriptors, names and long-value maps. Names carry no column
  // number, so a reader can match them to descriptors by order alone.
  const auto columns = SortedByName(table.columns);
  for (const ColumnDef* column : columns) PutColumn(out, table, *column);
  for (const ColumnDef* column : columns) out.Name(column->name);
  for (const RealIndexDef& index : table.realIndexes) PutRealIndex(out, index);
  const auto logical = SortedByName(table.logicalIndexes);
  for (const LogicalIndexDef* index : logical) PutLogicalIndex(out, *index);
  for (const LogicalIndexDef* index : logical) out.Name(index->name);
  for (const ColumnDef* column : columns) {
    if (!IsLongValue(column->type)) continue;
    const auto maps = std::find_if(table.longValueMaps.begin(), table.longValueMaps.end(),
                                   [&](const LongValueMaps& m) { return m.column == column->number; });
    if (maps == table.longValueMaps.end()) {
      throw Error(Error::Kind::Usage, "long-value column " + column->name + " has no usage maps");
    }
    out.U16(maps->column);
    out.U32(maps->owned.Raw());
    out.U32(maps->free.Raw());
  }
  out.U16(0xFFFF);

  std::vector<std::uint8_t>& bytes = out.Bytes();
  // The 8 bytes are also left out of the free space below, so passing this check keeps that
  // subtraction from going negative. A definition of 1000 bytes on a 4096-byte page leaves 4096 -
  // 1000 - 8 = 3088.
  if (bytes.size() + 8 > kPageSize) {
    throw Error(Error::Kind::Unsupported, "the definition of a table with " +
                                              std::to_string(table.columns.size()) +
                                              " columns does not fit on one page");
  }
  ByteWriter header(bytes);
  header.U16(tdef::kFreeSpace, static_cast<std::uint16_t>(kPageSize - bytes.size() - 8));
  // Must be set before the resize, after which bytes.size() is the page size and no longer the
  // length of the definition.
  header.U32(tdef::kLength, static_cast<std::uint32_t>(bytes.size()));
  bytes.resize(kPageSize, 0);
  return bytes;
}

}  // namespace jet
