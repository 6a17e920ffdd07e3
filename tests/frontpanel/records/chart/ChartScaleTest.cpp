// The chart's arithmetic by numbers: scale, mapping, points, range and marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frontpanel/records/chart/ChartScale.h"

namespace frontpanel::records {
namespace {

using run::DevicePoint;

constexpr std::int32_t kWidth = 584;
constexpr std::int32_t kHeight = 337;  // half height 168: the mid-line

TEST(ChartScaleTest, SmallestPowerOfTenBringingTheSpreadToEightDigits) {
  struct Case {
    double spread;
    double scale;
  };
  const std::vector<Case> cases{
      {2.0, 1e8},          // readings 10, 12, 11
      {0.5, 1e9},
      {5e8, 1.0},
      {0.0, 1.0},          // all readings equal
      {99999999.0, 1.0},
      {99999998.0, 10.0},
      {1e-3, 1e11},
      {1e9, 1.0},          // twice the spread still fits a 32-bit extent
      {3e9, 0.1},          // a 3 GHz spread: brought below the 32-bit bound
      {2.5e12, 1e-4},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ChartScaleFor(c.spread), c.scale) << c.spread;
}

// The device points of readings drawn with all of them, on the 584 x 337 picture.
std::vector<DevicePoint> DevicePoints(const std::vector<double>& readings) {
  double highest = readings.front();
  double lowest = readings.front();
  for (double value : readings) {
    highest = std::max(highest, value);
    lowest = std::min(lowest, value);
  }
  const double scale = ChartScaleFor(highest - lowest);
  const auto segments = static_cast<std::int64_t>(readings.size()) - 1;
  const run::AnisotropicMapping mapping = ChartMapping(segments, highest - lowest, scale, kWidth, kHeight);
  std::vector<DevicePoint> points;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    points.push_back(mapping.ToDevice(ChartPoint(static_cast<std::int64_t>(i), readings[i], readings.front(), scale)));
  }
  return points;
}

TEST(ChartMappingTest, ReadingsLandOnTheExpectedPixels) {
  struct Case {
    std::string name;
    std::vector<double> readings;
    std::vector<DevicePoint> points;
  };
  const std::vector<Case> cases{
      // Mid-height on the left edge; a quarter of the height (84) higher at mid-width; an
      // eighth (42) above the middle on the right edge.
      {"10 12 11", {10.0, 12.0, 11.0}, {{0, 168}, {292, 84}, {584, 126}}},
      {"all equal", {7.5, 7.5, 7.5, 7.5}, {{0, 168}, {195, 168}, {389, 168}, {584, 168}}},
      // The lowest reading first: the line stays within the middle half, down to 3/4.
      {"falling", {5.0, 3.0, 1.0}, {{0, 168}, {292, 210}, {584, 252}}},
      {"single reading", {4.25}, {{0, 168}}},
      // Gigahertz readings with a 0 among them: the extent still fits, the line too.
      {"3 GHz spread", {0.0, 3e9}, {{0, 168}, {584, 84}}},
  };
  for (const Case& c : cases) EXPECT_EQ(DevicePoints(c.readings), c.points) << c.name;
}

TEST(ChartMappingTest, ExtentsFollowTheSegmentsAndTheScaledSpread) {
  const run::AnisotropicMapping mapping = ChartMapping(2, 2.0, 1e8, kWidth, kHeight);
  EXPECT_EQ(mapping.windowExtX, 2);
  EXPECT_EQ(mapping.windowExtY, -400000000);
  EXPECT_EQ(mapping.viewportExtX, kWidth);
  EXPECT_EQ(mapping.viewportExtY, 168);
  EXPECT_EQ(mapping.viewportOrgX, 0);
  EXPECT_EQ(mapping.viewportOrgY, 168);

  const run::AnisotropicMapping flat = ChartMapping(0, 0.0, 1.0, kWidth, kHeight);
  EXPECT_EQ(flat.windowExtX, 1);
  EXPECT_EQ(flat.windowExtY, 1);
}

TEST(ChartPointTest, HeightsAreTruncatedTowardZero) {
  EXPECT_EQ(ChartPoint(3, 10.0000000129, 10.0, 1e9), (run::LogicalPoint{3, 12}));
  EXPECT_EQ(ChartPoint(4, 9.9999999871, 10.0, 1e9), (run::LogicalPoint{4, -12}));
}

TEST(ChooseRangeTest, RangesAndTheirProblems) {
  struct Case {
    bool all;
    std::string from;
    std::string to;
    std::int64_t count;
    RangeProblem problem;
    ChartRange range;
  };
  const std::vector<Case> cases{
      {true, "", "", 11, RangeProblem::None, {1, 11}},
      {true, "0", "99", 11, RangeProblem::None, {1, 11}},  // the edits do not count
      {false, "2", "5", 7, RangeProblem::None, {2, 5}},
      {false, "5", "2", 7, RangeProblem::None, {2, 5}},
      {false, " 3x", "7", 7, RangeProblem::None, {3, 7}},  // read as atoi reads
      {false, "0", "5", 7, RangeProblem::InputError, {}},
      {false, "3", "3", 7, RangeProblem::InputError, {}},
      {false, "-2", "4", 7, RangeProblem::InputError, {}},
      {false, "", "4", 7, RangeProblem::InputError, {}},
      {false, "1", "8", 7, RangeProblem::OverRange, {}},
      {false, "9", "2", 7, RangeProblem::OverRange, {}},
  };
  for (const Case& c : cases) {
    const RangeChoice choice = ChooseRange(c.all, c.from, c.to, c.count);
    EXPECT_EQ(choice.problem, c.problem) << c.from << " to " << c.to;
    if (c.problem == RangeProblem::None) {
      EXPECT_EQ(choice.range, c.range) << c.from << " to " << c.to;
    }
  }
}

TEST(MarkerBoxTest, CentredOnTheReadingAndOnePercentWide) {
  EXPECT_EQ(MarkerBoxAt({292, 84}, kWidth), (MarkerBox{289, 81, 296, 88}));
  EXPECT_EQ(MarkerBoxAt({584, 126}, kWidth), (MarkerBox{581, 123, 588, 130}));  // right edge
  EXPECT_EQ(MarkerBoxAt({10, 10}, 100), (MarkerBox{8, 8, 13, 13}));              // at least 5 pixels
}

}  // namespace
}  // namespace frontpanel::records
