#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "frontpanel/run/TrendScale.h"

namespace frontpanel::records {

// The arithmetic of the record chart, apart from any drawing: the scale of the readings,
// the anisotropic mapping of the picture, the logical point of each reading, the range of
// positions drawn and the marker box.

// The smallest power of ten, at least 1, that brings the spread to 99999999 or more, so
// that the truncated logical heights keep eight digits of it: spread 2 -> 1E8, spread 0.5
// -> 1E9, spread 5E8 -> 1. A spread of 0 keeps 1.
//
// The window extent is -2 x spread x scale and has to fit a 32-bit coordinate; a spread
// beyond about 1.07E9 (a gigahertz counter) is therefore brought below that bound by
// negative powers of ten instead, which still leaves it at 1E8 or more.
double ChartScaleFor(double spread);

// The chart mapping over a picture of width x height pixels: viewport origin (0, h/2),
// viewport extent (w, h/2), window extent (segments, trunc(-2 x spread x scale)), where a
// zero extent (one reading, or all readings equal) is taken as 1. The first reading sits
// at mid-height on the left edge, the last on the right edge, and the line stays within
// the middle half of the height.
run::AnisotropicMapping ChartMapping(std::int64_t segments, double spread, double scale, std::int32_t width,
                                     std::int32_t height);

// The logical point of the reading at drawn position `index` (0-based): x = index,
// y = trunc((value - first) x scale), first being the first drawn reading.
run::LogicalPoint ChartPoint(std::int64_t index, double value, double first, double scale);

// Reading positions of a record, 1-based and inclusive.
struct ChartRange {
  std::int64_t first = 1;
  std::int64_t last = 0;

  std::int64_t Segments() const { return last - first; }
  bool operator==(const ChartRange&) const = default;
};

enum class RangeProblem {
  None,
  InputError,  // an end below 1, or both ends equal
  OverRange,   // an end beyond the record's count
};

struct RangeChoice {
  RangeProblem problem = RangeProblem::None;
  ChartRange range;
};

// The positions a drawing covers: 1 to count for "Drawing with all"; otherwise the typed
// ends read as atoi reads them, swapped when given the wrong way round ("5" to "2" draws
// 2 to 5).
RangeChoice ChooseRange(bool all, std::string_view fromText, std::string_view toText, std::int64_t count);

// The marker of the reading under the slider: a box centred on the reading's point of the
// line, 1 % of the picture's width wide (at least 5 pixels) and as high as it is wide, in
// device pixels, right and bottom exclusive as the platform's Rectangle takes them.
struct MarkerBox {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const MarkerBox&) const = default;
};
MarkerBox MarkerBoxAt(run::DevicePoint centre, std::int32_t pictureWidth);

}  // namespace frontpanel::records
