// Start-up of the front panel with four simulated counters (two USB, two GPIB) through the
// built-in VISA layer, in process and off-screen: from the application object being asked
// to start until the panel has been initialised, shown and painted once. Two views: on the
// real clock, which includes the 30 ms the panel waits between each identification query
// and its read, and on a manual clock, which leaves only the program's own work.
//
// Counters: heap_kB is the heap the shown panel holds (glibc's in-use bytes while shown,
// less those before start-up); rss_kB is the process's resident size while shown.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>

#include <chrono>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "bench/PanelBenchSupport.h"
#include "frontpanel/app/CCounterApp.h"
#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/controls/FunctionControls.h"
#include "system/Clock.h"
#include "system/Environment.h"
#include "system/Prompter.h"

namespace {

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / 1024;
}

void StartPanel(benchmark::State& state, sys::Clock& clock) {
  benchsupport::OffscreenApplication();
  const std::unique_ptr<visa::Library> library = benchsupport::FourSimulatedCounters(clock);
  benchsupport::AnsweringPrompter prompter;
  sys::ProcessEnvironment environment;
  frontpanel::PanelSeams seams;
  seams.initFunctionControls = &frontpanel::controls::FunctionControls::InitialisePanel;

  double heapKilobytes = 0;
  long residentKilobytes = 0;
  for (auto _ : state) {
    frontpanel::CCounterApp app(*library, prompter, clock, environment);
    app.SetSeams(seams);
    const std::size_t heapBefore = mallinfo2().uordblks;
    const auto started = std::chrono::steady_clock::now();
    int rows = 0;
    app.SetPanelRunner([&](frontpanel::CCounterPanelDlg& panel) {
      panel.OnInitDialog();
      panel.show();
      panel.repaint();
      QApplication::processEvents();
      state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      rows = panel.Link().m_instrumentCount;
      heapKilobytes = static_cast<double>(mallinfo2().uordblks - heapBefore) / 1024.0;
      residentKilobytes = ResidentKilobytes();
    });
    app.InitInstance();
    if (rows != 4) {
      state.SkipWithError("the panel did not list the four counters");
      break;
    }
  }
  state.counters["heap_kB"] = heapKilobytes;
  state.counters["rss_kB"] = static_cast<double>(residentKilobytes);
}

void BM_PanelStartRealClock(benchmark::State& state) {
  sys::RealClock clock;
  StartPanel(state, clock);
}
BENCHMARK(BM_PanelStartRealClock)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_PanelStartWithoutWaits(benchmark::State& state) {
  sys::ManualClock clock;
  StartPanel(state, clock);
}
BENCHMARK(BM_PanelStartWithoutWaits)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
