#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace frontpanel::run {

// Timer 1 of the panel: one periodic tick, re-armed or killed at any time. The run
// uses it through this interface so tests can tick it by hand, without waiting.
class TickSource {
 public:
  virtual ~TickSource() = default;
  // Starts, or re-arms with a new period counted from now. Periods are held to
  // 10 ms .. 0x7FFFFFFF ms, as the platform's window timers hold them.
  virtual void Start(std::chrono::milliseconds period, std::function<void()> tick) = 0;
  // No tick runs after this returns, until the next Start.
  virtual void Kill() = 0;
  virtual bool IsActive() const = 0;
  virtual std::chrono::milliseconds Period() const = 0;
};

// The panel's timer on the Qt event loop.
std::unique_ptr<TickSource> MakeQtTickSource();

// The period a timer actually runs with.
std::chrono::milliseconds ClampTimerPeriod(std::chrono::milliseconds period);

}  // namespace frontpanel::run
