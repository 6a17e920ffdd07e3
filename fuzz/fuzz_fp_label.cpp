// Identification answers and resource names come from instruments and VISA libraries we do
// not control: label building and the decimal-name rewrite must take any bytes.
// Input: answer, a 0x1F separator, resource name.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "frontpanel/link/AnswerText.h"
#include "frontpanel/link/InstrumentLabel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t separator = input.find('\x1F');
  const std::string_view answer = input.substr(0, separator);
  const std::string_view resource =
      separator == std::string_view::npos ? std::string_view{} : input.substr(separator + 1);

  const std::string label = frontpanel::BuildInstrumentLabel(answer, resource);
  // The label never carries more than the answer's model and the resource's address.
  if (label.size() > answer.size() + resource.size() + 32) {
    throw std::logic_error("label longer than its sources");
  }
  const auto hexForm = frontpanel::HexFormOfDecimalUsbResource(resource);
  if (hexForm && frontpanel::HexFormOfDecimalUsbResource(*hexForm)) {
    throw std::logic_error("rewritten name still in decimal form");
  }
  if (frontpanel::AnswerText(data, size, 63).size() > 63) {
    throw std::logic_error("answer longer than its buffer");
  }
  return 0;
}
