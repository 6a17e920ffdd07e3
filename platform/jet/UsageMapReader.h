#pragma once

#include <cstdint>
#include <vector>

#include "jet/Format.h"
#include "jet/PageSource.h"

namespace jet {

// The pages a usage-map record lists, ascending, for readers. Both kinds are read: the
// inline map (start page + bitmap in the record) and the reference map (pointers to 0x05
// bitmap pages, each covering 32736 pages). Throws jet::Error (Damaged) when the record
// cannot be found, names a page outside the file, or is of an unknown kind.
std::vector<std::uint32_t> ReadUsageMap(const PageSource& pages, RowPointer where);

// True when the record at `where` is of a kind this reader knows; lets a table scan fall
// back to looking at every page when a map is of a kind that came later.
bool IsKnownUsageMap(const PageSource& pages, RowPointer where);

}  // namespace jet
