#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jet/Format.h"
#include "jet/Value.h"

namespace jet {

// The sort key Jet stores in index pages for one row: for each column of the index a flag
// byte (value present / null, ascending / descending) and the value in a byte form whose
// byte order is the sort order. Text uses the General (legacy) sort order, 0x0409; this
// writer knows its codes for printable ASCII except the apostrophe and the hyphen, whose
// rules differ, and throws jet::Error (Unsupported) for other characters.
// values[i] belongs to table.columns[i].
std::vector<std::uint8_t> EncodeIndexKey(const TableDefinition& table, const RealIndexDef& index,
                                         std::span<const Value> values);

// A leaf entry: the key and the row it points at, the pointer big-endian (3-byte page,
// then the row number) so that entries with equal keys sort in row order.
std::vector<std::uint8_t> MakeLeafEntry(std::span<const std::uint8_t> key, RowPointer row);

}  // namespace jet
