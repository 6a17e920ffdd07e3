#include "frontpanel/records/chart/ChartScale.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frontpanel/measure/CNumbers.h"

namespace frontpanel::records {

namespace {

// Eight digits of the spread survive the truncation to whole logical units.
constexpr double kSpreadUnits = 99999999.0;
// Twice the scaled spread is the window extent, a 32-bit coordinate.
constexpr double kLargestScaledSpread = 1073741823.0;

}  // namespace

double ChartScaleFor(double spread) {
  double scale = 1.0;
  if (spread == 0.0 || !std::isfinite(spread)) return scale;
  if (spread < kSpreadUnits) {
    // Ends at the latest when the scale overflows to infinity (a denormal spread).
    while (spread * scale < kSpreadUnits) scale *= 10.0;
  } else {
    while (spread * scale > kLargestScaledSpread) scale /= 10.0;
  }
  return scale;
}

run::AnisotropicMapping ChartMapping(std::int64_t segments, double spread, double scale, std::int32_t width,
                                     std::int32_t height) {
  run::AnisotropicMapping mapping;
  mapping.windowExtX = segments > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(segments, INT32_MAX)) : 1;
  mapping.windowExtY = run::LogicalCoordinate(spread * scale * -2.0);
  if (mapping.windowExtY == 0) mapping.windowExtY = 1;
  mapping.viewportExtX = width;
  mapping.viewportExtY = height / 2;
  mapping.viewportOrgX = 0;
  mapping.viewportOrgY = height / 2;
  return mapping;
}

run::LogicalPoint ChartPoint(std::int64_t index, double value, double first, double scale) {
  return {static_cast<std::int32_t>(std::clamp<std::int64_t>(index, INT32_MIN, INT32_MAX)),
          run::LogicalCoordinate((value - first) * scale)};
}

RangeChoice ChooseRange(bool all, std::string_view fromText, std::string_view toText, std::int64_t count) {
  if (all) return {RangeProblem::None, {1, count}};
  std::int64_t from = measure::ParseAtoi(fromText);
  std::int64_t to = measure::ParseAtoi(toText);
  if (from < 1 || to < 1 || from == to) return {RangeProblem::InputError, {}};
  if (from > count || to > count) return {RangeProblem::OverRange, {}};
  if (from > to) std::swap(from, to);
  return {RangeProblem::None, {from, to}};
}

MarkerBox MarkerBoxAt(run::DevicePoint centre, std::int32_t pictureWidth) {
  const std::int32_t half = std::max(2, (pictureWidth + 100) / 200);
  return {centre.x - half, centre.y - half, centre.x + half + 1, centre.y + half + 1};
}

}  // namespace frontpanel::records
