#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "visa/Visa.h"

namespace visa {

// A resource name taken apart. Parsing accepts what VISA accepts (any letter case, board
// number optional, USB ids in hex "0x1FBB" or decimal "8123", optional class keyword where
// it defaults to INSTR); Canonical() spells it the one way this library lists resources,
// so that two spellings of the same instrument compare equal.
struct ResourceName {
  ViUInt16 interfaceType = 0;  // VI_INTF_GPIB, VI_INTF_USB, VI_INTF_TCPIP, VI_INTF_ASRL
  ViUInt16 board = 0;
  std::string resourceClass;  // "INSTR", "SOCKET", "INTFC", "RAW"

  ViUInt16 primaryAddress = 0;                // GPIB INSTR
  ViUInt16 secondaryAddress = VI_NO_SEC_ADDR;  // GPIB INSTR

  ViUInt16 vendorId = 0;   // USB
  ViUInt16 productId = 0;  // USB
  std::string serial;      // USB
  std::optional<ViUInt16> usbInterface;

  std::string host;        // TCPIP
  ViUInt16 port = 0;       // TCPIP SOCKET
  std::string deviceName;  // TCPIP INSTR ("inst0" when not given)

  // GPIB0::5::INSTR, USB0::0x1FBB::0x0F0A::Q3850000001::INSTR,
  // TCPIP0::127.0.0.1::5025::SOCKET, TCPIP0::host::inst0::INSTR, ASRL1::INSTR.
  std::string Canonical() const;
};

std::optional<ResourceName> ParseResourceName(std::string_view text);

// The value of a global attribute that follows from the name alone (interface type and
// number, USB ids and serial, GPIB addresses, TCP/IP address and port, ...), which lets a
// find expression test attributes without opening the instrument. nullopt when the
// attribute does not apply to this kind of resource.
using AttributeValue = std::variant<std::int64_t, std::string>;
std::optional<AttributeValue> NameAttribute(const ResourceName& name, ViAttr attribute);

}  // namespace visa
