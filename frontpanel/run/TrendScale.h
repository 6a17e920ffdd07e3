#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace frontpanel::run {

// The arithmetic of the trend graph, apart from any drawing: how the readings are scaled,
// where the lines go in logical and in device coordinates, and the values of the Max and
// Min readouts.

// Values at or above this are divided by a power of ten for the drawing, so that the
// scaled coordinates stay within the 32-bit range of the device context.
inline constexpr double kLargeValue = 999999999.0;

// a * b / c rounded to the nearest integer, halves away from zero, as the platform's
// MulDiv rounds; the product is kept in 64 bits. c must not be 0.
std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c);

struct LogicalPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const LogicalPoint&) const = default;
};
struct DevicePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const DevicePoint&) const = default;
};

// MM_ANISOTROPIC: device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg
// on each axis, the division rounded as MulDiv rounds. The window origin is (0, 0) here.
struct AnisotropicMapping {
  std::int32_t windowExtX = 1;
  std::int32_t windowExtY = 1;
  std::int32_t viewportExtX = 1;
  std::int32_t viewportExtY = 1;
  std::int32_t viewportOrgX = 0;
  std::int32_t viewportOrgY = 0;

  DevicePoint ToDevice(LogicalPoint point) const;
};

// What one drawing of the trend shows, worked out from the readings in use.
struct TrendPlan {
  // False for an empty buffer and when the newest reading is exactly 0.0: no line, and
  // the readouts keep what they show.
  bool drawn = false;
  double divisor = 1.0;  // E: the readings are divided by it for the drawing only
  double range = 0.0;    // max - min of the divided readings
  double factor = 1.0;   // f: the vertical scale of the logical coordinates
  AnisotropicMapping mapping;
  double maxValue = 0.0;  // top of the scale: reference + 2 x range (undivided)
  double minValue = 0.0;  // bottom of the scale: reference - 2 x range (undivided)
};

// The plan for `readings` (element 0 the reference point) over a picture of width x
// height pixels spreading `maxPoints` samples over its width.
TrendPlan PlanTrend(std::span<const double> readings, std::int32_t maxPoints, std::int32_t width,
                    std::int32_t height);

struct TrendSegment {
  LogicalPoint from;
  LogicalPoint to;
  bool operator==(const TrendSegment&) const = default;
};

// The line of the trend, segment by segment, newest reading at x = 0. While the buffer
// fills, the segments join the readings from the newest to the reference point; once it
// is full they join the readings after the reference point, with a flat piece at each
// end; any other count (1, or more than the span after Dots was lowered) draws nothing.
void ForEachTrendSegment(std::span<const double> readings, std::int32_t maxPoints, const TrendPlan& plan,
                         const std::function<void(const TrendSegment&)>& draw);

// A scaled reading as a logical coordinate: truncated toward zero like the C conversion,
// and held at the 32-bit bounds (and NaN at 0) where that conversion has no result.
std::int32_t LogicalCoordinate(double value);

}  // namespace frontpanel::run
