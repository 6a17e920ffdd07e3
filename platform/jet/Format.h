#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Layout facts of Jet 4.0 files (Access 2000-2003 format). Offsets are relative to the
// start of the page, or of the structure named in the constant, and little-endian.

namespace jet {

inline constexpr std::size_t kPageSize = 4096;

// Byte 0 of every page.
enum class PageType : std::uint8_t {
  Header = 0x00,      // page 0; also seen on pages no longer in use
  Data = 0x01,        // rows, usage-map records, long-value (LVAL) records
  TableDef = 0x02,    // table definition, first page or continuation
  IndexNode = 0x03,
  IndexLeaf = 0x04,
  UsageBitmap = 0x05  // target of a reference usage map
};

// ---- page 0 -------------------------------------------------------------------------
namespace header {
inline constexpr std::size_t kEngineName = 0x04;  // "Standard Jet DB\0"
inline constexpr char kEngineNameText[] = "Standard Jet DB";
inline constexpr std::size_t kVersion = 0x14;
inline constexpr std::uint8_t kVersionJet4 = 0x01;
// 128 bytes hidden under a fixed RC4 keystream.
inline constexpr std::size_t kMaskedStart = 0x18;
inline constexpr std::size_t kMaskedLength = 128;
inline constexpr std::uint8_t kMaskKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
// Fields inside the masked region (absolute page offsets, valid after unmasking).
inline constexpr std::size_t kCodePage = 0x3C;
inline constexpr std::size_t kDatabaseKey = 0x3E;
inline constexpr std::size_t kPassword = 0x42;
inline constexpr std::size_t kPasswordLength = 40;
inline constexpr std::size_t kSortOrder = 0x6E;
inline constexpr std::size_t kCreationDate = 0x72;
}  // namespace header

// ---- pages holding rows (data, usage maps, long values) -----------------------------
namespace datapage {
inline constexpr std::size_t kFreeSpace = 0x02;
inline constexpr std::size_t kOwner = 0x04;  // TDEF page of the owning table
inline constexpr std::size_t kRowCount = 0x0C;
inline constexpr std::size_t kRowTable = 0x0E;  // 16-bit offset entries, one per row
inline constexpr std::size_t kHeaderSize = 0x0E;
inline constexpr std::uint32_t kOwnerLongValue = 0x4C41564C;  // "LVAL"
inline constexpr std::uint32_t kOwnerGlobalMap = 1;            // page 1
inline constexpr std::uint16_t kOffsetMask = 0x1FFF;
// Flags of a row-offset entry. Deleted rows carry both.
inline constexpr std::uint16_t kRowMoved = 0x4000;    // slot holds a pointer to the row
inline constexpr std::uint16_t kRowHidden = 0x8000;   // deleted, or the target of a move
inline constexpr std::size_t kMaxRowsPerPage = 255;
}  // namespace datapage

// ---- table definition ---------------------------------------------------------------
namespace tdef {
inline constexpr std::size_t kFreeSpace = 0x02;
inline constexpr std::size_t kNextPage = 0x04;
inline constexpr std::size_t kLength = 0x08;
inline constexpr std::size_t kRowCount = 0x10;
inline constexpr std::size_t kAutoNumber = 0x14;
inline constexpr std::size_t kTableType = 0x28;
inline constexpr std::size_t kMaxColumns = 0x29;
inline constexpr std::size_t kVarColumns = 0x2B;
inline constexpr std::size_t kColumns = 0x2D;
inline constexpr std::size_t kLogicalIndexes = 0x2F;
inline constexpr std::size_t kRealIndexes = 0x33;
inline constexpr std::size_t kOwnedMap = 0x37;
inline constexpr std::size_t kFreeMap = 0x3B;
inline constexpr std::size_t kSectionsStart = 0x3F;
inline constexpr std::size_t kContinuationHeader = 8;  // bytes before data on later pages
inline constexpr std::size_t kRealIndexCountSize = 12;
inline constexpr std::size_t kColumnSize = 25;
inline constexpr std::size_t kRealIndexSize = 52;
inline constexpr std::size_t kLogicalIndexSize = 28;
inline constexpr std::size_t kLongValueMapSize = 10;
inline constexpr std::uint8_t kUserTable = 0x4E;    // 'N'
inline constexpr std::uint8_t kSystemTable = 0x53;  // 'S'
// Offsets inside a 25-byte column descriptor.
inline constexpr std::size_t kColType = 0;
inline constexpr std::size_t kColNumber = 5;
inline constexpr std::size_t kColVarIndex = 7;
inline constexpr std::size_t kColMisc = 11;  // sort LCID, or precision/scale for Numeric
inline constexpr std::size_t kColFlags = 15;
inline constexpr std::size_t kColExtraFlags = 16;
inline constexpr std::size_t kColFixedOffset = 21;
inline constexpr std::size_t kColLength = 23;
// Offsets inside a 52-byte real index definition.
inline constexpr std::size_t kIdxColumns = 4;  // 10 x (column number:2, order:1)
inline constexpr std::size_t kIdxColumnSlots = 10;
inline constexpr std::size_t kIdxUsageMap = 34;
inline constexpr std::size_t kIdxRootPage = 38;
inline constexpr std::size_t kIdxFlags = 46;
// Offsets inside a 28-byte logical index definition.
inline constexpr std::size_t kLogIdxNumber = 4;
inline constexpr std::size_t kLogIdxRealNumber = 8;
inline constexpr std::size_t kLogIdxType = 23;
}  // namespace tdef

// ---- usage maps ---------------------------------------------------------------------
namespace usagemap {
inline constexpr std::uint8_t kInline = 0x00;     // start page + bitmap in the record
inline constexpr std::uint8_t kReference = 0x01;  // pointers to type-0x05 bitmap pages
inline constexpr std::size_t kBitmapPageHeader = 4;
inline constexpr std::uint32_t kPagesPerBitmapPage = (kPageSize - kBitmapPageHeader) * 8;
}  // namespace usagemap

// ---- long values (Memo, OLE) --------------------------------------------------------
namespace longvalue {
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::uint32_t kLengthMask = 0x3FFFFFFF;
inline constexpr std::uint32_t kInline = 0x80000000;
inline constexpr std::uint32_t kSingleRecord = 0x40000000;
inline constexpr std::uint32_t kTypeMask = 0xC0000000;
}  // namespace longvalue

// Catalog facts.
inline constexpr std::uint32_t kCatalogTdefPage = 2;  // MSysObjects
inline constexpr std::int16_t kObjectTypeTable = 1;
inline constexpr std::uint32_t kTablesContainerId = 0x0F000001;
inline constexpr std::uint32_t kSystemObjectFlags = 0x80000002;

// A (page, row) pointer as Jet stores it: row in the low byte, page above.
struct RowPointer {
  std::uint32_t page = 0;
  std::uint8_t row = 0;

  static RowPointer FromRaw(std::uint32_t raw) {
    return {raw >> 8, static_cast<std::uint8_t>(raw & 0xFF)};
  }
  std::uint32_t Raw() const { return (page << 8) | row; }
  bool operator==(const RowPointer&) const = default;
};

// Column type codes as stored in the descriptor.
enum class ColumnType : std::uint8_t {
  Boolean = 0x01,
  Byte = 0x02,
  Integer = 0x03,
  Long = 0x04,
  Currency = 0x05,
  Single = 0x06,
  Double = 0x07,
  DateTime = 0x08,
  Binary = 0x09,
  Text = 0x0A,
  Ole = 0x0B,
  Memo = 0x0C,
  Guid = 0x0F,
  Numeric = 0x10,
  // Access-internal fixed type of MSysAccessObjects.Data; read as bytes.
  AccessObject = 0x11,
  Complex = 0x12,
  BigInt = 0x13,
};

// Column flags (descriptor byte 15).
namespace columnflag {
inline constexpr std::uint8_t kFixed = 0x01;
inline constexpr std::uint8_t kUpdatable = 0x02;
inline constexpr std::uint8_t kAutoLong = 0x04;
inline constexpr std::uint8_t kSystem = 0x10;
inline constexpr std::uint8_t kAutoGuid = 0x40;
inline constexpr std::uint8_t kHyperlink = 0x80;
// Extra flags (byte 16).
inline constexpr std::uint8_t kCompressedUnicode = 0x01;
}  // namespace columnflag

// Stored size of a fixed-size type in the row's fixed area (Boolean takes none); 0 for
// variable-length types.
std::size_t FixedSizeOf(ColumnType type);
bool IsLongValue(ColumnType type);
bool IsKnownType(std::uint8_t code);

struct ColumnDef {
  std::string name;  // UTF-8
  ColumnType type = ColumnType::Long;
  std::uint16_t number = 0;       // bit in the null mask; numbers have gaps
  std::uint16_t varIndex = 0;     // variable columns: entry in the row's offset table
  std::uint16_t fixedOffset = 0;  // fixed columns: offset in the fixed area
  std::uint16_t length = 0;       // bytes (Text: 2 x characters)
  std::uint8_t flags = 0;
  std::uint8_t extraFlags = 0;
  std::uint8_t precision = 0;  // Numeric only
  std::uint8_t scale = 0;      // Numeric only
  std::uint16_t sortOrder = 0;  // Text/Memo collation LCID

  bool IsFixed() const { return (flags & columnflag::kFixed) != 0; }
};

struct IndexColumn {
  std::uint16_t column = 0;  // column number
  bool ascending = true;
};

struct RealIndexDef {
  std::vector<IndexColumn> columns;
  RowPointer usageMap;
  std::uint32_t rootPage = 0;
  std::uint8_t flags = 0;
  std::uint32_t uniqueCount = 0;  // from the count block before the columns
};

struct LogicalIndexDef {
  std::string name;
  std::uint32_t number = 0;
  std::uint32_t realIndex = 0;
  std::uint8_t type = 0;  // 1 primary key, 2 foreign key
};

struct LongValueMaps {
  std::uint16_t column = 0;
  RowPointer owned;
  RowPointer free;
};

// A table definition as read from its TDEF page(s). Columns are in column-number order.
struct TableDefinition {
  std::uint32_t tdefPage = 0;
  std::uint32_t rowCount = 0;  // as stored; not trusted for scanning
  std::uint32_t autoNumber = 0;
  std::uint8_t tableType = tdef::kUserTable;
  std::uint16_t maxColumns = 0;
  std::uint16_t varColumns = 0;
  RowPointer ownedMap;
  RowPointer freeMap;
  std::vector<ColumnDef> columns;
  std::vector<RealIndexDef> realIndexes;
  std::vector<LogicalIndexDef> logicalIndexes;
  std::vector<LongValueMaps> longValueMaps;
};

}  // namespace jet
