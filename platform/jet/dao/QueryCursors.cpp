#include "jet/dao/QueryCursors.h"

#include <cmath>
#include <cstdint>

namespace jet {
namespace {

bool Holds(double value, sql::Comparison op, double literal) {
  switch (op) {
    case sql::Comparison::Less: return value < literal;
    case sql::Comparison::LessEqual: return value <= literal;
    case sql::Comparison::Greater: return value > literal;
    case sql::Comparison::GreaterEqual: return value >= literal;
    case sql::Comparison::Equal: return value == literal;
    case sql::Comparison::NotEqual: return value != literal;
  }
  return false;
}

// rows[t] is the current row of table t. A null never satisfies a comparison.
bool Matches(const Query& query, const std::vector<const std::vector<Value>*>& rows) {
  for (const Query::BoundCondition& condition : query.Conditions()) {
    const Value& value = (*rows[condition.column.table])[condition.column.column];
    if (value.IsNull() || !Holds(value.ToNumber(), condition.op, condition.literal)) return false;
  }
  return true;
}

void Project(const Query& query, const std::vector<const std::vector<Value>*>& rows,
             std::vector<Value>& out) {
  out.clear();
  for (const Query::BoundItem& item : query.Items()) {
    out.push_back((*rows[item.column->table])[item.column->column]);
  }
}

class TableCursor final : public QueryCursor {
 public:
  explicit TableCursor(const Query& query) : m_query(query), m_rows(query.Table(0).Scan()) {}

  bool Next() override {
    while (m_rows->Next()) {
      const std::vector<const std::vector<Value>*> rows{&m_rows->Current()};
      if (Matches(m_query, rows)) {
        Project(m_query, rows, m_current);
        return true;
      }
    }
    return false;
  }

  const std::vector<Value>& Current() const override { return m_current; }
  RowCursor* Source() override { return m_rows.get(); }
  void Refresh() override { Project(m_query, {&m_rows->Current()}, m_current); }

 private:
  const Query& m_query;
  std::unique_ptr<RowCursor> m_rows;
  std::vector<Value> m_current;
};

// Every row of the first table with every row of the second, the second scanned again
// for each row of the first. The records join a reading table with a one-row date
// table, so the inner scan is short.
class JoinCursor final : public QueryCursor {
 public:
  explicit JoinCursor(const Query& query) : m_query(query), m_outer(query.Table(0).Scan()) {}

  bool Next() override {
    for (;;) {
      if (!m_onOuterRow) {
        if (!m_outer->Next()) return false;
        m_onOuterRow = true;
        m_innerIndex = 0;
        LoadInnerRows();
      }
      while (m_innerIndex < m_innerRows.size()) {
        const std::vector<const std::vector<Value>*> rows{&m_outer->Current(), &m_innerRows[m_innerIndex++]};
        if (Matches(m_query, rows)) {
          Project(m_query, rows, m_current);
          return true;
        }
      }
      m_onOuterRow = false;
    }
  }

  const std::vector<Value>& Current() const override { return m_current; }
  RowCursor* Source() override { return nullptr; }
  void Refresh() override {}

 private:
  // The inner table is read once per cursor, when the first outer row is reached: a new
  // scan for every outer row would read it again a million times for a million rows. The
  // join is read-only, so a copy taken at that moment is what the cursor shows.
  void LoadInnerRows() {
    if (m_innerLoaded) return;
    m_innerLoaded = true;
    const std::unique_ptr<RowCursor> inner = m_query.Table(1).Scan();
    while (inner->Next()) m_innerRows.push_back(inner->Current());
  }

  const Query& m_query;
  std::unique_ptr<RowCursor> m_outer;
  std::vector<std::vector<Value>> m_innerRows;
  std::size_t m_innerIndex = 0;
  bool m_innerLoaded = false;
  bool m_onOuterRow = false;
  std::vector<Value> m_current;
};

// Running state of one aggregate.
// The sum is compensated (Neumaier) so that the average of millions of 12-digit readings
// keeps their digits instead of collecting rounding error from each addition.
struct Accumulator {
  std::int64_t count = 0;
  double sum = 0.0;
  double compensation = 0.0;
  Value best;  // max or min so far, in the column's own type
  double bestNumber = 0.0;

  void Add(double x) {
    const double t = sum + x;
    compensation += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
    sum = t;
  }
  double Total() const { return sum + compensation; }
};

Value Finish(sql::Aggregate aggregate, const Accumulator& acc) {
  switch (aggregate) {
    case sql::Aggregate::Count:
      return Value::FromInt32(static_cast<std::int32_t>(acc.count));
    case sql::Aggregate::Avg:
      return acc.count == 0 ? Value()
                            : Value::FromDouble(acc.Total() / static_cast<double>(acc.count));
    case sql::Aggregate::Max:
    case sql::Aggregate::Min:
      return acc.best;
    case sql::Aggregate::None:
      break;
  }
  return Value();
}

void Accumulate(const Query::BoundItem& item, const std::vector<const std::vector<Value>*>& rows,
                Accumulator& acc) {
  if (!item.column) {  // count(*)
    ++acc.count;
    return;
  }
  const Value& value = (*rows[item.column->table])[item.column->column];
  if (value.IsNull()) return;
  ++acc.count;
  if (item.aggregate == sql::Aggregate::Count) return;
  const double number = value.ToNumber();
  if (item.aggregate == sql::Aggregate::Avg) {
    acc.Add(number);
  } else if (acc.best.IsNull() ||
             (item.aggregate == sql::Aggregate::Max && number > acc.bestNumber) ||
             (item.aggregate == sql::Aggregate::Min && number < acc.bestNumber)) {
    acc.best = value;
    acc.bestNumber = number;
  }
}

// One row of aggregates over the matching rows (of one table or of the cross product).
// Counts are nulls-excluded; avg, max and min of no values are null.
class AggregateCursor final : public QueryCursor {
 public:
  explicit AggregateCursor(const Query& query) : m_query(query) {}

  bool Next() override {
    if (m_done) return false;
    m_done = true;
    std::vector<Accumulator> accumulators(m_query.Items().size());
    const auto add = [&](const std::vector<const std::vector<Value>*>& rows) {
      if (!Matches(m_query, rows)) return;
      for (std::size_t i = 0; i < accumulators.size(); ++i) {
        Accumulate(m_query.Items()[i], rows, accumulators[i]);
      }
    };
    std::unique_ptr<RowCursor> outer = m_query.Table(0).Scan();
    while (outer->Next()) {
      if (m_query.TableCount() == 1) {
        add({&outer->Current()});
        continue;
      }
      std::unique_ptr<RowCursor> inner = m_query.Table(1).Scan();
      while (inner->Next()) add({&outer->Current(), &inner->Current()});
    }
    for (std::size_t i = 0; i < accumulators.size(); ++i) {
      m_current.push_back(Finish(m_query.Items()[i].aggregate, accumulators[i]));
    }
    return true;
  }

  const std::vector<Value>& Current() const override { return m_current; }
  RowCursor* Source() override { return nullptr; }
  void Refresh() override {}

 private:
  const Query& m_query;
  bool m_done = false;
  std::vector<Value> m_current;
};

}  // namespace

std::unique_ptr<QueryCursor> OpenTableCursor(const Query& query) {
  return std::make_unique<TableCursor>(query);
}
std::unique_ptr<QueryCursor> OpenJoinCursor(const Query& query) {
  return std::make_unique<JoinCursor>(query);
}
std::unique_ptr<QueryCursor> OpenAggregateCursor(const Query& query) {
  return std::make_unique<AggregateCursor>(query);
}

}  // namespace jet
