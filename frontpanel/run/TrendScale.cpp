#include "frontpanel/run/TrendScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace frontpanel::run {

std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
  const std::int64_t product = a * b;
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t magnitude = product < 0 ? -product : product;
  const std::int64_t divisor = c < 0 ? -c : c;
  const std::int64_t rounded = (magnitude + divisor / 2) / divisor;
  return negative ? -rounded : rounded;
}

std::int32_t LogicalCoordinate(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), kLow, kHigh));
}

DevicePoint AnisotropicMapping::ToDevice(LogicalPoint point) const {
  // Both extents are at least 1 in size, so the divisions are defined; every logical
  // coordinate is 32-bit, so the 64-bit products cannot overflow.
  const std::int64_t x = MulDiv(point.x, viewportExtX, windowExtX) + viewportOrgX;
  const std::int64_t y = MulDiv(point.y, viewportExtY, windowExtY) + viewportOrgY;
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  return {static_cast<std::int32_t>(std::clamp(x, kLow, kHigh)), static_cast<std::int32_t>(std::clamp(y, kLow, kHigh))};
}

TrendPlan PlanTrend(std::span<const double> readings, std::int32_t maxPoints, std::int32_t width,
                    std::int32_t height) {
  TrendPlan plan;
  if (readings.empty() || readings.back() == 0.0) return plan;
  plan.drawn = true;

  // Large readings: when the newest is at or above the limit, the largest of them is
  // brought below it by powers of ten, and every reading is divided alike.
  if (readings.back() >= kLargeValue) {
    double largest = 1.0;
    for (double value : readings) {
      if (value >= kLargeValue) largest = std::max(largest, value);
    }
    while (largest >= kLargeValue) {
      largest *= 0.1;
      plan.divisor *= 10.0;
    }
  }
  const double divisor = plan.divisor;
  const double reference = readings.front() / divisor;

  // The extremes start from the reference point itself, which is always among the
  // readings, so a curve wholly below -999999999 has its true maximum.
  double highest = reference;
  double lowest = reference;
  for (double value : readings) {
    highest = std::max(highest, value / divisor);
    lowest = std::min(lowest, value / divisor);
  }
  plan.range = highest - lowest;

  // The smallest power of ten, at least 10, that lifts the range to 99999999 or more, so
  // that the truncated logical coordinates keep eight digits of the spread.
  if (plan.range != 0.0 && plan.range < 99999999.0) {
    plan.factor = 10.0;
    while (plan.range * plan.factor < 99999999.0) plan.factor *= 10.0;
  }

  AnisotropicMapping& mapping = plan.mapping;
  mapping.windowExtX = std::max<std::int32_t>(maxPoints, 1);
  mapping.windowExtY = plan.range == 0.0 ? 1 : LogicalCoordinate(-2.0 * plan.range * plan.factor);
  if (mapping.windowExtY == 0) mapping.windowExtY = -1;
  mapping.viewportExtX = width;
  mapping.viewportExtY = height / 2;
  mapping.viewportOrgX = 0;
  mapping.viewportOrgY = height / 2;

  plan.maxValue = (2.0 * plan.range + reference) * divisor;
  plan.minValue = (reference - 2.0 * plan.range) * divisor;
  return plan;
}

void ForEachTrendSegment(std::span<const double> readings, std::int32_t maxPoints, const TrendPlan& plan,
                         const std::function<void(const TrendSegment&)>& draw) {
  if (!plan.drawn) return;
  const auto n = static_cast<std::int32_t>(readings.size());
  const double reference = readings.front() / plan.divisor;
  const auto y = [&](std::int32_t element) {
    return LogicalCoordinate((readings[static_cast<std::size_t>(element)] / plan.divisor - reference) * plan.factor);
  };
  if (n > 1 && n < maxPoints) {
    // Filling: the newest reading at x = 0, the reference point at x = n - 1.
    for (std::int32_t i = 2; i <= n; ++i) {
      draw({{i - 2, y(n - i + 1)}, {i - 1, y(n - i)}});
    }
  } else if (n == maxPoints && n > 1) {
    // Full: element k at x = n - k; the reference point itself is not drawn.
    draw({{n, y(1)}, {n - 1, y(1)}});
    for (std::int32_t k = 2; k <= n - 1; ++k) {
      draw({{n - k + 1, y(k - 1)}, {n - k, y(k)}});
    }
    draw({{1, y(n - 1)}, {0, y(n - 1)}});
  }
}

}  // namespace frontpanel::run
