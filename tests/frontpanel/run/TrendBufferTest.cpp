#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frontpanel/run/RunOptions.h"
#include "frontpanel/run/TrendBuffer.h"

namespace frontpanel::run {
namespace {

std::vector<double> Values(const TrendBuffer& buffer) {
  return {buffer.Readings().begin(), buffer.Readings().end()};
}

void Tick(TrendBuffer& buffer, double value) {
  buffer.MakeRoom();
  buffer.StoreNewest(value);
}

TEST(TrendBufferTest, GrowsToItsSpanThenScrollsAndKeepsTheReference) {
  TrendBuffer buffer;
  buffer.SetMaxPoints(51);  // Dots 50
  for (int i = 0; i < 51; ++i) Tick(buffer, 100.0 + (i % 2));  // 100, 101, 100, 101 ...
  ASSERT_EQ(buffer.Count(), 51);
  const std::vector<double> before = Values(buffer);

  Tick(buffer, 555.0);  // the 52nd reading

  const std::vector<double> after = Values(buffer);
  ASSERT_EQ(after.size(), 51u);
  // Readings 1 .. 49 lie on both sides of the reference 100: it stays.
  EXPECT_EQ(after[0], 100.0);
  for (std::size_t i = 1; i <= 49; ++i) EXPECT_EQ(after[i], before[i + 1]) << i;
  EXPECT_EQ(after[50], 555.0);
}

TEST(TrendBufferTest, TheReferenceFollowsACurveWhollyOnOneSide) {
  struct Case {
    const char* name;
    std::vector<double> readings;  // fills a span of 5 exactly
    double next;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      // After the shift, 1..3 are {7, 8, 9}: all above 5, so element 0 takes 7.
      {"all above", {5, 6, 7, 8, 9}, 10, {7, 7, 8, 9, 10}},
      {"all below", {5, 4, 3, 2, 1}, 0, {3, 3, 2, 1, 0}},
      // Equal to the reference is not strictly above: it stays.
      {"one equal", {5, 6, 5, 8, 9}, 10, {5, 5, 8, 9, 10}},
      {"both sides", {5, 6, 4, 8, 9}, 10, {5, 4, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrendBuffer buffer;
    buffer.SetMaxPoints(5);
    for (double v : c.readings) Tick(buffer, v);
    Tick(buffer, c.next);
    EXPECT_EQ(Values(buffer), c.expected);
  }
}

TEST(TrendBufferTest, TinySpansNeverShift) {
  for (const std::int32_t span : {1, 2}) {
    SCOPED_TRACE(span);
    TrendBuffer buffer;
    buffer.SetMaxPoints(span);
    for (double v : {1.0, 2.0, 3.0, 4.0}) Tick(buffer, v);
    EXPECT_EQ(buffer.Count(), span);
    EXPECT_EQ(buffer.Readings().back(), 4.0);  // the newest place is overwritten
  }
}

TEST(TrendBufferTest, DotsChangesTakeEffectAtTheNextTick) {
  TrendBuffer buffer;
  for (int i = 1; i <= 101; ++i) Tick(buffer, i);
  ASSERT_EQ(buffer.Count(), 101);

  buffer.SetMaxPoints(51);
  EXPECT_EQ(buffer.Count(), 101);  // nothing moves until the next reading
  Tick(buffer, 500.0);
  EXPECT_EQ(buffer.Count(), 51);
  EXPECT_EQ(buffer.Readings()[49], 51.0);  // elements 2..50 moved one place to the front
  EXPECT_EQ(buffer.Readings()[50], 500.0);

  buffer.SetMaxPoints(1001);
  Tick(buffer, 600.0);
  EXPECT_EQ(buffer.Count(), 52);  // grows again
  EXPECT_EQ(buffer.Readings()[51], 600.0);

  // Spans outside what the array holds are held to it.
  buffer.SetMaxPoints(5000);
  EXPECT_EQ(buffer.MaxPoints(), 1001);
  for (int i = 0; i < 2000; ++i) Tick(buffer, 1.0 + i);
  EXPECT_EQ(buffer.Count(), 1001);
  EXPECT_EQ(buffer.Readings().back(), 2000.0);
  buffer.SetMaxPoints(0);
  EXPECT_EQ(buffer.MaxPoints(), 1);
}

TEST(TrendBufferTest, ClearEmptiesAndStoringIntoAnEmptyBufferDoesNothing) {
  TrendBuffer buffer;
  Tick(buffer, 3.0);
  buffer.Clear();
  EXPECT_TRUE(buffer.Readings().empty());
  buffer.StoreNewest(9.0);
  EXPECT_TRUE(buffer.Readings().empty());
  Tick(buffer, 4.0);
  EXPECT_EQ(Values(buffer), std::vector<double>{4.0});
}

TEST(LeadingNumberTest, ReadsAnswersAsAtofDoes) {
  struct Case {
    std::string answer;
    double expected;
  };
  const std::vector<Case> cases = {
      {"+1.00000000012E+07\n", 1.00000000012E+07},
      {"-1.5E+03", -1500.0},
      {"  \t+2.5e-7xyz", 2.5e-7},
      {"", 0.0},
      {"garbage", 0.0},
      {"+", 0.0},
      {"12,5", 12.0},
      {"0x10", 16.0},
      {"1e999", HUGE_VAL},
      {"-1e999", -HUGE_VAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(LeadingNumber(c.answer), c.expected);
  }
  EXPECT_TRUE(std::isnan(LeadingNumber("nan")));
}

TEST(RunOptionsTest, ReadSpeedDotsAndQuery) {
  EXPECT_EQ(ReadSpeedPeriodMs("100 ms"), 100);
  EXPECT_EQ(ReadSpeedPeriodMs("2000 ms"), 2000);
  EXPECT_EQ(ReadSpeedPeriodMs("750"), 750);
  EXPECT_EQ(ReadSpeedPeriodMs(""), 0);
  EXPECT_EQ(DotsMaxPoints("50"), 51);
  EXPECT_EQ(DotsMaxPoints("1000"), 1001);
  EXPECT_EQ(AcquisitionQuery(false, false), "fetch?\n");
  EXPECT_EQ(AcquisitionQuery(true, false), "calc:data?");
  EXPECT_EQ(AcquisitionQuery(true, true), "calc:data?");
  EXPECT_EQ(AcquisitionQuery(false, true), "calc3:data?");
}

}  // namespace
}  // namespace frontpanel::run
