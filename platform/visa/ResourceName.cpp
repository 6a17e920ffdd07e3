#include "visa/ResourceName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

namespace visa {
namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

std::vector<std::string_view> SplitParts(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = text.find("::", start);
    if (pos == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, pos - start));
    start = pos + 2;
  }
}

// Decimal, or hexadecimal with a 0x prefix; nothing else, and nothing above `max`.
std::optional<std::uint32_t> ParseNumber(std::string_view text, std::uint32_t max) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc{} || end != text.data() + text.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

bool IsClass(std::string_view part, std::string_view keyword) {
  return EqualsNoCase(part, keyword);
}

// "GPIB0" -> keyword GPIB, board 0. The board number is optional and defaults to 0.
bool SplitKeyword(std::string_view first, ResourceName& name) {
  struct Keyword {
    std::string_view text;
    ViUInt16 type;
  };
  constexpr std::array kKeywords{Keyword{"GPIB", VI_INTF_GPIB}, Keyword{"USB", VI_INTF_USB},
                                 Keyword{"TCPIP", VI_INTF_TCPIP}, Keyword{"ASRL", VI_INTF_ASRL}};
  for (const Keyword& keyword : kKeywords) {
    if (first.size() < keyword.text.size() ||
        !EqualsNoCase(first.substr(0, keyword.text.size()), keyword.text)) {
      continue;
    }
    const std::string_view digits = first.substr(keyword.text.size());
    if (!digits.empty()) {
      const bool allDigits = std::all_of(digits.begin(), digits.end(),
                                         [](unsigned char c) { return std::isdigit(c) != 0; });
      const auto board = allDigits ? ParseNumber(digits, 0xFFFF) : std::nullopt;
      if (!board) {
        return false;
      }
      name.board = static_cast<ViUInt16>(*board);
    }
    name.interfaceType = keyword.type;
    return true;
  }
  return false;
}

bool ParseGpib(const std::vector<std::string_view>& parts, ResourceName& name) {
  if (parts.size() == 2 && IsClass(parts[1], "INTFC")) {
    name.resourceClass = "INTFC";
    return true;
  }
  std::size_t count = parts.size();
  if (count >= 3 && IsClass(parts[count - 1], "INSTR")) {
    --count;
  }
  if (count < 2 || count > 3) {
    return false;
  }
  const auto primary = ParseNumber(parts[1], 30);
  if (!primary) {
    return false;
  }
  name.primaryAddress = static_cast<ViUInt16>(*primary);
  if (count == 3) {
    const auto secondary = ParseNumber(parts[2], 30);
    if (!secondary) {
      return false;
    }
    name.secondaryAddress = static_cast<ViUInt16>(*secondary);
  }
  name.resourceClass = "INSTR";
  return true;
}

bool ParseUsb(const std::vector<std::string_view>& parts, ResourceName& name) {
  std::size_t count = parts.size();
  name.resourceClass = "INSTR";
  if (count >= 5 && (IsClass(parts[count - 1], "INSTR") || IsClass(parts[count - 1], "RAW"))) {
    name.resourceClass = Upper(parts[count - 1]);
    --count;
  }
  if (count < 4 || count > 5) {
    return false;
  }
  const auto vendor = ParseNumber(parts[1], 0xFFFF);
  const auto product = ParseNumber(parts[2], 0xFFFF);
  // "USB0::0x1FBB::0x0F0A::INSTR" lacks its serial number; it has no serial "INSTR".
  const bool serialIsClass = IsClass(parts[3], "INSTR") || IsClass(parts[3], "RAW");
  if (!vendor || !product || parts[3].empty() || serialIsClass) {
    return false;
  }
  name.vendorId = static_cast<ViUInt16>(*vendor);
  name.productId = static_cast<ViUInt16>(*product);
  name.serial = std::string(parts[3]);
  if (count == 5) {
    const auto interfaceNumber = ParseNumber(parts[4], 0xFF);
    if (!interfaceNumber) {
      return false;
    }
    name.usbInterface = static_cast<ViUInt16>(*interfaceNumber);
  }
  return true;
}

bool ParseTcpip(const std::vector<std::string_view>& parts, ResourceName& name) {
  if (parts.size() < 2 || parts[1].empty()) {
    return false;
  }
  name.host = std::string(parts[1]);
  if (parts.size() == 4 && IsClass(parts[3], "SOCKET")) {
    const auto port = ParseNumber(parts[2], 0xFFFF);
    if (!port || *port == 0) {
      return false;
    }
    name.port = static_cast<ViUInt16>(*port);
    name.resourceClass = "SOCKET";
    return true;
  }
  std::size_t count = parts.size();
  if (count >= 3 && IsClass(parts[count - 1], "INSTR")) {
    --count;
  }
  if (count > 3 || (count == 3 && parts[2].empty())) {
    return false;
  }
  name.deviceName = count == 3 ? std::string(parts[2]) : std::string("inst0");
  name.resourceClass = "INSTR";
  return true;
}

bool ParseAsrl(const std::vector<std::string_view>& parts, ResourceName& name) {
  if (parts.size() > 2 || (parts.size() == 2 && !IsClass(parts[1], "INSTR"))) {
    return false;
  }
  name.resourceClass = "INSTR";
  return true;
}

}  // namespace

std::optional<ResourceName> ParseResourceName(std::string_view text) {
  const std::vector<std::string_view> parts = SplitParts(text);
  // A part with a ':' of its own ("host:::INSTR") has no one reading; refusing it keeps
  // the canonical spelling parseable back to the same name.
  if (std::any_of(parts.begin(), parts.end(),
                  [](std::string_view part) { return part.find(':') != std::string_view::npos; })) {
    return std::nullopt;
  }
  ResourceName name;
  if (!SplitKeyword(parts[0], name)) {
    return std::nullopt;
  }
  bool parsed = false;
  switch (name.interfaceType) {
    case VI_INTF_GPIB: parsed = ParseGpib(parts, name); break;
    case VI_INTF_USB: parsed = ParseUsb(parts, name); break;
    case VI_INTF_TCPIP: parsed = ParseTcpip(parts, name); break;
    case VI_INTF_ASRL: parsed = ParseAsrl(parts, name); break;
    default: break;
  }
  if (!parsed) {
    return std::nullopt;
  }
  return name;
}

std::string ResourceName::Canonical() const {
  const std::string boardText = std::to_string(board);
  switch (interfaceType) {
    case VI_INTF_GPIB:
      if (resourceClass == "INTFC") {
        return "GPIB" + boardText + "::INTFC";
      }
      return "GPIB" + boardText + "::" + std::to_string(primaryAddress) +
             (secondaryAddress == VI_NO_SEC_ADDR ? "" : "::" + std::to_string(secondaryAddress)) +
             "::INSTR";
    case VI_INTF_USB: {
      std::array<char, 32> ids{};
      std::snprintf(ids.data(), ids.size(), "::0x%04X::0x%04X::", vendorId, productId);
      return "USB" + boardText + ids.data() + serial +
             (usbInterface ? "::" + std::to_string(*usbInterface) : "") + "::" + resourceClass;
    }
    case VI_INTF_TCPIP:
      if (resourceClass == "SOCKET") {
        return "TCPIP" + boardText + "::" + host + "::" + std::to_string(port) + "::SOCKET";
      }
      return "TCPIP" + boardText + "::" + host + "::" + deviceName + "::INSTR";
    case VI_INTF_ASRL:
      return "ASRL" + boardText + "::INSTR";
    default:
      return {};
  }
}

std::optional<AttributeValue> NameAttribute(const ResourceName& name, ViAttr attribute) {
  const bool gpibInstr = name.interfaceType == VI_INTF_GPIB && name.resourceClass == "INSTR";
  const bool usb = name.interfaceType == VI_INTF_USB;
  const bool tcpip = name.interfaceType == VI_INTF_TCPIP;
  switch (attribute) {
    case VI_ATTR_INTF_TYPE: return std::int64_t{name.interfaceType};
    case VI_ATTR_INTF_NUM: return std::int64_t{name.board};
    case VI_ATTR_RSRC_CLASS: return name.resourceClass;
    case VI_ATTR_RSRC_NAME: return name.Canonical();
    case VI_ATTR_GPIB_PRIMARY_ADDR:
      if (gpibInstr) return std::int64_t{name.primaryAddress};
      break;
    case VI_ATTR_GPIB_SECONDARY_ADDR:
      if (gpibInstr) return std::int64_t{name.secondaryAddress};
      break;
    case VI_ATTR_MANF_ID:
      if (usb) return std::int64_t{name.vendorId};
      break;
    case VI_ATTR_MODEL_CODE:
      if (usb) return std::int64_t{name.productId};
      break;
    case VI_ATTR_USB_SERIAL_NUM:
      if (usb) return name.serial;
      break;
    case VI_ATTR_USB_INTFC_NUM:
      if (usb) return std::int64_t{name.usbInterface.value_or(0)};
      break;
    case VI_ATTR_TCPIP_ADDR:
    case VI_ATTR_TCPIP_HOSTNAME:
      if (tcpip) return name.host;
      break;
    case VI_ATTR_TCPIP_PORT:
      if (tcpip && name.resourceClass == "SOCKET") return std::int64_t{name.port};
      break;
    case VI_ATTR_TCPIP_DEVICE_NAME:
      if (tcpip && name.resourceClass == "INSTR") return name.deviceName;
      break;
    default: break;
  }
  return std::nullopt;
}

}  // namespace visa
