#pragma once

#include <memory>

#include "jet/dao/Query.h"

namespace jet {

// The three ways a query runs: rows of one table, the cross product of two tables, and
// the single row of aggregates over all matching rows.
std::unique_ptr<QueryCursor> OpenTableCursor(const Query& query);
std::unique_ptr<QueryCursor> OpenJoinCursor(const Query& query);
std::unique_ptr<QueryCursor> OpenAggregateCursor(const Query& query);

}  // namespace jet
