#pragma once

#include <filesystem>
#include <string_view>

#include "jet/dao/DaoConstants.h"
#include "jet/dao/Database.h"
#include "jet/dao/TableAccess.h"

namespace jet::dao {

// DAO's engine object: makes and opens databases on a storage engine (the Jet 4.0 file
// engine in the programs, an in-memory one in tests).
class DBEngine {
 public:
  explicit DBEngine(StorageEngine& storage) : m_storage(storage) {}

  // locale: a collating order such as dbLangGeneral (";LANGID=0x0409;CP=1252;COUNTRY=0").
  // options: dbVersion40 (or 0, which means the same); other versions and encryption are
  // refused. Throws jet::Error (FileExists) when the path is taken.
  Database CreateDatabase(const std::filesystem::path& path, std::string_view locale,
                          int options = dbVersion40);
  // connect: "" (no connect string); anything else is refused. Throws jet::Error
  // (FileMissing, NotJet4, Damaged) from the engine.
  Database OpenDatabase(const std::filesystem::path& path, bool exclusive = false,
                        bool readOnly = false, std::string_view connect = "");

 private:
  StorageEngine& m_storage;
};

}  // namespace jet::dao
