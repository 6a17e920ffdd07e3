#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/dao/DaoConstants.h"
#include "jet/dao/Recordset.h"
#include "jet/dao/TableDef.h"

namespace jet::dao {

struct Connection;

// An open database file (DAO's Database object). Made by DBEngine. Moving it moves the
// connection; Close() (or destruction) closes every recordset opened from it, then the
// file.
class Database {
 public:
  Database() = default;  // not open
  Database(Database&&) noexcept = default;
  Database& operator=(Database&&) noexcept;
  ~Database();

  bool IsOpen() const;
  const std::filesystem::path& GetName() const;
  bool IsReadOnly() const;
  std::vector<std::string> GetTableNames() const;

  TableDef CreateTableDef(const std::string& name);
  // Runs a SELECT of the supported subset (see jet/sql/Parser.h) as a dynaset. Throws
  // sql::SqlError for a statement outside it, DaoError for another type than a dynaset.
  Recordset OpenRecordset(std::string_view sql, int type = dbOpenDynaset);

  void Close();

 private:
  friend class DBEngine;
  explicit Database(std::shared_ptr<Connection> connection);
  Connection& Open() const;

  std::shared_ptr<Connection> m_connection;
};

}  // namespace jet::dao
