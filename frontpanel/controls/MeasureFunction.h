#pragma once

#include <cstdint>

namespace frontpanel::controls {

// The measurement function chosen on the panel; the values are the codes the run and the
// reading formatter share.
enum class MeasureFunction : std::int32_t {
  Freq = 0,
  Volt = 2,
  Ratio = 10,
  Period = 11,
  Edge = 12,
  Width = 13,
  Interval = 14,
  Phase = 31,
  Duty = 32,
  Total = 33,
};

}  // namespace frontpanel::controls
