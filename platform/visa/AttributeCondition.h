#pragma once

#include <memory>
#include <string_view>

#include "visa/ResourceName.h"

namespace visa {

// The braced part of a find expression, e.g.
//   VI_ATTR_GPIB_SECONDARY_ADDR > 0 && VI_ATTR_GPIB_SECONDARY_ADDR < 10
// evaluated on the attributes a resource name implies. A comparison with an attribute the
// resource does not have is false, as is an ordering comparison of strings.
class AttributeCondition {
 public:
  virtual ~AttributeCondition() = default;
  virtual bool Holds(const ResourceName& name) const = 0;

  // nullptr when the text does not parse or names an attribute this library does not know.
  static std::unique_ptr<const AttributeCondition> Parse(std::string_view text);
};

}  // namespace visa
