/*
 * Keeps a database and the recordsets opened from it in step through one shared Connection.
 * OpenRecordset registers each new state there by weak reference, and closing walks that list
 * before it releases the storage. Calls that need the file go through Open(), which throws
 * kObjectClosed once the connection is gone.
 */
#include "jet/dao/Database.h"

#include "jet/dao/Connection.h"
#include "jet/dao/DaoError.h"
#include "jet/dao/RecordsetState.h"
#include "jet/sql/Parser.h"

namespace jet::dao {

// Expired entries are skipped. A second call does nothing, as the list is empty and the access
// pointer already null.
void Connection::Close() {
  for (const std::weak_ptr<RecordsetState>& weak : recordsets) {
    if (const std::shared_ptr<RecordsetState> state = weak.lock()) state->Close();
  }
  recordsets.clear();
  access.reset();
}

Database::Database(std::shared_ptr<Connection> connection) : m_connection(std::move(connection)) {}

// The old database is closed explicitly, because a TableDef may still share its Connection and
// dropping the pointer alone would leave the file open. Without the self-check, assigning an
// object to itself would close it.
Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    Close();
    m_connection = std::move(other.m_connection);
  }
  return *this;
}

Database::~Database() { Close(); }

Connection& Database::Open() const {
  if (!IsOpen()) {
    throw DaoError(daoerror::kObjectClosed, "Object invalid or no longer set: the database is closed.");
  }
  return *m_connection;
}

bool Database::IsOpen() const { return m_connection && m_connection->IsOpen(); }

const std::filesystem::path& Database::GetName() const { return Open().path; }

bool Database::IsReadOnly() const { return Open().access->IsReadOnly(); }

std::vector<std::string> Database::GetTableNames() const { return Open().access->TableNames(); }

TableDef Database::CreateTableDef(const std::string& name) {
  // Called only for its check, so that a closed database throws here.
  Open();
  return TableDef(m_connection, name);
}

Recordset Database::OpenRecordset(std::string_view sql, int type) {
  Connection& connection = Open();
  if (type != dbOpenDynaset) {
    throw DaoError(daoerror::kUnsupported,
                   "Recordset type " + std::to_string(type) + " is not supported; open a dynaset.");
  }
  auto state = std::make_shared<RecordsetState>();
  // Parsing and binding come before the state is registered, so a statement that throws leaves the
  // recordset list as it was.
  state->query = std::make_unique<Query>(sql::Parse(sql), *connection.access);
  state->readOnly = connection.access->IsReadOnly();
  // Forget recordsets closed since, so a long session that opens many keeps a short list.
  std::erase_if(connection.recordsets, [](const std::weak_ptr<RecordsetState>& weak) {
    const std::shared_ptr<RecordsetState> alive = weak.lock();
    return !alive || !alive->IsOpen();
  });
  connection.recordsets.push_back(state);
  return Recordset(state);
}

void Database::Close() {
  if (m_connection) m_connection->Close();
  m_connection.reset();
}

}  // namespace jet::dao
