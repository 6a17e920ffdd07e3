#include "jet/Catalog.h"

#include <string_view>
#include <vector>

#include "jet/Error.h"
#include "jet/Format.h"
#include "jet/TableDefinitionReader.h"
#include "jet/TableScanner.h"

namespace jet {

namespace {

std::size_t ColumnIndex(const TableDefinition& table, std::string_view name, ColumnType type) {
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i].name == name && table.columns[i].type == type) return i;
  }
  ThrowDamaged(kCatalogTdefPage, "catalog has no " + std::string(name) + " column");
}

}  // namespace

bool CatalogEntry::IsTable() const { return type == kObjectTypeTable; }

bool CatalogEntry::IsSystemTable() const { return IsTable() && (flags & kSystemObjectFlags) != 0; }

std::uint32_t CatalogEntry::TdefPage() const { return static_cast<std::uint32_t>(id) & 0x00FFFFFF; }

std::vector<CatalogEntry> ReadCatalog(const PageSource& pages) {
  const TableDefinition table = ReadTableDefinition(pages, kCatalogTdefPage);
  const std::size_t idColumn = ColumnIndex(table, "Id", ColumnType::Long);
  const std::size_t parentColumn = ColumnIndex(table, "ParentId", ColumnType::Long);
  const std::size_t nameColumn = ColumnIndex(table, "Name", ColumnType::Text);
  const std::size_t typeColumn = ColumnIndex(table, "Type", ColumnType::Integer);
  const std::size_t flagsColumn = ColumnIndex(table, "Flags", ColumnType::Long);

  std::vector<CatalogEntry> entries;
  // Only the columns read here are decoded: a broken property blob (LvProp) of one
  // object must not make the whole database unreadable.
  TableScanner scanner(pages, table);
  std::vector<bool> wanted(table.columns.size(), false);
  for (std::size_t column : {idColumn, parentColumn, nameColumn, typeColumn, flagsColumn}) wanted[column] = true;
  scanner.SelectColumns(std::move(wanted));
  std::vector<Value> row;
  while (scanner.Next(row)) {
    CatalogEntry entry;
    if (!row[nameColumn].IsNull()) entry.name = row[nameColumn].AsText();
    if (!row[idColumn].IsNull()) entry.id = row[idColumn].AsInt32();
    if (!row[parentColumn].IsNull()) entry.parentId = row[parentColumn].AsInt32();
    if (!row[typeColumn].IsNull()) entry.type = row[typeColumn].AsInt16();
    if (!row[flagsColumn].IsNull()) entry.flags = static_cast<std::uint32_t>(row[flagsColumn].AsInt32());
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace jet
