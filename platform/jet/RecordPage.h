#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "jet/ByteReader.h"

namespace jet {

// Where row k of a data page lies: [start, end), from the row-offset table (row 0 ends at
// the end of the page, row k where row k-1 starts), with the entry's flag bits.
struct RowSlot {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint16_t flags = 0;
};

// Throws jet::Error (Damaged) for a row the page does not have or whose extent is not
// inside the page's row area.
RowSlot FindRowSlot(const ByteReader& page, std::uint16_t row);

// A data page of the given owner (a table's TDEF page, or 0 for usage-map records) holding
// records in row order, row 0 at the end of the page, with its free-space count.
// Throws jet::Error (Unsupported) when they do not fit.
std::vector<std::uint8_t> BuildRecordPage(std::uint32_t owner,
                                          const std::vector<std::vector<std::uint8_t>>& records);

// Free bytes of a data page: the gap between the row-offset table and the lowest row.
std::size_t DataPageFreeSpace(std::uint16_t rowCount, std::size_t lowestRowStart);

}  // namespace jet
