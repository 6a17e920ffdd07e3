#pragma once

#include <chrono>
#include <mutex>

namespace sys {

// Time as the suite sees it: a monotonic clock for time-outs and timer periods, the
// calendar clock for time stamps, and a way to wait. Components take a Clock& so that
// tests can hand in a ManualClock and run time-outs and timers without waiting.
class Clock {
 public:
  using Monotonic = std::chrono::steady_clock::time_point;
  using Wall = std::chrono::system_clock::time_point;

  virtual ~Clock() = default;
  virtual Monotonic Now() const = 0;
  virtual Wall WallNow() const = 0;
  virtual void SleepFor(std::chrono::nanoseconds duration) = 0;
};

class RealClock final : public Clock {
 public:
  Monotonic Now() const override;
  Wall WallNow() const override;
  void SleepFor(std::chrono::nanoseconds duration) override;
};

// A clock that only moves when told to. SleepFor advances it by the duration instead of
// waiting, so code that waits for a time-out finishes at once with the time-out seen.
// Safe to share between threads (a test thread may advance it while a server reads it).
class ManualClock final : public Clock {
 public:
  ManualClock();
  explicit ManualClock(Wall wallStart);

  Monotonic Now() const override;
  Wall WallNow() const override;
  void SleepFor(std::chrono::nanoseconds duration) override;

  void Advance(std::chrono::nanoseconds duration);
  void SetWallTime(Wall wall);

 private:
  mutable std::mutex m_mutex;
  Monotonic m_now;
  Wall m_wall;
};

}  // namespace sys
