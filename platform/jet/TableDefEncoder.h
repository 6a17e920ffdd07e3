#pragma once

#include <cstdint>
#include <vector>

#include "jet/Format.h"

namespace jet {

// Gives columns listed in column-number order their numbers, fixed-area offsets and
// variable-offset indexes the way Jet lays a new table out: fixed columns packed in
// number order from offset 0, variable columns numbered in order, Booleans in the null
// mask only. Sets maxColumns and varColumns of the table to match.
void LayOutColumns(TableDefinition& table);

// The table definition page for a table that fits on one page (every table this engine
// creates does): header, index count blocks, column descriptors and names, real and
// logical index definitions, long-value column maps and the FF FF terminator. Columns,
// logical indexes and long-value maps are stored in name order, as Jet stores them.
// Throws jet::Error (Unsupported) when the definition needs more than one page.
std::vector<std::uint8_t> EncodeTableDefinitionPage(const TableDefinition& table);

}  // namespace jet
