#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace jet {

using Bytes = std::vector<std::uint8_t>;

// Currency: a signed 64-bit count of ten-thousandths.
struct Currency {
  std::int64_t scaled = 0;
  bool operator==(const Currency&) const = default;
};

// Date/Time: an OLE date, days since 1899-12-30 with the time of day as the fraction
// (before 1899-12-30 the day part is negative and the fraction still counts forward).
struct DateTime {
  double oleDate = 0.0;
  bool operator==(const DateTime&) const = default;
};

// Replication ID, in the byte order it has in the file (Windows GUID layout).
struct Guid {
  std::array<std::uint8_t, 16> bytes{};
  bool operator==(const Guid&) const = default;
};

// Numeric/Decimal: magnitude (96 significant bits are used by Jet, 128 stored) / 10^scale.
struct Decimal {
  bool negative = false;
  std::uint8_t precision = 0;
  std::uint8_t scale = 0;
  std::uint64_t high = 0;  // upper 64 bits of the magnitude
  std::uint64_t low = 0;   // lower 64 bits
  bool operator==(const Decimal&) const = default;
};

// One field value of a row. Each Jet column type maps to one kind; a null of any type is
// Kind::Null. Text is UTF-8.
class Value {
 public:
  enum class Kind {
    Null,
    Bool,
    Byte,
    Int16,
    Int32,
    Currency,
    Single,
    Double,
    DateTime,
    Text,
    Binary,
    Guid,
    Decimal
  };

  Value() = default;

  static Value FromBool(bool v) { return Value(Storage(std::in_place_index<1>, v)); }
  static Value FromByte(std::uint8_t v) { return Value(Storage(std::in_place_index<2>, v)); }
  static Value FromInt16(std::int16_t v) { return Value(Storage(std::in_place_index<3>, v)); }
  static Value FromInt32(std::int32_t v) { return Value(Storage(std::in_place_index<4>, v)); }
  static Value FromCurrency(Currency v) { return Value(Storage(std::in_place_index<5>, v)); }
  static Value FromSingle(float v) { return Value(Storage(std::in_place_index<6>, v)); }
  static Value FromDouble(double v) { return Value(Storage(std::in_place_index<7>, v)); }
  static Value FromDate(double oleDate) {
    return Value(Storage(std::in_place_index<8>, DateTime{oleDate}));
  }
  static Value FromText(std::string v) {
    return Value(Storage(std::in_place_index<9>, std::move(v)));
  }
  static Value FromBinary(Bytes v) { return Value(Storage(std::in_place_index<10>, std::move(v))); }
  static Value FromGuid(const Guid& v) { return Value(Storage(std::in_place_index<11>, v)); }
  static Value FromDecimal(const Decimal& v) { return Value(Storage(std::in_place_index<12>, v)); }

  Kind GetKind() const { return static_cast<Kind>(m_data.index()); }
  bool IsNull() const { return GetKind() == Kind::Null; }

  // Typed access; asking for another kind than the value holds throws jet::Error (Usage).
  bool AsBool() const { return Get<1>(); }
  std::uint8_t AsByte() const { return Get<2>(); }
  std::int16_t AsInt16() const { return Get<3>(); }
  std::int32_t AsInt32() const { return Get<4>(); }
  Currency AsCurrency() const { return Get<5>(); }
  float AsSingle() const { return Get<6>(); }
  double AsDouble() const { return Get<7>(); }
  double AsDate() const { return Get<8>().oleDate; }
  const std::string& AsText() const { return Get<9>(); }
  const Bytes& AsBinary() const { return Get<10>(); }
  const Guid& AsGuid() const { return Get<11>(); }
  const Decimal& AsDecimal() const { return Get<12>(); }

  // The value as a number for the numeric kinds (Bool gives -1 / 0 as in VB, Currency its
  // decimal value, DateTime the OLE date); throws jet::Error (Usage) for the others.
  double ToNumber() const;

  bool operator==(const Value&) const = default;

 private:
  using Storage = std::variant<std::monostate, bool, std::uint8_t, std::int16_t, std::int32_t,
                               Currency, float, double, DateTime, std::string, Bytes, Guid,
                               Decimal>;

  explicit Value(Storage data) : m_data(std::move(data)) {}

  template <std::size_t I>
  const std::variant_alternative_t<I, Storage>& Get() const {
    if (m_data.index() != I) ThrowKindMismatch(static_cast<Kind>(I));
    return std::get<I>(m_data);
  }
  [[noreturn]] void ThrowKindMismatch(Kind wanted) const;

  Storage m_data;
};

const char* KindName(Value::Kind kind);

}  // namespace jet
