#include "system/Clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ManualClock, SleepAdvancesBothClocksInsteadOfWaiting) {
  sys::ManualClock clock;
  const auto start = clock.Now();
  const auto wallStart = clock.WallNow();

  clock.SleepFor(1500ms);
  clock.Advance(-5s);  // time never runs backwards

  EXPECT_EQ(clock.Now() - start, 1500ms);
  EXPECT_EQ(clock.WallNow() - wallStart, 1500ms);
}

TEST(ManualClock, WallTimeCanBeSetWithoutMovingMonotonicTime) {
  sys::ManualClock clock;
  const auto start = clock.Now();
  const sys::Clock::Wall noon{std::chrono::sys_days{2026y / 12 / 16} + 12h};

  clock.SetWallTime(noon);

  EXPECT_EQ(clock.WallNow(), noon);
  EXPECT_EQ(clock.Now(), start);
}
