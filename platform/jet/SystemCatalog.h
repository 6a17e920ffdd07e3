#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "jet/Format.h"

namespace jet {

// The system tables every Jet 4.0 database has, as the Jet engine creates them for a new
// file: MSysObjects (the catalog: one row per table, container and database object),
// MSysACEs (access-control entries), MSysQueries and MSysRelationships (both empty).
// Columns, flags, indexes and index flags are Jet's; their pages are those of a new
// database (TDEFs on pages 2-5, usage-map records on page 6, one index leaf each on pages
// 7-13).
namespace catalog {

inline constexpr std::uint32_t kObjectsPage = 2;
inline constexpr std::uint32_t kAcesPage = 3;
inline constexpr std::uint32_t kQueriesPage = 4;
inline constexpr std::uint32_t kRelationshipsPage = 5;
inline constexpr std::uint32_t kMapPage = 6;
inline constexpr std::uint32_t kFirstIndexPage = 7;

// Catalog ids and object types.
inline constexpr std::int32_t kRootContainerId = 0x0F000000;
inline constexpr std::int32_t kTablesId = 0x0F000001;
inline constexpr std::int32_t kDatabasesId = 0x0F000002;
inline constexpr std::int32_t kRelationshipsId = 0x0F000003;
inline constexpr std::int32_t kMSysDbId = 0x10000000;
inline constexpr std::int16_t kTypeTable = 1;
inline constexpr std::int16_t kTypeDatabase = 2;
inline constexpr std::int16_t kTypeContainer = 3;
inline constexpr std::int32_t kFlagsJetSystem = static_cast<std::int32_t>(0x80000000u);

// Column positions (column numbers) used when building rows.
namespace objects {
inline constexpr std::size_t kId = 0, kParentId = 1, kName = 2, kType = 3, kDateCreate = 4,
                             kDateUpdate = 5, kOwner = 6, kFlags = 7, kColumnCount = 17;
}
namespace aces {
inline constexpr std::size_t kObjectId = 0, kSid = 1, kAcm = 2, kInheritable = 3, kColumnCount = 4;
}

// The built-in security ids as Jet stores them in a new database. Jet keeps them
// obfuscated per database by a key whose origin is not known; these are the values of a
// database the Jet 4.0 engine created, and they are written together with the rest of
// that file's header constants so that the set stays consistent.
using Sid = std::array<std::uint8_t, 2>;
inline constexpr Sid kSidEngine = {0x65, 0x89};   // owner of the containers and system tables
inline constexpr Sid kSidAdmin = {0x64, 0x8B};    // owner of MSysDb; owns new tables
inline constexpr Sid kSidUsers = {0x65, 0x8B};
inline constexpr Sid kSidCreator = {0x65, 0x8E};  // stands for "the creator" in inherited ACEs

// Access masks of the entries Jet writes; new tables get full rights for each SID that has
// an inheritable entry on the Tables container.
inline constexpr std::int32_t kAcmFullTable = 0xFFFFF;

// The four system table definitions, in TDEF page order.
std::vector<TableDefinition> SystemTables();

}  // namespace catalog
}  // namespace jet
