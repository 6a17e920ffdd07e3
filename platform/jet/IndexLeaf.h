#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jet/PageStore.h"

namespace jet {

// An index small enough to live on one leaf page, which is then also its root - the shape
// of every system-catalog index of a database this engine writes. Entries are kept in
// ascending byte order (key, then row pointer), which is the order Jet searches in and
// Jackcess verifies.

using LeafEntry = std::vector<std::uint8_t>;

// A leaf page for a table's index holding the given entries (in any order; they are
// sorted here). Throws jet::Error (Unsupported) when they do not fit on one page.
std::vector<std::uint8_t> BuildLeafPage(std::uint32_t tdefPage, std::vector<LeafEntry> entries);

// The entries of a leaf page, shared prefixes expanded. Throws jet::Error (Damaged) for a
// page that is not a leaf or whose entry bitmap does not describe its entries.
std::vector<LeafEntry> ReadLeafEntries(std::span<const std::uint8_t> page, std::uint32_t pageNumber);

// Whether the single-leaf index rooted at leafPage has room for one more entry of this size.
bool LeafHasRoomFor(const PageStore& store, std::uint32_t leafPage, std::size_t entrySize);

// Adds one entry to the single-leaf index rooted at leafPage, rewriting the page with one
// page write (the old or the new page is on disk, never a mix).
void InsertLeafEntry(PageStore& store, std::uint32_t leafPage, LeafEntry entry);

}  // namespace jet
