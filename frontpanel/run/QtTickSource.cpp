#include <QTimer>

#include <algorithm>
#include <utility>

#include "frontpanel/run/TickSource.h"

namespace frontpanel::run {

namespace {

class QtTickSource final : public TickSource {
 public:
  QtTickSource() {
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      if (m_tick) m_tick();
    });
  }

  void Start(std::chrono::milliseconds period, std::function<void()> tick) override {
    m_tick = std::move(tick);
    m_timer.start(ClampTimerPeriod(period));
  }
  void Kill() override { m_timer.stop(); }
  bool IsActive() const override { return m_timer.isActive(); }
  std::chrono::milliseconds Period() const override { return m_timer.intervalAsDuration(); }

 private:
  QTimer m_timer;
  std::function<void()> m_tick;
};

}  // namespace

std::chrono::milliseconds ClampTimerPeriod(std::chrono::milliseconds period) {
  return std::clamp(period, std::chrono::milliseconds(10), std::chrono::milliseconds(0x7FFFFFFF));
}

std::unique_ptr<TickSource> MakeQtTickSource() { return std::make_unique<QtTickSource>(); }

}  // namespace frontpanel::run
