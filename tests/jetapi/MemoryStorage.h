#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jet/dao/TableAccess.h"

namespace jettest {

// Tables held in memory, keyed by path, for testing the DAO and query layers without
// the file engine. Shares its tables between every open of the same path, so a test can
// write through one Database and read through another.
struct MemoryTableData {
  std::string name;
  std::vector<jet::ColumnInfo> columns;
  std::vector<std::vector<jet::Value>> rows;
};

struct MemoryFile {
  std::vector<std::shared_ptr<MemoryTableData>> tables;
};

class MemoryStorage final : public jet::StorageEngine {
 public:
  std::unique_ptr<jet::DatabaseAccess> Create(const std::filesystem::path& path,
                                              std::string_view locale) override;
  std::unique_ptr<jet::DatabaseAccess> Open(const std::filesystem::path& path, bool exclusive,
                                            bool readOnly) override;

  MemoryFile& File(const std::filesystem::path& path) { return *m_files.at(path.string()); }

 private:
  std::map<std::string, std::shared_ptr<MemoryFile>> m_files;
};

}  // namespace jettest
