#include "visa/AttributeTable.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "visa/StatusText.h"

namespace visa {
namespace {

constexpr std::array kAttributes{
    AttributeInfo{VI_ATTR_TMO_VALUE, AttributeType::UInt32, true},
    AttributeInfo{VI_ATTR_TERMCHAR, AttributeType::UInt8, true},
    AttributeInfo{VI_ATTR_TERMCHAR_EN, AttributeType::Boolean, true},
    AttributeInfo{VI_ATTR_SEND_END_EN, AttributeType::Boolean, true},
    AttributeInfo{VI_ATTR_SUPPRESS_END_EN, AttributeType::Boolean, true},
    AttributeInfo{VI_ATTR_TCPIP_NODELAY, AttributeType::Boolean, true},
    AttributeInfo{VI_ATTR_TCPIP_KEEPALIVE, AttributeType::Boolean, true},
    AttributeInfo{VI_ATTR_RSRC_NAME, AttributeType::String, false},
    AttributeInfo{VI_ATTR_RSRC_CLASS, AttributeType::String, false},
    AttributeInfo{VI_ATTR_RSRC_MANF_NAME, AttributeType::String, false},
    AttributeInfo{VI_ATTR_RSRC_IMPL_VERSION, AttributeType::UInt32, false},
    AttributeInfo{VI_ATTR_RSRC_SPEC_VERSION, AttributeType::UInt32, false},
    AttributeInfo{VI_ATTR_RM_SESSION, AttributeType::UInt32, false},
    AttributeInfo{VI_ATTR_INTF_TYPE, AttributeType::UInt16, false},
    AttributeInfo{VI_ATTR_INTF_NUM, AttributeType::UInt16, false},
    AttributeInfo{VI_ATTR_GPIB_PRIMARY_ADDR, AttributeType::UInt16, false},
    AttributeInfo{VI_ATTR_GPIB_SECONDARY_ADDR, AttributeType::UInt16, false},
    AttributeInfo{VI_ATTR_MANF_ID, AttributeType::UInt16, false},
    AttributeInfo{VI_ATTR_MODEL_CODE, AttributeType::UInt16, false},
    AttributeInfo{VI_ATTR_USB_SERIAL_NUM, AttributeType::String, false},
    AttributeInfo{VI_ATTR_USB_INTFC_NUM, AttributeType::Int16, false},
    AttributeInfo{VI_ATTR_TCPIP_ADDR, AttributeType::String, false},
    AttributeInfo{VI_ATTR_TCPIP_HOSTNAME, AttributeType::String, false},
    AttributeInfo{VI_ATTR_TCPIP_PORT, AttributeType::UInt16, false},
    AttributeInfo{VI_ATTR_TCPIP_DEVICE_NAME, AttributeType::String, false},
};

template <typename T>
void StoreNumber(std::int64_t value, void* out) {
  const T narrowed = static_cast<T>(value);
  std::memcpy(out, &narrowed, sizeof narrowed);
}

}  // namespace

const AttributeInfo* FindAttribute(ViAttr id) {
  const auto* found = std::find_if(kAttributes.begin(), kAttributes.end(),
                                   [id](const AttributeInfo& a) { return a.id == id; });
  return found == kAttributes.end() ? nullptr : found;
}

void StoreAttribute(const AttributeInfo& info, const AttributeValue& value, void* out) {
  if (info.type == AttributeType::String) {
    const auto* text = std::get_if<std::string>(&value);
    CopyToVisaBuffer(text ? *text : std::string(), static_cast<ViChar*>(out));
    return;
  }
  const auto* number = std::get_if<std::int64_t>(&value);
  const std::int64_t n = number ? *number : 0;
  switch (info.type) {
    case AttributeType::UInt8: StoreNumber<ViUInt8>(n, out); break;
    case AttributeType::UInt16:
    case AttributeType::Boolean: StoreNumber<ViUInt16>(n, out); break;
    case AttributeType::Int16: StoreNumber<ViInt16>(n, out); break;
    case AttributeType::UInt32: StoreNumber<ViUInt32>(n, out); break;
    case AttributeType::String: break;
  }
}

bool IsValidAttributeState(const AttributeInfo& info, ViAttrState value) {
  switch (info.type) {
    case AttributeType::Boolean: return value == VI_TRUE || value == VI_FALSE;
    case AttributeType::UInt8: return value <= 0xFF;
    case AttributeType::UInt16: return value <= 0xFFFF;
    case AttributeType::UInt32: return value <= 0xFFFFFFFFu;
    default: return true;
  }
}

}  // namespace visa
