#include "system/MessageLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using sys::TimerId;

// Each tick as "<name>@<virtual ms since start>".
class TickLog {
 public:
  explicit TickLog(const sys::Clock& clock) : m_clock{clock}, m_start{clock.Now()} {}

  sys::TimerProc Recorder(std::string name) {
    return [this, name](TimerId) { Add(name); };
  }
  void Add(const std::string& name) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.Now() - m_start);
    m_ticks.push_back(name + "@" + std::to_string(elapsed.count()));
  }
  const std::vector<std::string>& Ticks() const { return m_ticks; }

 private:
  const sys::Clock& m_clock;
  sys::Clock::Monotonic m_start;
  std::vector<std::string> m_ticks;
};

using Ticks = std::vector<std::string>;

TEST(VirtualMessageLoop, TimersTickAtTheirPeriodsInDueOrder) {
  sys::ManualClock clock;
  sys::VirtualMessageLoop loop{clock};
  TickLog log{clock};
  const auto start = clock.Now();
  loop.SetTimer(0, 300, log.Recorder("slow"));
  loop.SetTimer(0, 200, log.Recorder("fast"));

  loop.RunFor(700ms);

  EXPECT_EQ(log.Ticks(), (Ticks{"fast@200", "slow@300", "fast@400", "slow@600", "fast@600"}));  // a tie goes to the one set first
  EXPECT_EQ(clock.Now() - start, 700ms);
}

TEST(VirtualMessageLoop, LateLoopRunsEachDueTimerOnceInDueOrder) {
  sys::ManualClock clock;
  sys::VirtualMessageLoop loop{clock};
  TickLog log{clock};
  loop.SetTimer(0, 100, log.Recorder("a"));    // due at 100 and every 100 after
  loop.SetTimer(0, 250, log.Recorder("b"));    // due at 250
  loop.SetTimer(0, 2000, log.Recorder("c"));   // not yet due

  clock.Advance(1050ms);  // the thread was busy: ten periods of "a" passed
  EXPECT_EQ(loop.DispatchDueTimers(), 2u);
  EXPECT_EQ(log.Ticks(), (Ticks{"a@1050", "b@1050"}));

  // No catching up: "a" is next due at its first boundary after now, 1100.
  loop.RunFor(60ms);
  EXPECT_EQ(log.Ticks(), (Ticks{"a@1050", "b@1050", "a@1100"}));
}

TEST(VirtualMessageLoop, KillInsideACallbackStopsThatTimerAndOthers) {
  sys::ManualClock clock;
  sys::VirtualMessageLoop loop{clock};
  TickLog log{clock};
  TimerId victim = 0;
  bool killed = false;
  int selfCount = 0;
  const TimerId self = loop.SetTimer(0, 100, [&](TimerId id) {
    log.Add("self");
    if (++selfCount == 2) {
      EXPECT_TRUE(loop.KillTimer(id));
    }
  });
  loop.SetTimer(0, 150, [&](TimerId) {
    log.Add("killer");
    if (!killed) {
      EXPECT_TRUE(loop.KillTimer(victim));
      killed = true;
    }
  });
  victim = loop.SetTimer(0, 150, log.Recorder("victim"));  // due with "killer", set after it

  loop.RunFor(1s);

  EXPECT_EQ(log.Ticks(), (Ticks{"self@100", "killer@150", "self@200", "killer@300", "killer@450", "killer@600",
                                "killer@750", "killer@900"}));
  EXPECT_FALSE(loop.KillTimer(self));
  EXPECT_FALSE(loop.KillTimer(victim));
}

TEST(VirtualMessageLoop, SetTimerOnALiveIdReArmsItOtherIdsGetANewTimer) {
  sys::ManualClock clock;
  sys::VirtualMessageLoop loop{clock};
  TickLog log{clock};
  const TimerId first = loop.SetTimer(0, 1000, log.Recorder("first"));
  ASSERT_NE(first, 0u);
  const TimerId other = loop.SetTimer(first + 100, 1000, log.Recorder("other"));
  EXPECT_NE(other, first + 100);  // an id that names no timer is not taken
  EXPECT_NE(other, first);
  EXPECT_TRUE(loop.KillTimer(other));

  loop.RunFor(500ms);
  // Re-arming counts the new period from now, with the new callback.
  EXPECT_EQ(loop.SetTimer(first, 2000, log.Recorder("rearmed")), first);
  loop.RunFor(5s);

  EXPECT_EQ(log.Ticks(), (Ticks{"rearmed@2500", "rearmed@4500"}));
}

TEST(VirtualMessageLoop, CallbackReArmingItselfWaitsForTheNewPeriod) {
  // The way a logging run switches from its 1 s waiting tick to its reading interval.
  sys::ManualClock clock;
  sys::VirtualMessageLoop loop{clock};
  TickLog log{clock};
  TimerId timer = 0;
  timer = loop.SetTimer(0, 1000, [&](TimerId) {
    log.Add("waiting");
    loop.KillTimer(timer);
    timer = loop.SetTimer(0, 300, log.Recorder("reading"));
  });

  loop.RunFor(1700ms);

  EXPECT_EQ(log.Ticks(), (Ticks{"waiting@1000", "reading@1300", "reading@1600"}));
}

TEST(VirtualMessageLoop, RunEndsWithThePostedExitCode) {
  sys::ManualClock clock;
  sys::VirtualMessageLoop loop{clock};
  TickLog log{clock};
  int count = 0;
  loop.SetTimer(0, 100, [&](TimerId) {
    log.Add("tick");
    if (++count == 3) loop.PostQuitMessage(7);
  });
  loop.SetTimer(0, 300, log.Recorder("after quit"));  // due with the third tick, must not run

  EXPECT_EQ(loop.Run(), 7);
  EXPECT_EQ(log.Ticks(), (Ticks{"tick@100", "tick@200", "tick@300"}));
}

TEST(VirtualMessageLoop, RunWithNothingToWaitForReturnsInsteadOfHanging) {
  sys::ManualClock clock;
  sys::VirtualMessageLoop loop{clock};
  EXPECT_EQ(loop.Run(), -1);
}

TEST(VirtualMessageLoop, PeriodIsHeldToTheWindowsLimitsAndACallbackIsRequired) {
  sys::ManualClock clock;
  sys::VirtualMessageLoop loop{clock};
  TickLog log{clock};
  EXPECT_EQ(loop.SetTimer(0, 100, sys::TimerProc{}), 0u);
  loop.SetTimer(0, 0, log.Recorder("zero"));
  loop.RunFor(25ms);
  EXPECT_EQ(log.Ticks(), (Ticks{"zero@10", "zero@20"}));
}

TEST(MessageLoop, RealTimeLoopTicksAndEndsOnQuitFromAnotherThread) {
  sys::RealClock clock;
  sys::MessageLoop loop{clock};
  int ticks = 0;
  loop.SetTimer(0, 10, [&](TimerId) { ++ticks; });
  std::thread quitter{[&] {
    std::this_thread::sleep_for(100ms);
    loop.PostQuitMessage(3);
  }};

  EXPECT_EQ(loop.Run(), 3);
  quitter.join();
  EXPECT_GE(ticks, 1);
}

}  // namespace
