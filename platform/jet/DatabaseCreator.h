#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace jet {

// A new, empty Jet 4.0 database as the Jet engine itself lays one out (16 pages): page 0,
// the global page map, the definitions of MSysObjects, MSysACEs, MSysQueries and
// MSysRelationships, their usage maps, one index page for each of their seven indexes,
// the eight catalog rows (the Tables, Databases and Relationships containers, MSysDb and
// the four system tables) and the sixteen access-control entries of a new database.
// Sort order General (0x0409), code page 1252. creationDate is an OLE date in local time;
// it dates the header and every catalog row.
std::vector<std::uint8_t> BuildNewDatabase(double creationDate);

// Writes BuildNewDatabase to path. The file appears complete or not at all. Throws
// jet::Error (FileExists) when path is taken and (Io) when it cannot be written.
void CreateDatabase(const std::filesystem::path& path, double creationDate);

}  // namespace jet
