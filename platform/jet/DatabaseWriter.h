#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "jet/CatalogWriter.h"
#include "jet/Format.h"
#include "jet/PageStore.h"
#include "jet/TableWriter.h"

namespace jet {

// A database file open for changes: new tables, rows appended, rows rewritten. One writer
// per file at a time (an advisory lock enforces it); readers may look at the file
// meanwhile and see every change once the call that made it returns.
//
//   jet::CreateDatabase("DBfile_DB1.mdb", now);
//   jet::DatabaseWriter db("DBfile_DB1.mdb", jet::SyncPolicy::Durable);
//   db.CreateTable("read", {{"read_value", jet::ColumnType::Double},
//                           {"read_time", jet::ColumnType::DateTime}}, now);
//   jet::TableWriter read = db.OpenTable("read");
//   read.Append(std::vector{jet::Value::FromDouble(1.5), jet::Value::FromDate(0.25)});
class DatabaseWriter {
 public:
  // Throws jet::Error: FileMissing, NotJet4, Damaged, Io (also when another writer has
  // the file open).
  DatabaseWriter(const std::filesystem::path& path, SyncPolicy policy);

  // See CatalogWriter::CreateTable.
  TableDefinition CreateTable(std::string_view name, const std::vector<NewColumn>& columns, double now);

  // A writer for an existing table (system tables included). It refers to this object's
  // file, which must outlive it. Throws jet::Error (Usage) for an unknown table.
  TableWriter OpenTable(std::string_view name);

  PageStore& Store() { return m_store; }

 private:
  TableDefinition ReadDefinition(std::string_view name) const;

  std::filesystem::path m_path;
  FilePageStore m_store;
};

}  // namespace jet
