#pragma once

#include <vector>

#include "jet/ByteReader.h"
#include "jet/Format.h"
#include "jet/LongValueReader.h"
#include "jet/Value.h"

namespace jet {

// Decodes one stored row into one Value per column of table.columns (same order).
// Columns are found by their column number, fixed offset and variable index, so rows
// written before columns were added or deleted decode correctly: a column the row does
// not have is null (a Boolean false). Every offset is checked against the row; a row
// that contradicts itself throws jet::Error (Damaged) naming its page.
//
// wanted, when not empty, has one flag per column: columns not wanted come back null
// without being looked at, so a damaged value in a column nobody asked for (or the cost
// of reading a long value) does not stand in the way of the others.
std::vector<Value> DecodeRow(const TableDefinition& table, const ByteReader& row,
                             LongValueReader& longValues, const std::vector<bool>& wanted = {});

}  // namespace jet
