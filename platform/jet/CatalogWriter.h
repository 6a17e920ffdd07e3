#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jet/Format.h"
#include "jet/PageStore.h"
#include "jet/TableWriter.h"

namespace jet {

// A column of a table to be created. size is the maximum number of characters for Text
// (1-255) and ignored for the fixed-size types.
struct NewColumn {
  std::string name;
  ColumnType type = ColumnType::Double;
  std::uint16_t size = 0;
};

// Adds user tables to a database: the table definition page, a page with its usage maps,
// its row in MSysObjects with the entries of both catalog indexes, and its access-control
// entries in MSysACEs, as the Jet engine does.
//
// Order of writes: the two new pages first (nothing refers to them yet), then the
// MSysObjects row, which makes the table exist, then its index entries and ACEs. A process
// that dies before the catalog row leaves two unreferenced pages; one that dies after it
// leaves a table that every reader lists and scans, with catalog index entries or ACEs
// possibly missing (which a compact rebuilds).
class CatalogWriter {
 public:
  // objects and aces: the definitions of MSysObjects and MSysACEs as stored in the file.
  CatalogWriter(PageStore& store, TableDefinition objects, TableDefinition aces);

  // Returns the new table's definition. Throws jet::Error (Usage) for an invalid or
  // duplicate name, an empty or duplicate column list or a Text size outside 1-255, and
  // (Unsupported) for column types the writer does not store.
  TableDefinition CreateTable(std::string_view name, const std::vector<NewColumn>& columns,
                              double now);

  // The definition of the new user table with these columns, not yet placed in the file.
  static TableDefinition DefineUserTable(std::string_view name, const std::vector<NewColumn>& columns);

 private:
  std::vector<std::uint8_t> FindVariableField(std::int32_t parentId, const std::string& name,
                                              std::size_t column);
  std::vector<std::vector<std::uint8_t>> TablesContainerSids();
  bool TableExists(const std::string& name);

  PageStore& m_store;
  TableWriter m_objects;
  TableWriter m_aces;
};

// Checks a table or column name against Jet's rules (1-64 characters, no leading space,
// none of . ! ` [ ] and no control characters); throws jet::Error (Usage) if it breaks one.
void CheckObjectName(std::string_view name, std::string_view what);

}  // namespace jet
