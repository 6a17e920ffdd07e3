#include "jet/CatalogWriter.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "jet/ByteReader.h"
#include "jet/RecordPage.h"
#include "jet/Error.h"
#include "jet/IndexKey.h"
#include "jet/IndexLeaf.h"
#include "jet/PageAllocator.h"
#include "jet/SystemCatalog.h"
#include "jet/TableDefEncoder.h"
#include "jet/UsageMap.h"

namespace jet {

namespace {

constexpr std::size_t kMaxNameLength = 64;
constexpr std::uint16_t kGeneralSort = 0x0409;
constexpr std::uint8_t kUserFixed = columnflag::kFixed | columnflag::kUpdatable;
constexpr std::uint8_t kUserVariable = columnflag::kUpdatable;
constexpr std::size_t kMaxTextCharacters = 255;
constexpr std::size_t kRowPointerSize = 4;

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

const RealIndexDef& IndexNamed(const TableDefinition& table, std::string_view name) {
  for (const LogicalIndexDef& logical : table.logicalIndexes) {
    if (SameName(logical.name, name) && logical.realIndex < table.realIndexes.size()) {
      return table.realIndexes[logical.realIndex];
    }
  }
  ThrowDamaged(table.tdefPage, "catalog index " + std::string(name) + " is missing");
}

// Row pointers of the leaf entries whose key is exactly key.
std::vector<RowPointer> FindRows(const PageStore& store, const RealIndexDef& index,
                                 const std::vector<std::uint8_t>& key) {
  std::vector<RowPointer> rows;
  for (const LeafEntry& entry : ReadLeafEntries(store.ReadPage(index.rootPage), index.rootPage)) {
    if (entry.size() != key.size() + kRowPointerSize ||
        !std::equal(key.begin(), key.end(), entry.begin())) {
      continue;
    }
    const std::size_t p = key.size();
    rows.push_back(RowPointer{(static_cast<std::uint32_t>(entry[p]) << 16) |
                                  (static_cast<std::uint32_t>(entry[p + 1]) << 8) | entry[p + 2],
                              entry[p + 3]});
  }
  return rows;
}

// The bytes of one variable-length column of a stored row; empty when null.
std::vector<std::uint8_t> VariableField(const PageStore& store, const TableDefinition& table,
                                        RowPointer where, std::size_t columnIndex) {
  std::vector<std::uint8_t> bytes = store.ReadPage(where.page);
  ByteReader page(bytes, where.page);
  RowSlot slot = FindRowSlot(page, where.row);
  if ((slot.flags & datapage::kRowMoved) != 0 && (slot.flags & datapage::kRowHidden) == 0) {
    // The row was moved when it grew; the slot holds (row, 3-byte page) of its new place.
    const RowPointer moved = RowPointer::FromRaw(page.U32(slot.start));
    bytes = store.ReadPage(moved.page);
    page = ByteReader(bytes, moved.page);
    slot = FindRowSlot(page, moved.row);
  }
  const ByteReader row = page.Sub(slot.start, slot.end - slot.start);
  const ColumnDef& column = table.columns.at(columnIndex);
  const std::uint16_t columns = row.U16(0);
  const std::size_t maskSize = (columns + 7u) / 8u;
  if (column.number >= columns || row.Size() < maskSize + 4) return {};
  if ((row.U8(row.Size() - maskSize + column.number / 8u) & (1u << (column.number % 8u))) == 0) return {};
  const std::size_t trailer = row.Size() - maskSize;
  const std::uint16_t varCount = row.U16(trailer - 2);
  if (column.varIndex >= varCount || trailer < 4u + 2u * varCount) return {};
  const auto offsetOf = [&](std::size_t i) { return row.U16(trailer - 4 - 2 * i); };
  const std::size_t start = offsetOf(column.varIndex);
  const std::size_t end = offsetOf(column.varIndex + 1u);  // var index == count gives eod
  if (start > end) ThrowDamaged(where.page, "row " + std::to_string(where.row) + " has bad offsets");
  const auto field = row.Field(start, end - start);
  return {field.begin(), field.end()};
}

std::vector<Value> EmptyRow(const TableDefinition& table) {
  return std::vector<Value>(table.columns.size());
}

}  // namespace

void CheckObjectName(std::string_view name, std::string_view what) {
  const auto bad = [&](const std::string& why) {
    throw Error(Error::Kind::Usage, std::string(what) + " name \"" + std::string(name) + "\" " + why);
  };
  if (name.empty()) bad("is empty");
  if (name.size() > kMaxNameLength) bad("is longer than 64 characters");
  if (name.front() == ' ') bad("starts with a space");
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view(".!`[]").find(c) != std::string_view::npos) {
      bad("contains a character names cannot have");
    }
  }
}

CatalogWriter::CatalogWriter(PageStore& store, TableDefinition objects, TableDefinition aces)
    : m_store(store), m_objects(store, std::move(objects)), m_aces(store, std::move(aces)) {}

TableDefinition CatalogWriter::DefineUserTable(std::string_view name,
                                               const std::vector<NewColumn>& columns) {
  CheckObjectName(name, "table");
  if (columns.empty()) throw Error(Error::Kind::Usage, "table " + std::string(name) + " has no columns");
  TableDefinition table;
  table.tableType = tdef::kUserTable;
  for (const NewColumn& spec : columns) {
    CheckObjectName(spec.name, "column");
    for (const ColumnDef& earlier : table.columns) {
      if (SameName(earlier.name, spec.name)) {
        throw Error(Error::Kind::Usage, "column name \"" + spec.name + "\" is used twice");
      }
    }
    ColumnDef column;
    column.name = spec.name;
    column.type = spec.type;
    column.sortOrder = kGeneralSort;
    switch (spec.type) {
      case ColumnType::Boolean:
        column.flags = kUserFixed;
        column.length = 1;
        break;
      case ColumnType::Byte:
      case ColumnType::Integer:
      case ColumnType::Long:
      case ColumnType::Currency:
      case ColumnType::Single:
      case ColumnType::Double:
      case ColumnType::DateTime:
      case ColumnType::Guid:
        column.flags = kUserFixed;
        column.length = static_cast<std::uint16_t>(FixedSizeOf(spec.type));
        break;
      case ColumnType::Text:
      case ColumnType::Binary:
        if (spec.size == 0 || spec.size > kMaxTextCharacters) {
          throw Error(Error::Kind::Usage, "column " + spec.name + " needs a size of 1 to 255");
        }
        column.flags = kUserVariable;
        column.extraFlags = spec.type == ColumnType::Text ? columnflag::kCompressedUnicode : 0;
        column.length = static_cast<std::uint16_t>(spec.type == ColumnType::Text ? 2 * spec.size : spec.size);
        break;
      case ColumnType::Memo:
      case ColumnType::Ole:
        column.flags = kUserVariable;
        column.extraFlags = spec.type == ColumnType::Memo ? columnflag::kCompressedUnicode : 0;
        break;
      default:
        throw Error(Error::Kind::Unsupported, "column " + spec.name + " has a type new tables cannot use");
    }
    table.columns.push_back(column);
  }
  LayOutColumns(table);
  return table;
}

TableDefinition CatalogWriter::CreateTable(std::string_view name,
                                           const std::vector<NewColumn>& columns, double now) {
  TableDefinition table = DefineUserTable(name, columns);
  if (TableExists(std::string(name))) {
    throw Error(Error::Kind::Usage, "table " + std::string(name) + " already exists");
  }
  const std::vector<std::uint8_t> owner =
      FindVariableField(catalog::kDatabasesId, "MSysDb", catalog::objects::kOwner);
  const std::vector<std::vector<std::uint8_t>> sids = TablesContainerSids();

  const std::uint32_t tdefPage = m_store.PageCount();
  const std::uint32_t mapPage = tdefPage + 1;
  table.tdefPage = tdefPage;
  table.ownedMap = {mapPage, 0};
  table.freeMap = {mapPage, 1};
  std::vector<std::vector<std::uint8_t>> maps(2, UsageMap::InlineRecord({}));
  for (const ColumnDef& column : table.columns) {
    if (!IsLongValue(column.type)) continue;
    const auto row = static_cast<std::uint8_t>(maps.size());
    table.longValueMaps.push_back({column.number, {mapPage, row}, {mapPage, static_cast<std::uint8_t>(row + 1)}});
    maps.push_back(UsageMap::InlineRecord({}));
    maps.push_back(UsageMap::InlineRecord({}));
  }

  std::vector<Value> row = EmptyRow(m_objects.Definition());
  row[catalog::objects::kId] = Value::FromInt32(static_cast<std::int32_t>(tdefPage));
  row[catalog::objects::kParentId] = Value::FromInt32(catalog::kTablesId);
  row[catalog::objects::kName] = Value::FromText(std::string(name));
  row[catalog::objects::kType] = Value::FromInt16(catalog::kTypeTable);
  row[catalog::objects::kDateCreate] = Value::FromDate(now);
  row[catalog::objects::kDateUpdate] = Value::FromDate(now);
  row[catalog::objects::kOwner] = Value::FromBinary(owner);
  row[catalog::objects::kFlags] = Value::FromInt32(0);
  // Refuses a name the catalog indexes cannot hold, and a catalog whose index pages are
  // full, before any page is written.
  const auto refuseFull = [](std::uint32_t page) {
    throw Error(Error::Kind::Unsupported, "the catalog index on page " + std::to_string(page) +
                                              " is full; this engine keeps indexes to one page");
  };
  for (const RealIndexDef& index : m_objects.Definition().realIndexes) {
    const std::size_t entrySize = EncodeIndexKey(m_objects.Definition(), index, row).size() + kRowPointerSize;
    if (!LeafHasRoomFor(m_store, index.rootPage, entrySize)) refuseFull(index.rootPage);
  }
  for (const RealIndexDef& index : m_aces.Definition().realIndexes) {
    std::vector<Value> ace = EmptyRow(m_aces.Definition());
    ace[catalog::aces::kObjectId] = Value::FromInt32(static_cast<std::int32_t>(tdefPage));
    const std::size_t entrySize = EncodeIndexKey(m_aces.Definition(), index, ace).size() + kRowPointerSize;
    if (!LeafHasRoomFor(m_store, index.rootPage, sids.size() * entrySize)) refuseFull(index.rootPage);
  }

  PageAllocator allocator(m_store);
  if (allocator.Append(EncodeTableDefinitionPage(table)) != tdefPage ||
      allocator.Append(BuildRecordPage(0, maps)) != mapPage) {
    throw Error(Error::Kind::Io, "the file grew while a table was being created");
  }
  m_objects.Append(row);
  for (const auto& sid : sids) {
    std::vector<Value> ace = EmptyRow(m_aces.Definition());
    ace[catalog::aces::kObjectId] = Value::FromInt32(static_cast<std::int32_t>(tdefPage));
    ace[catalog::aces::kSid] = Value::FromBinary(sid);
    ace[catalog::aces::kAcm] = Value::FromInt32(catalog::kAcmFullTable);
    ace[catalog::aces::kInheritable] = Value::FromBool(false);
    m_aces.Append(ace);
  }
  return table;
}

bool CatalogWriter::TableExists(const std::string& name) {
  const TableDefinition& objects = m_objects.Definition();
  std::vector<Value> row = EmptyRow(objects);
  row[catalog::objects::kParentId] = Value::FromInt32(catalog::kTablesId);
  row[catalog::objects::kName] = Value::FromText(name);
  // The index folds case as Jet compares names, so "READ" finds "read".
  return !FindRows(m_store, IndexNamed(objects, "ParentIdName"),
                   EncodeIndexKey(objects, IndexNamed(objects, "ParentIdName"), row))
              .empty();
}

std::vector<std::uint8_t> CatalogWriter::FindVariableField(std::int32_t parentId,
                                                           const std::string& name,
                                                           std::size_t column) {
  const TableDefinition& objects = m_objects.Definition();
  std::vector<Value> row = EmptyRow(objects);
  row[catalog::objects::kParentId] = Value::FromInt32(parentId);
  row[catalog::objects::kName] = Value::FromText(name);
  const RealIndexDef& index = IndexNamed(objects, "ParentIdName");
  const std::vector<RowPointer> rows = FindRows(m_store, index, EncodeIndexKey(objects, index, row));
  if (rows.empty()) ThrowDamaged(objects.tdefPage, "catalog has no " + name + " object");
  return VariableField(m_store, objects, rows.front(), column);
}

std::vector<std::vector<std::uint8_t>> CatalogWriter::TablesContainerSids() {
  const TableDefinition& aces = m_aces.Definition();
  std::vector<Value> row = EmptyRow(aces);
  row[catalog::aces::kObjectId] = Value::FromInt32(catalog::kTablesId);
  const RealIndexDef& index = IndexNamed(aces, "ObjectId");
  std::vector<std::vector<std::uint8_t>> sids;
  for (const RowPointer where : FindRows(m_store, index, EncodeIndexKey(aces, index, row))) {
    std::vector<std::uint8_t> sid = VariableField(m_store, aces, where, catalog::aces::kSid);
    if (!sid.empty() && std::find(sids.begin(), sids.end(), sid) == sids.end()) sids.push_back(sid);
  }
  return sids;
}

}  // namespace jet
