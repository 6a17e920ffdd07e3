#pragma once

#include <cstdint>
#include <span>

#include "jet/PageStore.h"

namespace jet {

// Hands out new pages at the end of the file and keeps the database's global page map
// (page 1, record 0: a set bit means "page free") in step.
//
// Order of writes: the new page's contents first, its bit in the global map after. A
// process that dies in between leaves an unreferenced page at the end of the file that the
// map still calls free: nothing points at it, and the next append simply places its page
// after it. The other order could leave the map claiming a page that holds garbage.
//
// Jet lengthens the map record as the file grows (bitmap length = pages / 8, in steps of
// 4 bytes, at least 64); this allocator does the same by rewriting page 1 whole. Page 1 has
// room for about 32,000 pages (130 MB); pages past that are left out of the map, which
// readers do not consult, rather than refusing to store data.
class PageAllocator {
 public:
  explicit PageAllocator(PageStore& store) : m_store(store) {}

  // Writes page as the new last page of the file, marks it in use, and returns its number.
  std::uint32_t Append(std::span<const std::uint8_t> page);

 private:
  void MarkUsed(std::uint32_t page);
  void Grow(std::uint32_t page);

  PageStore& m_store;
};

// The global-map page of a new database whose pages [0, pagesInUse) exist.
std::vector<std::uint8_t> BuildGlobalMapPage(std::uint32_t pagesInUse);

}  // namespace jet
