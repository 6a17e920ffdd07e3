// A whole discovery of the front panel against four simulated counters (two USB, two GPIB)
// through the built-in VISA layer, in process: searches, opens, identification and the
// device list. Two views of it: on the real clock, which includes the 30 ms the panel
// waits between each identification query and its read (the start-up delay a user sees),
// and on a manual clock, which leaves only the work of the link and the VISA layer.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "bench/SimulatedCounters.h"
#include "frontpanel/link/InstrumentLink.h"
#include "system/Clock.h"
#include "system/Prompter.h"

namespace {

class NullListView final : public frontpanel::DeviceListView {
 public:
  void ClearRows() override { m_rows = 0; }
  void AddRow(const std::string&) override { ++m_rows; }
  void EnableList(bool) override {}
  void SelectRow(int) override {}
  int TextWidth(const std::string& text) const override { return static_cast<int>(text.size()); }
  void SetHorizontalExtent(int) override {}
  int Rows() const { return m_rows; }

 private:
  int m_rows = 0;
};

// Any message during discovery means the benchmark measures a failure path.
class FailingPrompter final : public sys::Prompter {
 public:
  sys::Answer Ask(const sys::Prompt& prompt) override {
    throw std::runtime_error("unexpected message: " + prompt.text);
  }
};

void Discover(benchmark::State& state, sys::Clock& clock) {
  const std::unique_ptr<visa::Library> library = benchsupport::FourSimulatedCounters(clock);
  FailingPrompter prompter;
  NullListView list;
  for (auto _ : state) {
    frontpanel::InstrumentLink link(*library, prompter, clock, list);
    link.DiscoverInstruments();
    if (list.Rows() != 4 || link.m_instrumentCount != 4) {
      state.SkipWithError("discovery did not find the four counters");
      break;
    }
    link.ReleaseInstruments();
    list.ClearRows();
  }
}

void BM_DiscoveryRealClock(benchmark::State& state) {
  sys::RealClock clock;
  Discover(state, clock);
}
BENCHMARK(BM_DiscoveryRealClock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DiscoveryWithoutWaits(benchmark::State& state) {
  sys::ManualClock clock;
  Discover(state, clock);
}
BENCHMARK(BM_DiscoveryWithoutWaits)->Unit(benchmark::kMicrosecond);

}  // namespace
