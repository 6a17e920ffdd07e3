/*
 * Builds in memory the definitions of the four system tables of a new database; nothing is written
 * to a file here. SystemTables runs MakeTable once per table and passes the same MapRecords and
 * index page counter through the calls, so the order of tables, long-value columns and indexes
 * decides which usage-map record and root page each one gets. MakeTable expands the short column
 * and index specs, lets LayOutColumns number the columns, and then hands out the map records.
 * Reordering or inserting an entry therefore shifts the records and pages of what comes after it.
 */
#include "jet/SystemCatalog.h"

#include <string>

#include "jet/TableDefEncoder.h"

namespace jet::catalog {

namespace {

// Jet marks every column of its system tables with 0x10; the SID/Owner columns also carry
// 0x20.
constexpr std::uint8_t kSystemFixed = columnflag::kSystem | columnflag::kUpdatable | columnflag::kFixed;
constexpr std::uint8_t kSystemVariable = columnflag::kSystem | columnflag::kUpdatable;
constexpr std::uint8_t kSystemSid = 0x20 | kSystemVariable;
constexpr std::uint16_t kGeneralSort = 0x0409;
constexpr std::uint16_t kTextLength = 510;  // 255 characters

// Jet's index flags: 0x80 on every index, 0x01 unique, 0x02 ignore nulls, 0x08 required.
constexpr std::uint8_t kIndexUnique = 0x81;
constexpr std::uint8_t kIndexIgnoreNulls = 0x82;
constexpr std::uint8_t kIndexRequired = 0x88;
// Goes into the type of the logical index, not into the flags of the real index that the constants
// above are for.
constexpr std::uint8_t kPrimaryKey = 1;

// The part of a column that is written out by hand. The position in the list becomes the column
// number, and length and sort order are derived from the type.
struct ColumnSpec {
  const char* name;
  ColumnType type;
  std::uint8_t flags;
};

// Leaves number, variable index and fixed offset unset; LayOutColumns fills them once the whole
// list is known.
ColumnDef MakeColumn(const ColumnSpec& spec) {
  ColumnDef column;
  column.name = spec.name;
  column.type = spec.type;
  column.flags = spec.flags;
  column.sortOrder = kGeneralSort;
  switch (spec.type) {
    case ColumnType::Text:
    // The length counts bytes: 510 holds 255 two-byte characters of Text, but 510 single bytes of
    // Binary.
    case ColumnType::Binary: column.length = kTextLength; break;
    case ColumnType::Memo:
    case ColumnType::Ole: column.length = 0; break;
    // The descriptor says 1 even though a Boolean takes no room in the fixed area.
    case ColumnType::Boolean: column.length = 1; break;
    default: column.length = static_cast<std::uint16_t>(FixedSizeOf(spec.type)); break;
  }
  return column;
}

// Hands out the records of the usage-map page in the order Jet uses: per table the owned
// and free maps, then both maps of each long-value column, then one per index.
class MapRecords {
 public:
  // Returns the current record number and then advances, so the first call gives record 0. Every
  // call uses up a record; call it once per map.
  RowPointer Next() { return RowPointer{kMapPage, m_next++}; }

 private:
  std::uint8_t m_next = 0;
};

// One spec becomes a real index and a logical index. The columns are zero-based column numbers in
// key order; flags goes to the real index, name and logicalType to the logical one.
struct IndexSpec {
  const char* name;
  std::vector<std::uint16_t> columns;
  std::uint8_t flags;
  std::uint8_t logicalType;
};

// maps and nextIndexPage are references because they run on from table to table; a copy would give
// two tables the same records and pages.
TableDefinition MakeTable(std::uint32_t tdefPage, const std::vector<ColumnSpec>& columns,
                          const std::vector<IndexSpec>& indexes, MapRecords& maps,
                          std::uint32_t& nextIndexPage) {
  TableDefinition table;
  table.tdefPage = tdefPage;
  table.tableType = tdef::kSystemTable;
  for (const ColumnSpec& spec : columns) table.columns.push_back(MakeColumn(spec));
  // Has to come before the long-value loop, which copies column.number into the map entries.
  LayOutColumns(table);
  table.ownedMap = maps.Next();
  table.freeMap = maps.Next();
  for (const ColumnDef& column : table.columns) {
    if (!IsLongValue(column.type)) continue;
    LongValueMaps lv;
    lv.column = column.number;
    lv.owned = maps.Next();
    lv.free = maps.Next();
    table.longValueMaps.push_back(lv);
  }
  // Real and logical indexes are made in pairs, so i serves both as the logical number and as the
  // position of the real index it refers to. All key columns are ascending.
  for (std::uint32_t i = 0; i < indexes.size(); ++i) {
    RealIndexDef real;
    for (const std::uint16_t column : indexes[i].columns) real.columns.push_back({column, true});
    real.usageMap = maps.Next();
    real.rootPage = nextIndexPage++;
    real.flags = indexes[i].flags;
    table.realIndexes.push_back(real);
    table.logicalIndexes.push_back({indexes[i].name, i, i, indexes[i].logicalType});
  }
  return table;
}

}  // namespace

std::vector<TableDefinition> SystemTables() {
  MapRecords maps;
  std::uint32_t indexPage = kFirstIndexPage;
  std::vector<TableDefinition> tables;
  // The column order must agree with the positions in catalog::objects, which row builders use.
  // Seven Memo and Ole columns take two records each, so this table uses 2 + 14 + 2 = 18 records,
  // 0 to 17, and its indexes have their roots on pages 7 and 8. Key columns 1 and 2 are ParentId
  // and Name.
  tables.push_back(MakeTable(kObjectsPage,
                             {{"Id", ColumnType::Long, kSystemFixed},
                              {"ParentId", ColumnType::Long, kSystemFixed},
                              {"Name", ColumnType::Text, kSystemVariable},
                              {"Type", ColumnType::Integer, kSystemFixed},
                              {"DateCreate", ColumnType::DateTime, kSystemFixed},
                              {"DateUpdate", ColumnType::DateTime, kSystemFixed},
                              {"Owner", ColumnType::Binary, kSystemSid},
                              {"Flags", ColumnType::Long, kSystemFixed},
                              {"Database", ColumnType::Memo, kSystemVariable},
                              {"Connect", ColumnType::Memo, kSystemVariable},
                              {"ForeignName", ColumnType::Text, kSystemVariable},
                              {"RmtInfoShort", ColumnType::Binary, kSystemVariable},
                              {"RmtInfoLong", ColumnType::Ole, kSystemVariable},
                              {"Lv", ColumnType::Ole, kSystemVariable},
                              {"LvProp", ColumnType::Ole, kSystemVariable},
                              {"LvModule", ColumnType::Ole, kSystemVariable},
                              {"LvExtra", ColumnType::Ole, kSystemVariable}},
                             {{"ParentIdName", {1, 2}, kIndexUnique, 0},
                              {"Id", {0}, kIndexUnique, kPrimaryKey}},
                             maps, indexPage));
  // No long-value columns here: records 18 and 19 are the table's maps, 20 belongs to the index,
  // whose root is page 9. The column order must agree with catalog::aces.
  tables.push_back(MakeTable(kAcesPage,
                             {{"ObjectId", ColumnType::Long, kSystemFixed},
                              {"SID", ColumnType::Binary, kSystemSid},
                              {"ACM", ColumnType::Long, kSystemFixed},
                              {"FInheritable", ColumnType::Boolean, kSystemFixed}},
                             {{"ObjectId", {0}, kIndexRequired, 0}}, maps, indexPage));
  // Expression adds one pair of maps, so records 21 to 25 are used, and the index root is page 10.
  tables.push_back(MakeTable(kQueriesPage,
                             {{"ObjectId", ColumnType::Long, kSystemFixed},
                              {"Attribute", ColumnType::Byte, kSystemFixed},
                              {"Order", ColumnType::Binary, kSystemVariable},
                              {"Name1", ColumnType::Text, kSystemVariable},
                              {"Name2", ColumnType::Text, kSystemVariable},
                              {"Expression", ColumnType::Memo, kSystemVariable},
                              {"Flag", ColumnType::Integer, kSystemFixed},
                              {"LvExtra", ColumnType::Long, kSystemFixed}},
                             {{"ObjectIdAttribute", {0, 1, 2}, kIndexUnique, kPrimaryKey}}, maps,
                             indexPage));
  // Records 26 to 30 and root pages 11 to 13. Key columns 4 and 6 are szObject and
  // szReferencedObject.
  tables.push_back(MakeTable(kRelationshipsPage,
                             {{"szRelationship", ColumnType::Text, kSystemVariable},
                              {"grbit", ColumnType::Long, kSystemFixed},
                              {"ccolumn", ColumnType::Long, kSystemFixed},
                              {"icolumn", ColumnType::Long, kSystemFixed},
                              {"szObject", ColumnType::Text, kSystemVariable},
                              {"szColumn", ColumnType::Text, kSystemVariable},
                              {"szReferencedObject", ColumnType::Text, kSystemVariable},
                              {"szReferencedColumn", ColumnType::Text, kSystemVariable}},
                             {{"szRelationship", {0}, kIndexIgnoreNulls, 0},
                              {"szObject", {4}, kIndexIgnoreNulls, 0},
                              {"szReferencedObject", {6}, kIndexIgnoreNulls, 0}},
                             maps, indexPage));
  return tables;
}

}  // namespace jet::catalog
