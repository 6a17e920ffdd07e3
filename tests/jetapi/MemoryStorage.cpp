/*
 * Implements the storage interfaces over plain vectors, so that the layers above can be run
 * without a real file. The storage maps a path to a shared file, a database handle hands out
 * tables from that file, and a table hands out cursors over its rows. Handles and cursors hold
 * shared pointers to the same data, so a write through one is seen by later reads through another,
 * and the data outlives every handle while the storage keeps its map entry. Create must come
 * before Open for a given path.
 */
#include "MemoryStorage.h"

#include "jet/Error.h"
#include "jet/sql/NameCompare.h"

namespace jettest {
namespace {

class MemoryCursor final : public jet::RowCursor {
 public:
  explicit MemoryCursor(std::shared_ptr<MemoryTableData> table) : m_table(std::move(table)) {}

  bool Next() override {
    ++m_index;
    // The index starts at the largest size_t, so the first increment wraps to 0 and lands on the
    // first row. With no rows, 0 >= 0 ends the scan at once.
    if (m_index >= m_table->rows.size()) {
      // Holding the index at the row count keeps it from running further on repeated calls.
      m_index = m_table->rows.size();
      return false;
    }
    // The row is copied, so the reference from Current() does not point into the rows vector,
    // which may reallocate when a row is appended.
    m_current = m_table->rows[m_index];
    return true;
  }
  const std::vector<jet::Value>& Current() const override { return m_current; }
  void UpdateCurrent(const std::vector<jet::Value>& row) override {
    // at() throws std::out_of_range when the cursor has not reached a row yet, since the index is
    // then the largest size_t.
    m_table->rows.at(m_index) = row;
    // Keeps the copy in step with the table, so Current() shows the new values without another
    // Next().
    m_current = row;
  }

 private:
  std::shared_ptr<MemoryTableData> m_table;
  std::size_t m_index = static_cast<std::size_t>(-1);
  std::vector<jet::Value> m_current;
};

class MemoryTable final : public jet::TableAccess {
 public:
  explicit MemoryTable(std::shared_ptr<MemoryTableData> table) : m_table(std::move(table)) {}
  const std::string& Name() const override { return m_table->name; }
  const std::vector<jet::ColumnInfo>& Columns() const override { return m_table->columns; }
  std::unique_ptr<jet::RowCursor> Scan() override { return std::make_unique<MemoryCursor>(m_table); }
  void Append(const std::vector<jet::Value>& row) override {
    // Rows are matched to columns by position, so a row must hold exactly one value per column,
    // nulls included.
    if (row.size() != m_table->columns.size()) {
      throw jet::Error(jet::Error::Kind::Usage, "row has the wrong number of values");
    }
    m_table->rows.push_back(row);
  }

 private:
  std::shared_ptr<MemoryTableData> m_table;
};

class MemoryDatabase final : public jet::DatabaseAccess {
 public:
  // The flag is only reported through IsReadOnly(); refusing writes is left to the caller.
  MemoryDatabase(std::shared_ptr<MemoryFile> file, bool readOnly)
      : m_file(std::move(file)), m_readOnly(readOnly) {}

  bool IsReadOnly() const override { return m_readOnly; }
  std::vector<std::string> TableNames() override {
    std::vector<std::string> names;
    for (const auto& table : m_file->tables) names.push_back(table->name);
    return names;
  }
  std::unique_ptr<jet::TableAccess> OpenTable(std::string_view name) override {
    for (const auto& table : m_file->tables) {
      // The new handle shares the table data, so it sees rows appended through earlier handles.
      if (jet::sql::NamesEqual(table->name, name)) return std::make_unique<MemoryTable>(table);
    }
    throw jet::Error(jet::Error::Kind::Usage, "no table '" + std::string(name) + "'");
  }
  void CreateTable(std::string_view name, const std::vector<jet::ColumnInfo>& columns) override {
    auto table = std::make_shared<MemoryTableData>();
    table->name = std::string(name);
    table->columns = columns;
    m_file->tables.push_back(std::move(table));
  }

 private:
  std::shared_ptr<MemoryFile> m_file;
  bool m_readOnly;
};

}  // namespace

std::unique_ptr<jet::DatabaseAccess> MemoryStorage::Create(const std::filesystem::path& path,
                                                           std::string_view) {
  // The key is the path text as given, so two spellings of one location count as different files.
  if (m_files.contains(path.string())) {
    throw jet::Error(jet::Error::Kind::FileExists, "file exists: " + path.string());
  }
  auto file = std::make_shared<MemoryFile>();
  m_files[path.string()] = file;
  // The map and the handle share the file, which is why the tables are still there when the handle
  // is gone.
  return std::make_unique<MemoryDatabase>(file, false);
}

std::unique_ptr<jet::DatabaseAccess> MemoryStorage::Open(const std::filesystem::path& path, bool,
                                                         bool readOnly) {
  const auto found = m_files.find(path.string());
  if (found == m_files.end()) {
    throw jet::Error(jet::Error::Kind::FileMissing, "file missing: " + path.string());
  }
  return std::make_unique<MemoryDatabase>(found->second, readOnly);
}

}  // namespace jettest
