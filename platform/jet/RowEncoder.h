#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "jet/Format.h"
#include "jet/Value.h"

namespace jet {

// Builds the stored form of one row: column count, fixed area, variable data, the
// reversed table of variable offsets and the null mask. values[i] belongs to
// table.columns[i]; a Null value leaves the column null (a Boolean is false instead).
// minimumSize pads the row with zeros in front of its trailer, which is how a shorter row
// is written into the slot of a longer one without moving other rows.
//
// Throws jet::Error (Usage) when a value does not fit its column (wrong kind, text or
// binary longer than the column allows) and (Unsupported) for a long value that would not
// fit inline or a row longer than a page can hold.
std::vector<std::uint8_t> EncodeRow(const TableDefinition& table, std::span<const Value> values,
                                    std::size_t minimumSize = 0);

// The largest row a data page takes (Jet's own limit).
inline constexpr std::size_t kMaxRowSize = 4060;

}  // namespace jet
