/*
 * Collects and checks the definition of a new table in memory, then hands it to the storage engine
 * in one call. The name is checked on construction and each field as it is added, so Append only
 * has to test the state of the connection and whether the table already exists.
 */
#include "jet/dao/TableDef.h"

#include "jet/dao/Connection.h"
#include "jet/dao/DaoConstants.h"
#include "jet/dao/DaoError.h"
#include "jet/sql/NameCompare.h"

namespace jet::dao {
namespace {

bool IsFieldType(int type) {
  switch (type) {
    case dbBoolean: case dbByte: case dbInteger: case dbLong: case dbCurrency:
    case dbSingle: case dbDouble: case dbDate: case dbBinary: case dbText:
    case dbLongBinary: case dbMemo: case dbGUID:
      return true;
    default:
      return false;
  }
}

// Jet's rules for object names: 1 to 64 characters, no leading space, none of . ! ` [ ]
// and no control characters.
void CheckName(const std::string& name, const char* what) {
  bool valid = !name.empty() && name.size() <= 64 && name.front() != ' ';
  // The cast matters where char is signed: a byte of 0x80 or above would be negative there and be
  // refused as a control character.
  for (const char c : name) {
    if (c == '.' || c == '!' || c == '`' || c == '[' || c == ']' ||
        static_cast<unsigned char>(c) < 0x20) {
      valid = false;
    }
  }
  if (!valid) {
    throw DaoError(daoerror::kInvalidArgument,
                   std::string("'") + name + "' is not a valid " + what + " name.");
  }
}

}  // namespace

TableDef::TableDef(std::shared_ptr<Connection> connection, std::string name)
    : m_connection(std::move(connection)), m_name(std::move(name)) {
  // Tests the member, since the parameter has been moved from.
  CheckName(m_name, "table");
}

void TableDef::CreateField(const std::string& name, int type, int size) {
  CheckName(name, "field");
  if (!IsFieldType(type)) {
    throw DaoError(daoerror::kInvalidArgument, "Invalid field data type " + std::to_string(type) +
                                                   " for field '" + name + "'.");
  }
  for (const ColumnInfo& field : m_fields) {
    if (sql::NamesEqual(field.name, name)) {
      throw DaoError(daoerror::kFieldDefinedTwice,
                     "Cannot define field '" + name + "' more than once.");
    }
  }
  // The cast relies on the IsFieldType test above. Size stays 0 except for text, and the field
  // joins the list only after the last check, so a refused one leaves the list unchanged.
  ColumnInfo field{name, static_cast<ColumnType>(type), 0};
  if (type == dbText) {
    if (size < 0 || size > 255) {
      throw DaoError(daoerror::kInvalidArgument,
                     "Invalid size " + std::to_string(size) + " for text field '" + name + "'.");
    }
    field.size = static_cast<std::uint16_t>(size == 0 ? 50 : size);
  }
  m_fields.push_back(field);
}

void TableDef::Append() {
  if (!m_connection || !m_connection->IsOpen()) {
    throw DaoError(daoerror::kObjectClosed, "Object invalid or no longer set: the database is closed.");
  }
  // Comes before the empty-list test: Close() clears the fields, and a table already appended
  // should still be reported as existing.
  if (m_appended) {
    throw DaoError(daoerror::kTableExists, "Table '" + m_name + "' already exists.");
  }
  if (m_fields.empty()) {
    throw DaoError(daoerror::kNoFieldDefined,
                   "No field defined--cannot append table '" + m_name + "'.");
  }
  DatabaseAccess& access = *m_connection->access;
  if (access.IsReadOnly()) {
    throw DaoError(daoerror::kReadOnly, "Cannot update. Database or object is read-only.");
  }
  for (const std::string& existing : access.TableNames()) {
    if (sql::NamesEqual(existing, m_name)) {
      throw DaoError(daoerror::kTableExists, "Table '" + m_name + "' already exists.");
    }
  }
  access.CreateTable(m_name, m_fields);
  // Set only after CreateTable returned, so a failed attempt can be repeated.
  m_appended = true;
}

}  // namespace jet::dao
