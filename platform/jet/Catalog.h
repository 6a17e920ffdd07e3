#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/PageSource.h"

namespace jet {

// One row of MSysObjects, the catalog every Jet database keeps in the table whose
// definition is on page 2.
struct CatalogEntry {
  std::string name;
  std::int32_t id = 0;
  std::int32_t parentId = 0;
  std::int16_t type = 0;  // 1 local table, 2 database, 3 container, 5 query, ...
  std::uint32_t flags = 0;

  bool IsTable() const;          // a local table (its Id names its TDEF page)
  bool IsSystemTable() const;    // a table the engine or Access keeps for itself
  std::uint32_t TdefPage() const;
};

// All catalog rows in stored order. Throws jet::Error (Damaged) when the catalog lacks
// its Id, ParentId, Name, Type or Flags column or a row cannot be read.
std::vector<CatalogEntry> ReadCatalog(const PageSource& pages);

}  // namespace jet
