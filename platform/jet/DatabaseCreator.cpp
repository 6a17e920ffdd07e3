#include "jet/DatabaseCreator.h"

#include <string>

#include "jet/Error.h"
#include "jet/HeaderPage.h"
#include "jet/IndexLeaf.h"
#include "jet/PageAllocator.h"
#include "jet/PageStore.h"
#include "jet/SystemCatalog.h"
#include "jet/TableDefEncoder.h"
#include "jet/TableWriter.h"
#include "jet/UsageMap.h"
#include "jet/RecordPage.h"

namespace jet {

namespace {

using catalog::Sid;

struct ObjectRow {
  std::int32_t id;
  std::int32_t parentId;
  const char* name;
  std::int16_t type;
  Sid owner;
};

// The catalog rows of a new database, in the order Jet writes them.
const ObjectRow kObjectRows[] = {
    {catalog::kTablesId, catalog::kRootContainerId, "Tables", catalog::kTypeContainer, catalog::kSidEngine},
    {catalog::kDatabasesId, catalog::kRootContainerId, "Databases", catalog::kTypeContainer, catalog::kSidEngine},
    {catalog::kRelationshipsId, catalog::kRootContainerId, "Relationships", catalog::kTypeContainer,
     catalog::kSidEngine},
    {catalog::kMSysDbId, catalog::kDatabasesId, "MSysDb", catalog::kTypeDatabase, catalog::kSidAdmin},
    {catalog::kObjectsPage, catalog::kTablesId, "MSysObjects", catalog::kTypeTable, catalog::kSidEngine},
    {catalog::kAcesPage, catalog::kTablesId, "MSysACEs", catalog::kTypeTable, catalog::kSidEngine},
    {catalog::kQueriesPage, catalog::kTablesId, "MSysQueries", catalog::kTypeTable, catalog::kSidEngine},
    {catalog::kRelationshipsPage, catalog::kTablesId, "MSysRelationships", catalog::kTypeTable,
     catalog::kSidEngine},
};

struct AceRow {
  std::int32_t objectId;
  Sid sid;
  std::int32_t accessMask;
  bool inheritable;
};

// The access-control entries of a new database, in the order Jet writes them: rights of
// the admin and users accounts on the system tables, the containers and the database, and
// the inheritable entries of the Tables and Relationships containers that new objects
// take over.
const AceRow kAceRows[] = {
    {catalog::kObjectsPage, catalog::kSidAdmin, 0x60000, false},
    {catalog::kAcesPage, catalog::kSidAdmin, 0x60000, false},
    {catalog::kQueriesPage, catalog::kSidAdmin, 0x60000, false},
    {catalog::kRelationshipsPage, catalog::kSidAdmin, 0xE0000, false},
    {catalog::kTablesId, catalog::kSidCreator, 0xF00FE, true},
    {catalog::kTablesId, catalog::kSidAdmin, 0x60001, false},
    {catalog::kRelationshipsId, catalog::kSidCreator, 0xF00FE, true},
    {catalog::kRelationshipsId, catalog::kSidAdmin, 0x60001, false},
    {catalog::kDatabasesId, catalog::kSidAdmin, 0x60000, false},
    {catalog::kMSysDbId, catalog::kSidAdmin, 0x6000E, false},
    {catalog::kMSysDbId, catalog::kSidUsers, 0xE, false},
    {catalog::kQueriesPage, catalog::kSidUsers, 0x14, false},
    {catalog::kRelationshipsPage, catalog::kSidUsers, 0x14, false},
    {catalog::kObjectsPage, catalog::kSidUsers, 0x14, false},
    {catalog::kTablesId, catalog::kSidUsers, 0xFFEFF, true},
    {catalog::kRelationshipsId, catalog::kSidUsers, 0xFFFFF, true},
};

Bytes SidBytes(const Sid& sid) { return Bytes(sid.begin(), sid.end()); }

// The usage-map page of the system tables: empty maps for tables and long-value columns
// (their first rows add data pages), and each index's map listing its one page.
std::vector<std::uint8_t> BuildSystemMapPage(const std::vector<TableDefinition>& tables) {
  std::vector<std::vector<std::uint32_t>> listed;
  auto at = [&](RowPointer record) -> std::vector<std::uint32_t>& {
    if (listed.size() <= record.row) listed.resize(record.row + 1u);
    return listed[record.row];
  };
  for (const TableDefinition& table : tables) {
    at(table.ownedMap);
    at(table.freeMap);
    for (const LongValueMaps& lv : table.longValueMaps) {
      at(lv.owned);
      at(lv.free);
    }
    for (const RealIndexDef& index : table.realIndexes) at(index.usageMap).push_back(index.rootPage);
  }
  std::vector<std::vector<std::uint8_t>> records;
  for (const auto& pages : listed) records.push_back(UsageMap::InlineRecord(pages));
  return BuildRecordPage(0, records);
}

}  // namespace

std::vector<std::uint8_t> BuildNewDatabase(double creationDate) {
  MemoryPageStore store;
  store.Write(0, 0, BuildHeaderPage(creationDate));
  store.Write(1, 0, BuildGlobalMapPage(2));
  PageAllocator allocator(store);
  const std::vector<TableDefinition> tables = catalog::SystemTables();
  for (const TableDefinition& table : tables) allocator.Append(EncodeTableDefinitionPage(table));
  allocator.Append(BuildSystemMapPage(tables));
  for (const TableDefinition& table : tables) {
    for (const RealIndexDef& index : table.realIndexes) {
      if (allocator.Append(BuildLeafPage(table.tdefPage, {})) != index.rootPage) {
        throw Error(Error::Kind::Usage, "system index pages out of order");
      }
    }
  }

  TableWriter objects(store, tables[0]);
  for (const ObjectRow& object : kObjectRows) {
    std::vector<Value> row(catalog::objects::kColumnCount);
    row[catalog::objects::kId] = Value::FromInt32(object.id);
    row[catalog::objects::kParentId] = Value::FromInt32(object.parentId);
    row[catalog::objects::kName] = Value::FromText(object.name);
    row[catalog::objects::kType] = Value::FromInt16(object.type);
    row[catalog::objects::kDateCreate] = Value::FromDate(creationDate);
    row[catalog::objects::kDateUpdate] = Value::FromDate(creationDate);
    row[catalog::objects::kOwner] = Value::FromBinary(SidBytes(object.owner));
    row[catalog::objects::kFlags] = Value::FromInt32(catalog::kFlagsJetSystem);
    objects.Append(row);
  }
  TableWriter aces(store, tables[1]);
  for (const AceRow& ace : kAceRows) {
    std::vector<Value> row(catalog::aces::kColumnCount);
    row[catalog::aces::kObjectId] = Value::FromInt32(ace.objectId);
    row[catalog::aces::kSid] = Value::FromBinary(SidBytes(ace.sid));
    row[catalog::aces::kAcm] = Value::FromInt32(ace.accessMask);
    row[catalog::aces::kInheritable] = Value::FromBool(ace.inheritable);
    aces.Append(row);
  }
  return store.Bytes();
}

void CreateDatabase(const std::filesystem::path& path, double creationDate) {
  WriteNewFileAtomically(path, BuildNewDatabase(creationDate));
}

}  // namespace jet
