/*
 * Names value kinds for messages and converts the number-like kinds to double. A request that does
 * not suit the value's kind ends in a Usage error that names the kind found.
 */
#include "jet/Value.h"

#include <cmath>

#include "jet/Error.h"

namespace jet {

const char* KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Null: return "Null";
    case Value::Kind::Bool: return "Boolean";
    case Value::Kind::Byte: return "Byte";
    case Value::Kind::Int16: return "Integer";
    case Value::Kind::Int32: return "Long";
    case Value::Kind::Currency: return "Currency";
    case Value::Kind::Single: return "Single";
    case Value::Kind::Double: return "Double";
    case Value::Kind::DateTime: return "Date/Time";
    case Value::Kind::Text: return "Text";
    case Value::Kind::Binary: return "Binary";
    case Value::Kind::Guid: return "GUID";
    case Value::Kind::Decimal: return "Decimal";
  }
  return "?";
}

void Value::ThrowKindMismatch(Kind wanted) const {
  throw Error(Error::Kind::Usage, std::string("value is ") + KindName(GetKind()) +
                                      ", not " + KindName(wanted));
}

double Value::ToNumber() const {
  switch (GetKind()) {
    // True counts as -1, not 1.
    case Kind::Bool: return AsBool() ? -1.0 : 0.0;
    case Kind::Byte: return AsByte();
    case Kind::Int16: return AsInt16();
    case Kind::Int32: return AsInt32();
    // Currency is held in ten-thousandths: scaled 12345 is 1.2345.
    case Kind::Currency: return static_cast<double>(AsCurrency().scaled) / 10000.0;
    case Kind::Single: return AsSingle();
    case Kind::Double: return AsDouble();
    case Kind::DateTime: return AsDate();
    case Kind::Decimal: {
      const Decimal& d = AsDecimal();
      // The factor is 2^64, the weight of the high part. Low 12345 with scale 2 and negative set
      // gives -123.45; magnitudes beyond a double's 53 bits are rounded.
      double magnitude = static_cast<double>(d.high) * 18446744073709551616.0 +
                         static_cast<double>(d.low);
      magnitude /= std::pow(10.0, d.scale);
      return d.negative ? -magnitude : magnitude;
    }
    // Null, Text, Binary and Guid leave the switch here and reach the throw.
    default: break;
  }
  throw Error(Error::Kind::Usage, std::string("value is ") + KindName(GetKind()) +
                                      ", not a number");
}

}  // namespace jet
