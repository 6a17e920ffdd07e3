#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/dao/TableAccess.h"
#include "jet/sql/Statement.h"

namespace jet {

// Rows of a query, produced one at a time from the tables' scans so that a query over
// millions of rows holds only the current one.
class QueryCursor {
 public:
  virtual ~QueryCursor() = default;
  virtual bool Next() = 0;
  virtual const std::vector<Value>& Current() const = 0;
  // The table row behind the current result row, for queries that can be updated;
  // nullptr for the others.
  virtual RowCursor* Source() = 0;
  // Rebuilds Current() after the source row was rewritten.
  virtual void Refresh() = 0;
};

// A SELECT statement bound to the tables of one database: names resolved, "*" expanded,
// the result columns known. Open() may be called any number of times; each cursor starts
// before the first row.
class Query {
 public:
  struct BoundColumn {
    std::size_t table = 0;
    std::size_t column = 0;  // index into that table's columns
  };
  struct BoundCondition {
    BoundColumn column;
    sql::Comparison op = sql::Comparison::Equal;
    double literal = 0.0;
  };
  struct BoundItem {
    sql::Aggregate aggregate = sql::Aggregate::None;
    std::optional<BoundColumn> column;  // empty for count(*)
  };

  // Throws sql::SqlError for a name that is not there or a column an operation cannot
  // take, jet::Error from the engine.
  Query(const sql::SelectStatement& statement, DatabaseAccess& database);

  const std::vector<std::string>& ColumnNames() const { return m_columnNames; }
  // Column types of the result; count gives Long, avg gives Double.
  const std::vector<ColumnInfo>& ResultColumns() const { return m_resultColumns; }

  // One table, no aggregates: rows can be added and edited through the query.
  bool IsUpdatable() const { return m_tables.size() == 1 && !m_aggregate; }
  TableAccess& Table(std::size_t index) const { return *m_tables[index]; }
  std::size_t TableCount() const { return m_tables.size(); }
  // For an updatable query: the table column behind each result column.
  std::vector<std::size_t> SourceColumns() const;

  const std::vector<BoundItem>& Items() const { return m_items; }
  const std::vector<BoundCondition>& Conditions() const { return m_where; }

  std::unique_ptr<QueryCursor> Open();

 private:
  BoundColumn Resolve(const sql::ColumnRef& ref) const;
  void AddItem(const sql::SelectItem& item, std::size_t position);

  std::vector<std::unique_ptr<TableAccess>> m_tables;
  std::vector<BoundItem> m_items;
  std::vector<BoundCondition> m_where;
  bool m_aggregate = false;
  std::vector<std::string> m_columnNames;
  std::vector<ColumnInfo> m_resultColumns;
};

}  // namespace jet
