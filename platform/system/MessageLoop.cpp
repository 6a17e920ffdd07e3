#include "system/MessageLoop.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace sys {

MessageLoop::MessageLoop(Clock& clock) : m_clock{clock} {}

TimerId MessageLoop::SetTimer(TimerId id, std::uint32_t elapseMs, TimerProc callback) {
  if (!callback) return 0;
  const std::chrono::milliseconds period{std::clamp(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM)};
  if (!m_timers.contains(id)) {
    do {
      ++m_lastId;
    } while (m_lastId == 0 || m_timers.contains(m_lastId));
    id = m_lastId;
  }
  m_timers[id] = Timer{period, m_clock.Now() + period, ++m_armCount, std::move(callback)};
  return id;
}

bool MessageLoop::KillTimer(TimerId id) { return m_timers.erase(id) > 0; }

void MessageLoop::PostQuitMessage(int exitCode) {
  {
    std::lock_guard lock{m_quitMutex};
    m_exitCode = exitCode;
  }
  m_quitPosted.notify_all();
}

bool MessageLoop::QuitPending() const {
  std::lock_guard lock{m_quitMutex};
  return m_exitCode.has_value();
}

std::optional<Clock::Monotonic> MessageLoop::NextDue() const {
  std::optional<Clock::Monotonic> next;
  for (const auto& [id, timer] : m_timers) {
    if (!next || timer.due < *next) next = timer.due;
  }
  return next;
}

std::size_t MessageLoop::DispatchDueTimers() {
  const Clock::Monotonic now = m_clock.Now();
  struct DueTimer {
    Clock::Monotonic due;
    std::uint64_t order;
    TimerId id;
  };
  std::vector<DueTimer> due;
  for (const auto& [id, timer] : m_timers) {
    if (timer.due <= now) due.push_back({timer.due, timer.order, id});
  }
  std::sort(due.begin(), due.end(),
            [](const DueTimer& a, const DueTimer& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });

  std::size_t ran = 0;
  for (const DueTimer& entry : due) {
    if (QuitPending()) break;
    // An earlier callback may have killed or re-armed this timer.
    const auto found = m_timers.find(entry.id);
    if (found == m_timers.end() || found->second.order != entry.order || found->second.due > now) continue;
    Timer& timer = found->second;
    const auto missed = (now - timer.due) / timer.period;
    timer.due += timer.period * (missed + 1);
    // The callback may kill its own timer, which destroys the stored function.
    const TimerProc callback = timer.callback;
    callback(entry.id);
    ++ran;
  }
  return ran;
}

int MessageLoop::Run() {
  for (;;) {
    {
      std::lock_guard lock{m_quitMutex};
      if (m_exitCode) return *std::exchange(m_exitCode, std::nullopt);
    }
    DispatchDueTimers();
    if (!QuitPending() && !WaitUntil(NextDue())) return -1;
  }
}

bool MessageLoop::WaitUntil(std::optional<Clock::Monotonic> due) {
  std::unique_lock lock{m_quitMutex};
  if (!due) {
    m_quitPosted.wait(lock, [this] { return m_exitCode.has_value(); });
  } else {
    m_quitPosted.wait_for(lock, *due - m_clock.Now(), [this] { return m_exitCode.has_value(); });
  }
  return true;
}

VirtualMessageLoop::VirtualMessageLoop(ManualClock& clock) : MessageLoop{clock}, m_manualClock{clock} {}

bool VirtualMessageLoop::WaitUntil(std::optional<Clock::Monotonic> due) {
  if (!due) return false;
  m_manualClock.Advance(*due - m_manualClock.Now());
  return true;
}

void VirtualMessageLoop::RunFor(std::chrono::nanoseconds duration) {
  const Clock::Monotonic end = m_manualClock.Now() + duration;
  for (;;) {
    DispatchDueTimers();
    if (QuitPending()) return;
    const auto next = NextDue();
    if (!next || *next > end) break;
    m_manualClock.Advance(*next - m_manualClock.Now());
  }
  m_manualClock.Advance(end - m_manualClock.Now());
}

}  // namespace sys
