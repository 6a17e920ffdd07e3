#include "Clock.h"

#include <thread>

namespace sys {

Clock::Monotonic RealClock::Now() const { return std::chrono::steady_clock::now(); }

Clock::Wall RealClock::WallNow() const { return std::chrono::system_clock::now(); }

void RealClock::SleepFor(std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); }

// 2000-01-01 00:00:00 UTC: a fixed start so that tests see the same dates on every run.
ManualClock::ManualClock() : ManualClock(Wall{std::chrono::seconds{946684800}}) {}

ManualClock::ManualClock(Wall wallStart) : m_now{}, m_wall{wallStart} {}

Clock::Monotonic ManualClock::Now() const {
  std::lock_guard lock{m_mutex};
  return m_now;
}

Clock::Wall ManualClock::WallNow() const {
  std::lock_guard lock{m_mutex};
  return m_wall;
}

void ManualClock::SleepFor(std::chrono::nanoseconds duration) { Advance(duration); }

void ManualClock::Advance(std::chrono::nanoseconds duration) {
  if (duration <= std::chrono::nanoseconds::zero()) return;
  std::lock_guard lock{m_mutex};
  m_now += duration;
  m_wall += std::chrono::duration_cast<Wall::duration>(duration);
}

void ManualClock::SetWallTime(Wall wall) {
  std::lock_guard lock{m_mutex};
  m_wall = wall;
}

}  // namespace sys
