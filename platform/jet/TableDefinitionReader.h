#pragma once

#include <cstdint>
#include <vector>

#include "jet/Format.h"
#include "jet/PageSource.h"

namespace jet {

// The whole definition stream of the table whose TDEF starts on firstPage: the first page
// in full, then bytes 8.. of each continuation page. Throws jet::Error (Damaged) for a
// page that is not a TDEF page or a chain that comes back to a page it has visited.
std::vector<std::uint8_t> ReadTableDefinitionBytes(const PageSource& pages, std::uint32_t firstPage);

// Parses a table definition: header, columns (in column-number order, names in UTF-8),
// indexes and long-value column maps. Every count and offset is checked against the
// stream; errors name firstPage.
TableDefinition ParseTableDefinition(const std::vector<std::uint8_t>& stream, std::uint32_t firstPage);

TableDefinition ReadTableDefinition(const PageSource& pages, std::uint32_t firstPage);

}  // namespace jet
