#include "jet/DatabaseReader.h"

#include <utility>

#include "jet/Error.h"
#include "jet/PageFile.h"
#include "jet/TableDefinitionReader.h"

namespace jet {

namespace {

// Pages of a database whose page 0 carries a key: every other page is RC4-encrypted.
class DecryptingPages final : public PageSource {
 public:
  DecryptingPages(std::unique_ptr<PageSource> inner, std::uint32_t key)
      : m_inner(std::move(inner)), m_key(key) {}
  std::uint32_t PageCount() const override { return m_inner->PageCount(); }
  void ReadPage(std::uint32_t n, std::span<std::uint8_t> out) const override {
    m_inner->ReadPage(n, out);
    DecryptPage(m_key, n, out);
  }

 private:
  std::unique_ptr<PageSource> m_inner;
  std::uint32_t m_key;
};

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

DatabaseReader DatabaseReader::Open(const std::filesystem::path& path) {
  return DatabaseReader(std::make_unique<PageFile>(PageFile::Open(path, PageFile::Access::ReadOnly)));
}

DatabaseReader DatabaseReader::FromBytes(std::vector<std::uint8_t> bytes) {
  return DatabaseReader(std::make_unique<PageFile>(PageFile::FromBytes(std::move(bytes))));
}

DatabaseReader::DatabaseReader(std::unique_ptr<PageSource> pages) : m_pages(std::move(pages)) {
  if (m_pages->PageCount() == 0) throw Error(Error::Kind::NotJet4, "not a Jet 4.0 file: too short");
  std::vector<std::uint8_t> page0(kPageSize);
  m_pages->ReadPage(0, page0);
  m_header = DecodeHeader(page0);
  if (m_header.databaseKey != 0) {
    m_pages = std::make_unique<DecryptingPages>(std::move(m_pages), m_header.databaseKey);
  }
  m_catalog = ReadCatalog(*m_pages);
}

std::vector<CatalogEntry> DatabaseReader::Tables() const {
  std::vector<CatalogEntry> tables;
  for (const CatalogEntry& entry : m_catalog) {
    if (entry.IsTable()) tables.push_back(entry);
  }
  return tables;
}

std::vector<std::string> DatabaseReader::UserTableNames() const {
  std::vector<std::string> names;
  for (const CatalogEntry& entry : m_catalog) {
    if (entry.IsTable() && !entry.IsSystemTable()) names.push_back(entry.name);
  }
  return names;
}

const CatalogEntry* DatabaseReader::FindTable(std::string_view name) const {
  for (const CatalogEntry& entry : m_catalog) {
    if (entry.IsTable() && SameName(entry.name, name)) return &entry;
  }
  return nullptr;
}

TableDefinition DatabaseReader::ReadTable(std::string_view name) const {
  const CatalogEntry* entry = FindTable(name);
  if (entry == nullptr) throw Error(Error::Kind::Usage, "no table named " + std::string(name));
  return ReadTable(*entry);
}

TableDefinition DatabaseReader::ReadTable(const CatalogEntry& entry) const {
  return ReadTableDefinition(*m_pages, entry.TdefPage());
}

std::vector<std::vector<Value>> DatabaseReader::ReadAllRows(std::string_view name) const {
  const TableDefinition table = ReadTable(name);
  TableScanner scanner = Scan(table);
  std::vector<std::vector<Value>> rows;
  for (std::vector<Value> row; scanner.Next(row);) rows.push_back(row);
  return rows;
}

}  // namespace jet
