#pragma once

#include <string_view>

#include "jet/sql/Statement.h"

namespace jet::sql {

// Parses the SELECT statements the records use:
//
//   select-stmt  := SELECT select-list FROM table [, table] [WHERE condition {AND condition}] [;]
//   select-list  := * | item {, item}
//   item         := (column | aggregate ( column | * )) [AS name]
//   aggregate    := AVG | COUNT | MAX | MIN          (only COUNT takes *)
//   column       := name [. name]
//   condition    := column op number | number op column
//   op           := < | <= | > | >= | = | <>
//   number       := [+|-] digits [. digits] [E [+|-] digits]
//
// Keywords and names are case-insensitive. Anything outside this grammar throws SqlError
// naming what was expected and where.
SelectStatement Parse(std::string_view statement);

}  // namespace jet::sql
