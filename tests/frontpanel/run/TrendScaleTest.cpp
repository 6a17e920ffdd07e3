#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "frontpanel/run/TrendScale.h"

namespace frontpanel::run {
namespace {

constexpr std::int32_t kWidth = 470;
constexpr std::int32_t kHeight = 272;

std::vector<TrendSegment> Segments(const std::vector<double>& readings, std::int32_t maxPoints) {
  const TrendPlan plan = PlanTrend(readings, maxPoints, kWidth, kHeight);
  std::vector<TrendSegment> segments;
  ForEachTrendSegment(readings, maxPoints, plan, [&](const TrendSegment& s) { segments.push_back(s); });
  return segments;
}

TEST(MulDivTest, RoundsHalvesAwayFromZero) {
  struct Case {
    std::int64_t a, b, c, expected;
  };
  const std::vector<Case> cases = {
      {5, 1, 2, 3},   {-5, 1, 2, -3}, {5, -1, 2, -3}, {5, 1, -2, -3}, {-5, -1, -2, -3},
      {7, 3, 4, 5},   {4, 3, 8, 2},   {1, 1, 3, 0},   {2, 1, 3, 1},   {-2, 1, 3, -1},
      {200000000, 136, -400000000, -68},
      {std::numeric_limits<std::int32_t>::max(), 136, 1, std::int64_t{std::numeric_limits<std::int32_t>::max()} * 136},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.c);
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
  }
}

TEST(TrendScaleTest, ThreeRisingReadingsWhileFilling) {
  const std::vector<double> readings = {100, 101, 102};
  const TrendPlan plan = PlanTrend(readings, 101, kWidth, kHeight);
  ASSERT_TRUE(plan.drawn);
  EXPECT_EQ(plan.divisor, 1.0);
  EXPECT_EQ(plan.range, 2.0);
  EXPECT_EQ(plan.factor, 1e8);
  EXPECT_EQ(plan.maxValue, 104.0);
  EXPECT_EQ(plan.minValue, 96.0);
  EXPECT_EQ(plan.mapping.windowExtX, 101);
  EXPECT_EQ(plan.mapping.windowExtY, -400000000);
  EXPECT_EQ(plan.mapping.viewportExtX, kWidth);
  EXPECT_EQ(plan.mapping.viewportExtY, 136);
  EXPECT_EQ(plan.mapping.viewportOrgY, 136);

  // The line rises from the reference at x = 2 to the newest at x = 0.
  const std::vector<TrendSegment> expected = {
      {{0, 200000000}, {1, 100000000}},
      {{1, 100000000}, {2, 0}},
  };
  EXPECT_EQ(Segments(readings, 101), expected);

  // In pixels: the newest a quarter of the height above the middle, x steps of 470/101.
  EXPECT_EQ(plan.mapping.ToDevice({0, 200000000}), (DevicePoint{0, 68}));
  EXPECT_EQ(plan.mapping.ToDevice({1, 100000000}), (DevicePoint{5, 102}));  // 4.65 -> 5
  EXPECT_EQ(plan.mapping.ToDevice({2, 0}), (DevicePoint{9, 136}));          // 9.31 -> 9
  // Reference +/- 2 x range are the top and bottom edges.
  EXPECT_EQ(plan.mapping.ToDevice({101, 400000000}), (DevicePoint{kWidth, 0}));
  EXPECT_EQ(plan.mapping.ToDevice({0, -400000000}), (DevicePoint{0, kHeight}));
}

TEST(TrendScaleTest, EqualReadingsDrawAFlatLineThroughTheMiddle) {
  const std::vector<double> readings(4, 10e6);
  const TrendPlan plan = PlanTrend(readings, 101, kWidth, kHeight);
  EXPECT_EQ(plan.range, 0.0);
  EXPECT_EQ(plan.factor, 1.0);
  EXPECT_EQ(plan.mapping.windowExtY, 1);
  EXPECT_EQ(plan.maxValue, 10e6);
  EXPECT_EQ(plan.minValue, 10e6);
  for (const TrendSegment& s : Segments(readings, 101)) {
    EXPECT_EQ(plan.mapping.ToDevice(s.from).y, 136);
    EXPECT_EQ(plan.mapping.ToDevice(s.to).y, 136);
  }
  EXPECT_EQ(Segments(readings, 101).size(), 3u);
}

TEST(TrendScaleTest, LargeReadingsAreDividedForTheDrawingOnly) {
  const std::vector<double> readings = {1.0e9, 1.1e9, 1.2e9};
  const TrendPlan plan = PlanTrend(readings, 101, kWidth, kHeight);
  EXPECT_EQ(plan.divisor, 10.0);  // 1.2E+9 -> 1.2E+8
  EXPECT_DOUBLE_EQ(plan.range, 2e7);
  EXPECT_EQ(plan.factor, 10.0);
  EXPECT_DOUBLE_EQ(plan.maxValue, 1.4e9);  // readouts multiplied back
  EXPECT_DOUBLE_EQ(plan.minValue, 0.6e9);
  EXPECT_EQ(plan.mapping.windowExtY, -400000000);
  const std::vector<TrendSegment> segments = Segments(readings, 101);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].from, (LogicalPoint{0, 200000000}));
  EXPECT_EQ(segments[1].to, (LogicalPoint{2, 0}));

  // Only the newest reading decides: a large older reading alone divides nothing.
  EXPECT_EQ(PlanTrend(std::vector<double>{1.2e9, 5.0}, 101, kWidth, kHeight).divisor, 1.0);
}

TEST(TrendScaleTest, FullBufferDrawsFlatEndsAndLeavesTheReferenceOut) {
  const std::vector<double> readings = {7, 1, 2, 3, 4};  // span 5, full
  const std::vector<TrendSegment> segments = Segments(readings, 5);
  const TrendPlan plan = PlanTrend(readings, 5, kWidth, kHeight);
  const auto y = [&](double v) { return static_cast<std::int32_t>((v - 7) * plan.factor); };
  const std::vector<TrendSegment> expected = {
      {{5, y(1)}, {4, y(1)}},  // flat piece at the right end
      {{4, y(1)}, {3, y(2)}},
      {{3, y(2)}, {2, y(3)}},
      {{2, y(3)}, {1, y(4)}},
      {{1, y(4)}, {0, y(4)}},  // flat piece at the newest end
  };
  EXPECT_EQ(segments, expected);
  EXPECT_EQ(plan.mapping.ToDevice({5, 0}).x, kWidth);
}

TEST(TrendScaleTest, CountsThatDrawNothing) {
  // Empty buffer: no plan at all, nothing read.
  EXPECT_FALSE(PlanTrend({}, 101, kWidth, kHeight).drawn);
  EXPECT_TRUE(Segments({}, 101).empty());
  // A newest reading of exactly zero: no line and no readouts.
  EXPECT_FALSE(PlanTrend(std::vector<double>{5, 0.0}, 101, kWidth, kHeight).drawn);
  // One reading: readouts, no line.
  const TrendPlan one = PlanTrend(std::vector<double>{5}, 101, kWidth, kHeight);
  EXPECT_TRUE(one.drawn);
  EXPECT_EQ(one.maxValue, 5.0);
  EXPECT_TRUE(Segments({5}, 101).empty());
  // More readings than a span lowered since the last tick: readouts, no line.
  EXPECT_TRUE(Segments({1, 2, 3, 4}, 3).empty());
  EXPECT_TRUE(PlanTrend(std::vector<double>{1, 2, 3, 4}, 3, kWidth, kHeight).drawn);
}

TEST(TrendScaleTest, ExtremeReadingsStayWithinTheCoordinateRange) {
  // Readings far below -999999999 keep their own extremes.
  const TrendPlan negative = PlanTrend(std::vector<double>{-2e9, -2e9}, 101, kWidth, kHeight);
  EXPECT_EQ(negative.maxValue, -2e9);
  EXPECT_EQ(negative.minValue, -2e9);

  // Spreads beyond 32 bits, infinities and NaN give bounded coordinates.
  const std::vector<std::vector<double>> cases = {
      {1, -1e300, 5e8}, {1, HUGE_VAL, 3}, {1, std::nan(""), 2}, {1e-310, 2e-310, 3e-310}};
  for (const std::vector<double>& readings : cases) {
    const TrendPlan plan = PlanTrend(readings, 101, kWidth, kHeight);
    EXPECT_NE(plan.mapping.windowExtY, 0);
    for (const TrendSegment& s : Segments(readings, 101)) {
      for (const LogicalPoint p : {s.from, s.to}) {
        const DevicePoint d = plan.mapping.ToDevice(p);
        EXPECT_GE(d.x, 0);
        EXPECT_LE(d.x, kWidth);
        EXPECT_GT(d.y, -kHeight * 4);
        EXPECT_LT(d.y, kHeight * 4);
      }
    }
  }
  EXPECT_EQ(LogicalCoordinate(3.9), 3);
  EXPECT_EQ(LogicalCoordinate(-3.9), -3);
  EXPECT_EQ(LogicalCoordinate(1e30), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(LogicalCoordinate(-HUGE_VAL), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(LogicalCoordinate(std::nan("")), 0);
}

}  // namespace
}  // namespace frontpanel::run
