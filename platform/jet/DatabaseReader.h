#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/Catalog.h"
#include "jet/DatabaseHeader.h"
#include "jet/Format.h"
#include "jet/PageSource.h"
#include "jet/TableScanner.h"
#include "jet/Value.h"

namespace jet {

// Read access to a Jet 4.0 database: its header, its catalog, the definition of each
// table and its rows in stored order. Nothing is ever written. Encrypted databases (a
// non-zero key on page 0) are decrypted page by page.
//
//   jet::DatabaseReader db = jet::DatabaseReader::Open("DBfile_DB1.mdb");
//   jet::TableDefinition read = db.ReadTable("read");
//   jet::TableScanner rows = db.Scan(read);
//   for (std::vector<jet::Value> row; rows.Next(row);) { ... }
class DatabaseReader {
 public:
  // Throws jet::Error: FileMissing, NotJet4, Damaged (unreadable catalog), Io.
  static DatabaseReader Open(const std::filesystem::path& path);
  static DatabaseReader FromBytes(std::vector<std::uint8_t> bytes);
  explicit DatabaseReader(std::unique_ptr<PageSource> pages);

  const DatabaseHeader& Header() const { return m_header; }
  const PageSource& Pages() const { return *m_pages; }

  // The whole catalog, and the tables in it (system tables included).
  const std::vector<CatalogEntry>& Catalog() const { return m_catalog; }
  std::vector<CatalogEntry> Tables() const;
  std::vector<std::string> UserTableNames() const;

  // Case-insensitive, as Jet compares names; nullptr when there is no such table.
  const CatalogEntry* FindTable(std::string_view name) const;
  // Throws jet::Error (Usage) for an unknown table.
  TableDefinition ReadTable(std::string_view name) const;
  TableDefinition ReadTable(const CatalogEntry& entry) const;
  // The scanner refers to this reader's pages and to table; both must outlive it.
  TableScanner Scan(const TableDefinition& table) const { return TableScanner(*m_pages, table); }
  // Every row of a table at once; meant for small tables and tests.
  std::vector<std::vector<Value>> ReadAllRows(std::string_view name) const;

 private:
  std::unique_ptr<PageSource> m_pages;
  DatabaseHeader m_header;
  std::vector<CatalogEntry> m_catalog;
};

// ASCII case-insensitive equality, the comparison Jet uses for object names.
bool SameName(std::string_view a, std::string_view b);

}  // namespace jet
