/*
 * Connects the DAO layer's storage interface to Jet files by way of a reader, a page store and
 * table writers. EngineStorage opens an EngineFile, which the database, its tables and their
 * cursors hold by shared_ptr, so it stays usable while one of them lives. Scans use the reader;
 * appends, updates and new tables go through EngineFile, whose first change opens the page store
 * and swaps the reader for one over that store. Readers taken from then on see written pages,
 * while a cursor opened earlier keeps the reader it began with.
 */
#include "jet/dao/EngineStorage.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jet/CatalogWriter.h"
#include "jet/DatabaseCreator.h"
#include "jet/DatabaseReader.h"
#include "jet/Error.h"
#include "jet/TableScanner.h"
#include "jet/TableWriter.h"
#include "system/OleDate.h"

namespace jet {
namespace {

// The reader's view of the pages the writer holds, so that rows and pages just written
// are seen at once (the writer's page count grows with the file).
class StorePages final : public PageSource {
 public:
  explicit StorePages(std::shared_ptr<FilePageStore> store) : m_store(std::move(store)) {}
  std::uint32_t PageCount() const override { return m_store->PageCount(); }
  void ReadPage(std::uint32_t n, std::span<std::uint8_t> out) const override {
    // Valid pages run from 0 to PageCount() - 1: in a file of 10 pages, page 10 is already
    // refused.
    if (n >= m_store->PageCount()) {
      ThrowDamaged(n, "lies beyond the end of the file (" + std::to_string(m_store->PageCount()) +
                          " pages)");
    }
    m_store->Read(n, 0, out);
  }

 private:
  std::shared_ptr<FilePageStore> m_store;
};

// Folds only ASCII A to Z, whatever the process locale; the bytes of multi-byte UTF-8 characters
// pass through unchanged.
std::string Lower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// One open file: the current reader, and once something was written, the page store and
// one writer per table (a writer remembers the table's current page, so there must be
// only one for each table).
class EngineFile {
 public:
  // Opens just the reader, even for a read-write database; m_store stays null until
  // OpenForWriting. The clock is held by reference and must outlive this object.
  EngineFile(std::filesystem::path path, bool readOnly, SyncPolicy policy, const sys::Clock& clock)
      : m_path(std::move(path)),
        m_readOnly(readOnly),
        m_policy(policy),
        m_clock(clock),
        m_reader(std::make_shared<DatabaseReader>(DatabaseReader::Open(m_path))) {}

  bool IsReadOnly() const { return m_readOnly; }
  std::shared_ptr<const DatabaseReader> Reader() const { return m_reader; }

  // Makes the table's writer on first use and keeps it as long as the file object. The key is
  // lower-cased so that "Jobs" and "JOBS" share one writer. The returned reference stays valid
  // when other writers are added, since the map owns each through a pointer.
  TableWriter& Writer(const std::string& table) {
    // Must come before ReadTable, so that the definition is read through the store the writer is
    // going to change.
    OpenForWriting();
    auto found = m_writers.find(Lower(table));
    if (found == m_writers.end()) {
      found = m_writers.emplace(Lower(table),
                                std::make_unique<TableWriter>(*m_store, m_reader->ReadTable(table)))
                  .first;
    }
    return *found->second;
  }

  void CreateTable(std::string_view name, const std::vector<ColumnInfo>& columns) {
    OpenForWriting();
    std::vector<NewColumn> newColumns;
    for (const ColumnInfo& column : columns) {
      newColumns.push_back(NewColumn{column.name, column.type, column.size});
    }
    CatalogWriter catalog(*m_store, m_reader->ReadTable("MSysObjects"), m_reader->ReadTable("MSysACEs"));
    catalog.CreateTable(name, newColumns, sys::OleDateNow(m_clock));
    // The catalog has a new row; read it again.
    m_reader = std::make_shared<DatabaseReader>(std::make_unique<StorePages>(m_store));
  }

 private:
  void OpenForWriting() {
    if (m_readOnly) {
      throw Error(Error::Kind::Usage, "the database " + m_path.string() + " is open read-only");
    }
    if (m_store) return;
    // If the store cannot be opened, the exception leaves m_store null and m_reader as it was:
    // reading goes on and the next change tries again.
    m_store = std::make_shared<FilePageStore>(m_path, m_policy);
    m_reader = std::make_shared<DatabaseReader>(std::make_unique<StorePages>(m_store));
  }

  std::filesystem::path m_path;
  bool m_readOnly;
  SyncPolicy m_policy;
  const sys::Clock& m_clock;
  std::shared_ptr<FilePageStore> m_store;
  std::shared_ptr<DatabaseReader> m_reader;
  std::map<std::string, std::unique_ptr<TableWriter>> m_writers;
};

// Walks the rows of one table and rewrites the row it stands on. Members are initialised in
// declaration order, and m_scanner is built from m_reader and m_table, so it must stay declared
// after both.
class EngineCursor final : public RowCursor {
 public:
  EngineCursor(std::shared_ptr<EngineFile> file, std::shared_ptr<const TableDefinition> table,
               std::string tableName)
      : m_file(std::move(file)),
        m_reader(m_file->Reader()),
        m_table(std::move(table)),
        m_tableName(std::move(tableName)),
        m_scanner(m_reader->Scan(*m_table)) {}

  bool Next() override { return m_scanner.Next(m_row); }
  const std::vector<Value>& Current() const override { return m_row; }
  // Call it only after Next() has returned true, since the write goes to the scanner's position.
  // The kept row is replaced after the write, so a failed update leaves Current() with the old
  // values.
  void UpdateCurrent(const std::vector<Value>& row) override {
    m_file->Writer(m_tableName).Update(m_scanner.Position(), row);
    m_row = row;
  }

 private:
  std::shared_ptr<EngineFile> m_file;
  std::shared_ptr<const DatabaseReader> m_reader;  // the scanner reads its pages
  std::shared_ptr<const TableDefinition> m_table;
  std::string m_tableName;
  TableScanner m_scanner;
  std::vector<Value> m_row;
};

class EngineTable final : public TableAccess {
 public:
  // Reads the definition once and shares it with the cursors that Scan() makes. The initialisers
  // use m_file, not the moved-from parameter, so m_file must stay declared before m_table.
  EngineTable(std::shared_ptr<EngineFile> file, const CatalogEntry& entry)
      : m_file(std::move(file)),
        m_name(entry.name),
        m_table(std::make_shared<TableDefinition>(m_file->Reader()->ReadTable(entry.name))) {
    for (const ColumnDef& column : m_table->columns) {
      // A text column's length is in bytes, two for each character, so a length of 100 gives a
      // size of 50. Other types get 0.
      const auto size = column.type == ColumnType::Text ? static_cast<std::uint16_t>(column.length / 2)
                                                        : std::uint16_t{0};
      m_columns.push_back(ColumnInfo{column.name, column.type, size});
    }
  }

  const std::string& Name() const override { return m_name; }
  const std::vector<ColumnInfo>& Columns() const override { return m_columns; }
  std::unique_ptr<RowCursor> Scan() override {
    return std::make_unique<EngineCursor>(m_file, m_table, m_name);
  }
  void Append(const std::vector<Value>& row) override { m_file->Writer(m_name).Append(row); }

 private:
  std::shared_ptr<EngineFile> m_file;
  std::string m_name;
  std::shared_ptr<const TableDefinition> m_table;
  std::vector<ColumnInfo> m_columns;
};

class EngineDatabase final : public DatabaseAccess {
 public:
  explicit EngineDatabase(std::shared_ptr<EngineFile> file) : m_file(std::move(file)) {}

  bool IsReadOnly() const override { return m_file->IsReadOnly(); }
  std::vector<std::string> TableNames() override { return m_file->Reader()->UserTableNames(); }
  std::unique_ptr<TableAccess> OpenTable(std::string_view name) override {
    const CatalogEntry* entry = m_file->Reader()->FindTable(name);
    if (entry == nullptr) {
      throw Error(Error::Kind::Usage, "The database has no table '" + std::string(name) + "'.");
    }
    // The table copies the name out of the entry and keeps no pointer to it, so a later change of
    // reader does not affect it.
    return std::make_unique<EngineTable>(m_file, *entry);
  }
  void CreateTable(std::string_view name, const std::vector<ColumnInfo>& columns) override {
    m_file->CreateTable(name, columns);
  }

 private:
  std::shared_ptr<EngineFile> m_file;
};

// ";LANGID=0x0409;CP=1252;COUNTRY=0" -> "0x0409".
std::string LocalePart(std::string_view locale, std::string_view key) {
  // Searching a lower-cased copy lets keys match in either case; the returned part is lower-case
  // too.
  const std::string lower = Lower(locale);
  const std::string wanted = ";" + Lower(key) + "=";
  const std::size_t at = lower.find(wanted);
  if (at == std::string::npos) return "";
  const std::size_t start = at + wanted.size();
  // With the locale above and the key LANGID, the match is at 0, the value starts at 8 and the
  // next ';' is at 14, so 6 characters are taken. For the last part find() gives npos, and the
  // still huge count makes substr run to the end.
  return lower.substr(start, lower.find(';', start) - start);
}

}  // namespace

EngineStorage::EngineStorage(const sys::Clock& clock, SyncPolicy policy)
    : m_clock(clock), m_policy(policy) {}

std::unique_ptr<DatabaseAccess> EngineStorage::Create(const std::filesystem::path& path,
                                                      std::string_view locale) {
  const std::string language = LocalePart(locale, "LANGID");
  const std::string codePage = LocalePart(locale, "CP");
  // A missing CP part is accepted, a missing LANGID part is not. The test comes before
  // CreateDatabase, so no file is made for a refused locale.
  if (language != "0x0409" || (!codePage.empty() && codePage != "1252")) {
    throw Error(Error::Kind::Unsupported, "Only the General sort order (LANGID=0x0409;CP=1252) "
                                          "can be created; asked for '" + std::string(locale) + "'.");
  }
  CreateDatabase(path, sys::OleDateNow(m_clock));
  // The new file is opened like an existing one, so it too has only a reader until its first
  // change.
  return Open(path, false, false);
}

std::unique_ptr<DatabaseAccess> EngineStorage::Open(const std::filesystem::path& path, bool,
                                                    bool readOnly) {
  return std::make_unique<EngineDatabase>(
      std::make_shared<EngineFile>(path, readOnly, m_policy, m_clock));
}

}  // namespace jet
