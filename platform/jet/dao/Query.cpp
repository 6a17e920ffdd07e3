/*
 * Binds a parsed SELECT to the tables it names and picks the cursor that runs it. The constructor
 * opens the tables, then turns each column name into a pair of table and column index, so unknown
 * or ambiguous names fail before a row is read. The items, result columns and column names are
 * parallel lists with one entry for each result column and must grow together. Open() then chooses
 * the cursor from the aggregate flag and the number of tables.
 */
#include "jet/dao/Query.h"

#include "jet/dao/QueryCursors.h"
#include "jet/sql/NameCompare.h"
#include "jet/sql/SqlError.h"

namespace jet {
namespace {

bool IsNumeric(ColumnType type) {
  switch (type) {
    case ColumnType::Boolean:
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::Currency:
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::DateTime:
    case ColumnType::Numeric:
      return true;
    default:
      return false;
  }
}

std::string AggregateName(sql::Aggregate aggregate) {
  switch (aggregate) {
    case sql::Aggregate::Avg: return "avg";
    case sql::Aggregate::Count: return "count";
    case sql::Aggregate::Max: return "max";
    case sql::Aggregate::Min: return "min";
    case sql::Aggregate::None: break;
  }
  return "";
}

}  // namespace

// Tables are opened first and in statement order, because a BoundColumn refers to a table by its
// place in m_tables and Resolve searches that list.
Query::Query(const sql::SelectStatement& statement, DatabaseAccess& database) {
  for (const std::string& name : statement.tables) {
    m_tables.push_back(database.OpenTable(name));
  }
  m_aggregate = statement.HasAggregates();

  if (statement.selectAll) {
    for (std::size_t t = 0; t < m_tables.size(); ++t) {
      const std::vector<ColumnInfo>& columns = m_tables[t]->Columns();
      for (std::size_t c = 0; c < columns.size(); ++c) {
        m_items.push_back(BoundItem{sql::Aggregate::None, BoundColumn{t, c}});
        m_resultColumns.push_back(columns[c]);
      }
    }
    // A name that both tables have is told apart the way Jet does: by its table.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      // The comparison uses m_resultColumns, whose names stay bare, so both sides of a clash are
      // found: Id in Jobs and in Tests gives "Jobs.Id" and "Tests.Id". Only m_columnNames gets the
      // longer form.
      std::string name = m_resultColumns[i].name;
      for (std::size_t j = 0; j < m_items.size(); ++j) {
        if (i != j && sql::NamesEqual(name, m_resultColumns[j].name)) {
          name = m_tables[m_items[i].column->table]->Name() + "." + name;
          break;
        }
      }
      m_columnNames.push_back(name);
    }
  } else {
    for (std::size_t i = 0; i < statement.items.size(); ++i) AddItem(statement.items[i], i);
  }

  for (const sql::Condition& condition : statement.where) {
    const BoundColumn column = Resolve(condition.column);
    const ColumnInfo& info = m_tables[column.table]->Columns()[column.column];
    // The type is checked while binding, so a criterion on a text column fails even when the table
    // has no rows.
    if (!IsNumeric(info.type)) {
      throw sql::SqlError("Data type mismatch in criteria expression: column '" + info.name +
                          "' is not numeric.");
    }
    m_where.push_back(BoundCondition{column, condition.op, condition.literal});
  }
}

// Starts from a copy of the source column's description, then adjusts its type and name for the
// aggregate and alias. The three lists are extended only at the end, after the checks have passed.
void Query::AddItem(const sql::SelectItem& item, std::size_t position) {
  BoundItem bound{item.aggregate, std::nullopt};
  ColumnInfo result;
  if (item.column) {
    bound.column = Resolve(*item.column);
    result = m_tables[bound.column->table]->Columns()[bound.column->column];
  }
  switch (item.aggregate) {
    case sql::Aggregate::None:
      break;
    case sql::Aggregate::Count:
      // Count skips the numeric test, so it takes a text column too; its result is a Long whatever
      // the source type.
      result.type = ColumnType::Long;
      break;
    case sql::Aggregate::Avg:
    case sql::Aggregate::Max:
    case sql::Aggregate::Min:
      if (!IsNumeric(result.type)) {
        throw sql::SqlError("Cannot take " + AggregateName(item.aggregate) + " of column '" +
                            result.name + "': it is not numeric.");
      }
      // Max and Min keep the type of their column, so the maximum of a Date/Time column is still a
      // Date/Time.
      if (item.aggregate == sql::Aggregate::Avg) result.type = ColumnType::Double;
      break;
  }
  // Jet names an unnamed expression Expr1000, Expr1001, ... by its place in the list.
  if (!item.alias.empty()) {
    result.name = item.alias;
  } else if (item.aggregate != sql::Aggregate::None) {
    // The position starts at 0 and counts all items, not just the unnamed ones: an unnamed
    // aggregate in third place is Expr1002.
    result.name = "Expr" + std::to_string(1000 + position);
  }
  // A select list does not get the table prefix that selecting all columns adds, so the same
  // column name taken from two tables needs an alias on one of them.
  for (const std::string& existing : m_columnNames) {
    if (sql::NamesEqual(existing, result.name)) {
      throw sql::SqlError("The name '" + result.name + "' is used for two result columns.");
    }
  }
  m_items.push_back(bound);
  m_columnNames.push_back(result.name);
  m_resultColumns.push_back(result);
}

// A reference without a table name is looked up in all tables. The search goes on after the first
// hit, because a second one means the name is ambiguous and must be refused rather than settled by
// table order.
Query::BoundColumn Query::Resolve(const sql::ColumnRef& ref) const {
  std::optional<BoundColumn> found;
  for (std::size_t t = 0; t < m_tables.size(); ++t) {
    if (!ref.table.empty() && !sql::NamesEqual(ref.table, m_tables[t]->Name())) continue;
    const std::vector<ColumnInfo>& columns = m_tables[t]->Columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (!sql::NamesEqual(columns[c].name, ref.column)) continue;
      if (found) {
        throw sql::SqlError("The column '" + ref.column +
                            "' could refer to more than one table; name its table.");
      }
      found = BoundColumn{t, c};
    }
  }
  if (!found) {
    const std::string name = ref.table.empty() ? ref.column : ref.table + "." + ref.column;
    throw sql::SqlError("Unknown column '" + name + "'.");
  }
  return *found;
}

// Each index counts within the item's own table and does not say which table that is. An item
// without a column gives 0, the same as a table's first column.
std::vector<std::size_t> Query::SourceColumns() const {
  std::vector<std::size_t> columns;
  for (const BoundItem& item : m_items) columns.push_back(item.column ? item.column->column : 0);
  return columns;
}

std::unique_ptr<QueryCursor> Query::Open() {
  // Tested before the number of tables, so an aggregate over two tables also gets the aggregate
  // cursor.
  if (m_aggregate) return OpenAggregateCursor(*this);
  if (m_tables.size() == 2) return OpenJoinCursor(*this);
  return OpenTableCursor(*this);
}

}  // namespace jet
