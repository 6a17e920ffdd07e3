// Counter answers and the graph's fixed-point texts reach the readouts as they are: a
// failed or garbled read, a stray exponent or a huge value must give a bounded text and
// never read past its input. Input: one byte choosing the function, then the text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "frontpanel/measure/EngFormat.h"

namespace {

using frontpanel::controls::MeasureFunction;

// Every function code, and one no button sets.
constexpr std::array<MeasureFunction, 11> kFunctions{
    MeasureFunction::Freq,     MeasureFunction::Volt,  MeasureFunction::Ratio, MeasureFunction::Period,
    MeasureFunction::Edge,     MeasureFunction::Width, MeasureFunction::Interval, MeasureFunction::Phase,
    MeasureFunction::Duty,     MeasureFunction::Total, static_cast<MeasureFunction>(7)};

// The widest readout: the largest double's 309 digits, 13 decimals, prefix, unit.
constexpr std::size_t kLongestText = 340;

void Check(const std::string& text) {
  if (text.empty() || text.size() > kLongestText) {
    throw std::logic_error("readout text empty or unbounded");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const MeasureFunction function = kFunctions[data[0] % kFunctions.size()];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  Check(frontpanel::measure::CurrentReadingText(text, function));
  Check(frontpanel::measure::FormatEngValue(text, function));
  return 0;
}
