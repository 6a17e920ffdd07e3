#pragma once

#include "visa/ResourceName.h"
#include "visa/Visa.h"

namespace visa {

// How many bytes viGetAttribute writes for an attribute: callers pass a ViUInt16 for a
// boolean, a ViUInt8 for the term char and a 256-byte buffer for a string, and writing
// any more would overrun their variable.
enum class AttributeType { UInt8, UInt16, Int16, UInt32, Boolean, String };

struct AttributeInfo {
  ViAttr id;
  AttributeType type;
  bool writable;
};

// nullptr for an attribute this library does not support.
const AttributeInfo* FindAttribute(ViAttr id);

// Writes `value` into `out` with exactly the width of the attribute's type.
void StoreAttribute(const AttributeInfo& info, const AttributeValue& value, void* out);

// Whether `value` is a legal state for a writable attribute (booleans 0/1, a byte for the
// term char).
bool IsValidAttributeState(const AttributeInfo& info, ViAttrState value);

}  // namespace visa
