#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jet/dao/TableAccess.h"

namespace jet::dao {

struct Connection;

// A new table being defined: fields are collected, then Append() creates the table in
// the database in one step.
class TableDef {
 public:
  const std::string& GetName() const { return m_name; }
  const std::vector<ColumnInfo>& GetFields() const { return m_fields; }

  // type: a DataTypeEnum value. size: characters for dbText (0 gives 50, at most 255);
  // ignored by the fixed-size types. Throws DaoError for an unknown type, a bad size or a
  // name used twice.
  void CreateField(const std::string& name, int type, int size = 0);
  // Creates the table. Throws DaoError when it has no fields, the name is taken or the
  // database is read-only or closed.
  void Append();
  void Close() { m_fields.clear(); }

 private:
  friend class Database;
  TableDef(std::shared_ptr<Connection> connection, std::string name);

  std::shared_ptr<Connection> m_connection;
  std::string m_name;
  std::vector<ColumnInfo> m_fields;
  bool m_appended = false;
};

}  // namespace jet::dao
