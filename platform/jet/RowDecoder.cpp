/*
 * Turns the bytes of one row into values by working from both ends: the column count and
 * fixed-size data sit at the front, while the null mask and the variable-offset table are found by
 * counting back from the end. DecodeRow locates a column's bytes and hands them to DecodeFixed or
 * DecodeVariable, which choose the conversion by column type; Memo and Ole data pass through the
 * LongValueReader first. The mask has to be sized before the offset table can be found, since the
 * table ends where the mask starts.
 */
#include "jet/RowDecoder.h"

#include <string>

#include "jet/Error.h"
#include "jet/Text.h"

namespace jet {

namespace {

Decimal ReadDecimal(const ByteReader& field, const ColumnDef& column) {
  // Sign byte, then four little-endian 32-bit groups, the most significant first.
  Decimal value;
  value.negative = field.U8(0) != 0;
  value.precision = column.precision;
  value.scale = column.scale;
  // Widened before the shift, because shifting a 32-bit value by 32 is undefined. A magnitude of 5
  // has its 5 in the last group, at offset 13, and becomes high 0 and low 5.
  value.high = (std::uint64_t{field.U32(1)} << 32) | field.U32(5);
  value.low = (std::uint64_t{field.U32(9)} << 32) | field.U32(13);
  return value;
}

Value DecodeFixed(const ColumnDef& column, const ByteReader& field) {
  switch (column.type) {
    case ColumnType::Byte: return Value::FromByte(field.U8(0));
    case ColumnType::Integer: return Value::FromInt16(field.I16(0));
    case ColumnType::Long:
    case ColumnType::Complex: return Value::FromInt32(field.I32(0));
    case ColumnType::Currency: return Value::FromCurrency(Currency{field.I64(0)});
    case ColumnType::Single: return Value::FromSingle(field.F32(0));
    case ColumnType::Double: return Value::FromDouble(field.F64(0));
    case ColumnType::DateTime: return Value::FromDate(field.F64(0));
    case ColumnType::Guid: {
      Guid guid;
      const auto bytes = field.Field(0, guid.bytes.size());
      std::copy(bytes.begin(), bytes.end(), guid.bytes.begin());
      return Value::FromGuid(guid);
    }
    case ColumnType::Numeric: return Value::FromDecimal(ReadDecimal(field, column));
    case ColumnType::BigInt: {
      const std::int64_t v = field.I64(0);
      Decimal d;
      d.negative = v < 0;
      // Negating as unsigned also works for the lowest 64-bit value, whose positive counterpart
      // does not fit a signed one. -5 becomes negative with low 5.
      d.low = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      return Value::FromDecimal(d);
    }
    default: {
      const auto bytes = field.Field(0, field.Size());
      return Value::FromBinary(Bytes(bytes.begin(), bytes.end()));
    }
  }
}

Value DecodeVariable(const ColumnDef& column, std::span<const std::uint8_t> bytes,
                     std::uint32_t page, LongValueReader& longValues) {
  switch (column.type) {
    case ColumnType::Text: return Value::FromText(DecodeJetText(bytes));
    case ColumnType::Memo: return Value::FromText(DecodeJetText(longValues.Read(bytes, page)));
    case ColumnType::Ole: return Value::FromBinary(longValues.Read(bytes, page));
    case ColumnType::Binary: return Value::FromBinary(Bytes(bytes.begin(), bytes.end()));
    default:
      // Access also keeps numbers in the variable area (MSysNameMap's Long and GUID
      // columns carry no fixed flag); they are decoded the same way, and an empty entry
      // is a null.
      if (bytes.empty()) return Value();
      return DecodeFixed(column, ByteReader(bytes, page));
  }
}

// Size a fixed column takes in the fixed area: the type's size, or for types without a
// known size (Access-internal ones) the length the descriptor gives.
std::size_t StoredSize(const ColumnDef& column) {
  const std::size_t size = FixedSizeOf(column.type);
  return size != 0 ? size : column.length;
}

}  // namespace

std::vector<Value> DecodeRow(const TableDefinition& table, const ByteReader& row,
                             LongValueReader& longValues, const std::vector<bool>& wanted) {
  const std::size_t rowColumns = row.U16(0);
  // Rounds up to whole bytes, so 10 columns take 2. The count is the row's own, not the table's,
  // so an older row keeps its shorter mask.
  const std::size_t maskSize = (rowColumns + 7) / 8;
  if (2 + maskSize > row.Size()) {
    ThrowDamaged(row.Page(), "row of " + std::to_string(row.Size()) + " bytes cannot hold " +
                                 std::to_string(rowColumns) + " columns");
  }
  const std::size_t maskStart = row.Size() - maskSize;
  const auto present = [&](std::uint16_t number) {
    // Column 9 is bit 1 of mask byte 1. The count is tested first so that a number the row does
    // not know never indexes past the mask.
    return number < rowColumns && (row.U8(maskStart + number / 8) & (1u << (number % 8))) != 0;
  };

  // The variable-offset table: count, then offsets reversed, then the end-of-data mark.
  std::size_t varCount = 0;
  std::size_t varTable = 0;  // offset of var_offset[0]
  if (table.varColumns > 0) {
    if (maskStart < 4) ThrowDamaged(row.Page(), "row too short for its variable columns");
    varCount = row.U16(maskStart - 2);
    // The count, the offsets and the end mark take 2 bytes each. Once they are known to fit, the
    // backward steps in varBounds cannot go below zero.
    if (2 * varCount + 4 > maskStart) {
      ThrowDamaged(row.Page(), "row claims " + std::to_string(varCount) + " variable columns");
    }
    varTable = maskStart - 4;
  }
  const auto varBounds = [&](std::size_t index) {
    // Entries run backwards: with 3 columns, entry 0 is at varTable, entry 2 four bytes lower and
    // the end mark six bytes lower. index must be below varCount, which the column loop checks.
    const std::size_t start = row.U16(varTable - 2 * index);
    const std::size_t end = row.U16(varTable - 2 * (index + 1));  // next offset, or eod
    const std::size_t limit = varTable - 2 * varCount;
    if (start > end || end > limit) {
      ThrowDamaged(row.Page(), "variable column " + std::to_string(index) + " spans " +
                                   std::to_string(start) + ".." + std::to_string(end) +
                                   " in a row whose data ends at " + std::to_string(limit));
    }
    return std::pair{start, end};
  };

  std::vector<Value> values;
  values.reserve(table.columns.size());
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnDef& column = table.columns[i];
    if (i < wanted.size() && !wanted[i]) {
      values.emplace_back();
    } else if (column.type == ColumnType::Boolean) {
      // The mask bit is the value itself, so this case has to come before the null test.
      values.push_back(Value::FromBool(present(column.number)));
    } else if (!present(column.number)) {
      values.emplace_back();
    } else if (column.IsFixed()) {
      values.push_back(DecodeFixed(column, row.Sub(2 + std::size_t{column.fixedOffset}, StoredSize(column))));
    } else if (column.varIndex >= varCount) {
      // The row's offset table has no entry for this column, so it reads as null.
      values.emplace_back();
    } else {
      const auto [start, end] = varBounds(column.varIndex);
      values.push_back(DecodeVariable(column, row.Field(start, end - start), row.Page(), longValues));
    }
  }
  return values;
}

}  // namespace jet
