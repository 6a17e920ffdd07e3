/*
 * Builds device list labels from the answer's upper-cased model field and an address part chosen
 * by the interface in the resource name. A USB name is upper-cased before its product id is
 * searched, so hexadecimal digits match in either case; a GPIB address is cut from the name as it
 * stands. A separate conversion splits a USB name at "::" and rebuilds it with hexadecimal ids.
 */
#include "frontpanel/link/InstrumentLabel.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace frontpanel {

namespace {

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  // std::toupper is undefined for negative char values, hence the unsigned char parameter.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

// The second field of an identification answer ("maker,model,serial,firmware").
std::string ModelOf(std::string_view answer) {
  const std::size_t firstComma = answer.find(',');
  if (answer.empty() || firstComma == std::string_view::npos) {
    return "Unknow Manufacture";
  }
  const std::string_view rest = answer.substr(firstComma + 1);
  const std::size_t secondComma = rest.find(',');
  if (secondComma == std::string_view::npos) {
    return "Unknow Model";
  }
  return UpperCase(rest.substr(0, secondComma));
}

// The field that follows "<product id>::" in an upper-cased USB name. The whole field is
// taken, so counters whose serial numbers differ only in their last characters keep
// distinct labels.
std::string UsbPart(const std::string& upper) {
  std::size_t p = upper.find("0F0A");
  if (p == std::string::npos || p == 0) {
    p = upper.find("3850");
  }
  if (p == std::string::npos || p == 0) {
    return {};
  }
  // Skips the four id characters and "::": in "USB0::0X1FBB::0X0F0A::SN1::INSTR" the id is at 16,
  // so the serial starts at 22. The clamp keeps substr in range when the id ends the name.
  const std::size_t serialStart = std::min(p + 6, upper.size());
  const std::size_t serialEnd = std::min(upper.find("::", serialStart), upper.size());
  return "--USBTMC--" + upper.substr(serialStart, serialEnd - serialStart);
}

// "GPIB0::22::INSTR" -> "22", "GPIB0::22::5::INSTR" -> "22::5": everything between the
// board and the closing "::INSTR".
std::string GpibPart(std::string_view resource) {
  const std::size_t firstSeparator = resource.find("::");
  const std::size_t lastColon = resource.rfind(':');
  std::string address;
  // For "GPIB0::22::INSTR" the positions are 5 and 10, so two characters from 7 are taken.
  // "GPIB0::INSTR" gives 5 and 6 and fails the test, which keeps the unsigned length from
  // wrapping.
  if (firstSeparator != std::string_view::npos && lastColon >= firstSeparator + 3) {
    address = resource.substr(firstSeparator + 2, lastColon - firstSeparator - 3);
  }
  return "--GPIB--" + address;
}

std::vector<std::string_view> SplitFields(std::string_view resource) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t at = resource.find("::"); at != std::string_view::npos;
       at = resource.find("::", start)) {
    fields.push_back(resource.substr(start, at - start));
    start = at + 2;
  }
  fields.push_back(resource.substr(start));
  return fields;
}

}  // namespace

std::string BuildInstrumentLabel(std::string_view answer, std::string_view resource) {
  std::string label = ModelOf(answer);
  if (resource.substr(0, 3) == "USB") {
    label += UsbPart(UpperCase(resource));
  } else if (resource.find("GPIB") != std::string_view::npos) {
    label += GpibPart(resource);
  }
  return label;
}

std::optional<std::string> HexFormOfDecimalUsbResource(std::string_view resource) {
  const std::vector<std::string_view> fields = SplitFields(resource);
  // The size test comes first so that the fields indexed after it exist.
  if (fields.size() < 5 || fields[0].substr(0, 3) != "USB" || fields[1] != "8123" ||
      fields[2] != "3850") {
    return std::nullopt;
  }
  return std::string(fields[0]) + "::0X1FBB::0X0F0A::" + std::string(fields[3]) + "::INSTR";
}

}  // namespace frontpanel
