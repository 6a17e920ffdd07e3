#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace frontpanel::run {

// The Read Speed period of a combo text: the number before the blank that precedes "ms"
// ("500 ms" -> 500), read as atoi reads it. A text without " ms" is read whole.
std::int32_t ReadSpeedPeriodMs(std::string_view text);

// The span of the trend for a Dots text: its number plus one ("100" -> 101).
std::int32_t DotsMaxPoints(std::string_view text);

// The query of every tick, fixed by the run's options: the scaled value, the statistics
// result, or the plain reading.
std::string_view AcquisitionQuery(bool mathOn, bool statsOn);

}  // namespace frontpanel::run
