/*
 * Fits a value to a column before it is stored. Null passes first; text, binary and GUID columns
 * then take only their own kind, unchanged apart from a length check on text. What remains must be
 * a number kind and is converted through ToNumber(), a double, with whole-number types going
 * through WholeNumber for rounding and range. A value that does not fit ends in a DaoError, never
 * in a cut or wrapped result.
 */
#include "jet/dao/FieldConversion.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "jet/dao/DaoError.h"

namespace jet::dao {
namespace {

[[noreturn]] void Refuse(const Value& value, const ColumnInfo& column) {
  throw DaoError(daoerror::kConversion, std::string("Data type conversion error: a ") +
                                            KindName(value.GetKind()) + " value cannot go into '" +
                                            column.name + "'.");
}

bool IsNumberKind(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Bool:
    case Value::Kind::Byte:
    case Value::Kind::Int16:
    case Value::Kind::Int32:
    case Value::Kind::Currency:
    case Value::Kind::Single:
    case Value::Kind::Double:
    case Value::Kind::DateTime:
    case Value::Kind::Decimal:
      return true;
    default:
      return false;
  }
}

// Rounds half to even, as VB's CInt/CLng do, and checks the range.
template <typename T>
T WholeNumber(const Value& value, const ColumnInfo& column) {
  // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. Rounding precedes the range
  // test, so for an Integer column 32767.4 fits as 32767, while 32767.5 becomes 32768 and is
  // refused.
  const double rounded = std::nearbyint(value.ToNumber());
  // Written as a negated "in range" so that NaN, for which both comparisons are false, is refused
  // too. The cast below would be undefined for it.
  if (!(rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<T>::max()))) {
    throw DaoError(daoerror::kConversion, "Data type conversion error: " +
                                              std::to_string(value.ToNumber()) +
                                              " does not fit in '" + column.name + "'.");
  }
  return static_cast<T>(rounded);
}

}  // namespace

Value ConvertForColumn(const Value& value, const ColumnInfo& column) {
  if (value.IsNull()) return value;
  const Value::Kind kind = value.GetKind();
  switch (column.type) {
    case ColumnType::Text:
    case ColumnType::Memo:
      if (kind != Value::Kind::Text) Refuse(value, column);
      // A size of 0 means that no limit is checked; Memo columns are not checked either.
      if (column.type == ColumnType::Text && column.size != 0) {
        // Characters, not bytes: count the UTF-8 lead bytes.
        std::size_t characters = 0;
        for (const char c : value.AsText()) {
          // UTF-8 continuation bytes have the form 10xxxxxx. For "é", stored as C3 A9, C3 is
          // counted and A9 is not, which makes one character.
          if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
        }
        if (characters > column.size) {
          throw DaoError(daoerror::kFieldTooSmall,
                         "The field '" + column.name + "' is too small for a text of " +
                             std::to_string(characters) + " characters (it holds " +
                             std::to_string(column.size) + ").");
        }
      }
      return value;
    case ColumnType::Binary:
    case ColumnType::Ole:
      if (kind != Value::Kind::Binary) Refuse(value, column);
      return value;
    case ColumnType::Guid:
      if (kind != Value::Kind::Guid) Refuse(value, column);
      return value;
    default:
      break;
  }
  // The types left are numeric, and ToNumber() throws a plain usage Error for other kinds; testing
  // here gives the conversion error with the column's name instead.
  if (!IsNumberKind(kind)) Refuse(value, column);
  switch (column.type) {
    // Compared without rounding, so 0.4 is stored as true.
    case ColumnType::Boolean: return Value::FromBool(value.ToNumber() != 0.0);
    case ColumnType::Byte: return Value::FromByte(WholeNumber<std::uint8_t>(value, column));
    case ColumnType::Integer: return Value::FromInt16(WholeNumber<std::int16_t>(value, column));
    case ColumnType::Long: return Value::FromInt32(WholeNumber<std::int32_t>(value, column));
    case ColumnType::Single: return Value::FromSingle(static_cast<float>(value.ToNumber()));
    case ColumnType::Double: return Value::FromDouble(value.ToNumber());
    case ColumnType::DateTime: return Value::FromDate(value.ToNumber());
    case ColumnType::Currency: {
      // Copied as it is, because a double holds whole numbers exactly only up to 2^53 and a large
      // amount could lose its last digits.
      if (kind == Value::Kind::Currency) return value;
      // Rounds to ten-thousandths: 12.34567 gives 123456.7 and is stored as 123457.
      const double scaled = std::nearbyint(value.ToNumber() * 10000.0);
      // The bound lies just below the largest int64, about 9.223e18, so the cast cannot overflow.
      // The negated form refuses NaN as well.
      if (!(std::fabs(scaled) < 9.2e18)) Refuse(value, column);
      return Value::FromCurrency(Currency{static_cast<std::int64_t>(scaled)});
    }
    default:
      if (kind == Value::Kind::Decimal && column.type == ColumnType::Numeric) return value;
      Refuse(value, column);
  }
}

}  // namespace jet::dao
