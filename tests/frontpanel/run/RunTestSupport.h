#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/controls/FunctionControls.h"
#include "frontpanel/run/Measurement.h"
#include "frontpanel/run/TickSource.h"

namespace frontpanel::testing {

// Timer 1 ticked by the test: Tick() runs what a timer message would run.
class ManualTicks final : public run::TickSource {
 public:
  void Start(std::chrono::milliseconds period, std::function<void()> tick) override {
    m_period = run::ClampTimerPeriod(period);
    m_tick = std::move(tick);
    m_active = true;
    ++starts;
  }
  void Kill() override { m_active = false; }
  bool IsActive() const override { return m_active; }
  std::chrono::milliseconds Period() const override { return m_period; }

  // Runs `count` ticks, stopping early when the timer is killed (as a stopped run has
  // no more timer messages).
  void Tick(int count = 1) {
    for (int i = 0; i < count && m_active; ++i) m_tick();
  }

  int starts = 0;

 private:
  std::chrono::milliseconds m_period{0};
  std::function<void()> m_tick;
  bool m_active = false;
};

// The seams that put the function controls and the run on a panel.
inline PanelSeams RunSeams() {
  PanelSeams seams;
  seams.initFunctionControls = &controls::FunctionControls::InitialisePanel;
  seams.initAcquisition = &run::Measurement::AttachTo;
  seams.startRun = &run::Measurement::StartRun;
  seams.stopRun = &run::Measurement::StopRun;
  return seams;
}

// The run of an initialised panel, on ticks the test drives.
inline ManualTicks& UseManualTicks(CCounterPanelDlg& panel) {
  auto ticks = std::make_unique<ManualTicks>();
  ManualTicks& handle = *ticks;
  run::Measurement::Of(panel)->SetTickSource(std::move(ticks));
  return handle;
}

}  // namespace frontpanel::testing
