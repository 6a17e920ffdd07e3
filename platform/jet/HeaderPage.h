#pragma once

#include <cstdint>
#include <vector>

namespace jet {

// Page 0 of a new Jet 4.0 database, masked and ready to write: engine name and version,
// the pointers to the global map and the system tables, code page 1252, no encryption, no
// password, the General sort order (LCID 0x0409, version 0) and the creation date (an OLE
// date, local time).
std::vector<std::uint8_t> BuildHeaderPage(double creationDate);

}  // namespace jet
