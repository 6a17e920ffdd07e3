#include "jet/Format.h"

namespace jet {

std::size_t FixedSizeOf(ColumnType type) {
  switch (type) {
    case ColumnType::Byte: return 1;
    case ColumnType::Integer: return 2;
    case ColumnType::Long:
    case ColumnType::Single:
    case ColumnType::Complex: return 4;
    case ColumnType::Currency:
    case ColumnType::Double:
    case ColumnType::DateTime:
    case ColumnType::BigInt: return 8;
    case ColumnType::Guid: return 16;
    case ColumnType::Numeric: return 17;
    default: return 0;
  }
}

bool IsLongValue(ColumnType type) { return type == ColumnType::Memo || type == ColumnType::Ole; }

bool IsKnownType(std::uint8_t code) {
  return (code >= 0x01 && code <= 0x0C) || (code >= 0x0F && code <= 0x13);
}

}  // namespace jet
