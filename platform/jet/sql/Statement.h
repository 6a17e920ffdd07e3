#pragma once

#include <optional>
#include <string>
#include <vector>

namespace jet::sql {

// A column as the statement names it: "read_value" or "read.read_value".
struct ColumnRef {
  std::string table;  // empty when not qualified
  std::string column;
};

enum class Aggregate { None, Avg, Count, Max, Min };

// One entry of the select list: a column, or an aggregate over a column (count also over
// "*"), with the name the result column is given.
struct SelectItem {
  Aggregate aggregate = Aggregate::None;
  std::optional<ColumnRef> column;  // empty only for count(*)
  std::string alias;                // empty when the statement gives none
};

enum class Comparison { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

// column <op> literal; a statement written "5 > read_value" is stored turned round.
struct Condition {
  ColumnRef column;
  Comparison op = Comparison::Equal;
  double literal = 0.0;
};

struct SelectStatement {
  bool selectAll = false;              // "select *"
  std::vector<SelectItem> items;       // empty when selectAll
  std::vector<std::string> tables;     // one, or two for a cross join
  std::vector<Condition> where;        // all must hold ("and")

  bool HasAggregates() const {
    for (const SelectItem& item : items) {
      if (item.aggregate != Aggregate::None) return true;
    }
    return false;
  }
};

}  // namespace jet::sql
