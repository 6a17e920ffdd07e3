#include "jet/DatabaseWriter.h"

#include "jet/DatabaseReader.h"

namespace jet {

DatabaseWriter::DatabaseWriter(const std::filesystem::path& path, SyncPolicy policy)
    : m_path(path), m_store(path, policy) {
  DatabaseReader::Open(path);  // refuses files that are not Jet 4.0 before anything is written
}

TableDefinition DatabaseWriter::ReadDefinition(std::string_view name) const {
  // The catalog is read afresh each time, so tables created through this writer are found.
  return DatabaseReader::Open(m_path).ReadTable(name);
}

TableDefinition DatabaseWriter::CreateTable(std::string_view name,
                                            const std::vector<NewColumn>& columns, double now) {
  CatalogWriter catalog(m_store, ReadDefinition("MSysObjects"), ReadDefinition("MSysACEs"));
  return catalog.CreateTable(name, columns, now);
}

TableWriter DatabaseWriter::OpenTable(std::string_view name) {
  return TableWriter(m_store, ReadDefinition(name));
}

}  // namespace jet
