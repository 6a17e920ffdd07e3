#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "jet/dao/TableAccess.h"

namespace jet::dao {

class RecordsetState;

// One open database, shared by the Database object and everything opened from it.
// Closing the database closes those objects first (as DAO does) and then the file, so no
// recordset is left reading a closed file.
struct Connection {
  std::filesystem::path path;
  std::unique_ptr<DatabaseAccess> access;
  std::vector<std::weak_ptr<RecordsetState>> recordsets;

  bool IsOpen() const { return access != nullptr; }
  void Close();
};

}  // namespace jet::dao
