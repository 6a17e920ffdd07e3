// One acquisition tick of the front panel against an in-process simulated counter, whole
// and split into its parts: the query and its answer through the built-in VISA layer, the
// readout texts, the Current readout, and the trend drawing. The simulated counter runs on
// a manual clock, so its gate time costs nothing: what is left is the tick's own work,
// which has to stay far below the shortest Read Speed period (100 ms). One more view runs
// the panel's real timer at that period on the real clock for two seconds and counts the
// ticks.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <array>
#include <charconv>
#include <chrono>
#include <memory>
#include <string>

#include "bench/PanelBenchSupport.h"
#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/controls/FunctionControls.h"
#include "frontpanel/measure/EngFormat.h"
#include "frontpanel/res/Resource.h"
#include "frontpanel/run/Measurement.h"
#include "frontpanel/run/TickSource.h"
#include "frontpanel/run/TrendBuffer.h"
#include "system/Clock.h"
#include "system/Environment.h"
#include "system/Prompter.h"

namespace {

using frontpanel::CCounterPanelDlg;
using frontpanel::run::Measurement;

// A shown panel running frequency on the first (USB) counter, with `dots` points.
struct RunningPanel {
  explicit RunningPanel(sys::Clock& clock, int dotsItem, bool realTimer = false)
      : library(benchsupport::FourSimulatedCounters(clock)),
        panel(*library, prompter, clock, environment, Seams()) {
    panel.OnInitDialog();
    panel.show();
    run = Measurement::Of(panel);
    if (!realTimer) run->SetTickSource(std::make_unique<benchsupport::HeldTicks>());
    panel.SelectItem(frontpanel::res::IDC_DOTS, dotsItem);
    panel.SendNotify(frontpanel::res::IDC_DOTS, ui::Notify::SelChange);
    panel.Link().SelectInstrument(2);  // rows: GPIB first, then USB
    startPrompts = prompter.count;
    panel.OnCommand(frontpanel::res::ID_TOOLBAR_START);
  }
  ~RunningPanel() {
    if (panel.m_running) panel.OnCommand(frontpanel::res::ID_TOOLBAR_STOP);
  }
  bool Failed() const { return prompter.count != startPrompts || !panel.m_running; }

  static frontpanel::PanelSeams Seams() {
    frontpanel::PanelSeams seams;
    seams.initFunctionControls = &frontpanel::controls::FunctionControls::InitialisePanel;
    seams.initAcquisition = &Measurement::AttachTo;
    seams.startRun = &Measurement::StartRun;
    seams.stopRun = &Measurement::StopRun;
    return seams;
  }

  std::unique_ptr<visa::Library> library;
  benchsupport::AnsweringPrompter prompter;
  sys::ProcessEnvironment environment;
  CCounterPanelDlg panel;
  Measurement* run = nullptr;
  int startPrompts = 0;
};

// Dots items: 1 is "100", 5 is "1000".
constexpr int kDotsItems[] = {1, 5};

void BM_TickWhole(benchmark::State& state) {
  benchsupport::OffscreenApplication();
  sys::ManualClock clock;
  RunningPanel running(clock, static_cast<int>(state.range(0)));
  for (auto _ : state) running.run->OnTimer();
  if (running.Failed()) state.SkipWithError("the run stopped or reported a failure");
  state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TickIo(benchmark::State& state) {
  benchsupport::OffscreenApplication();
  sys::ManualClock clock;
  RunningPanel running(clock, 1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    running.panel.Link().WriteCommand("fetch?\n");
    bytes += running.panel.Link().ReadAnswer().size();
  }
  if (running.Failed() || bytes == 0) state.SkipWithError("no answers");
}

void BM_TickFormatting(benchmark::State& state) {
  // The texts of one tick: the reading's value and Current text, and the Max and Min
  // texts from their "%.30lf" form.
  const std::string answer = "+1.00000000012E+07\n";
  using frontpanel::controls::MeasureFunction;
  for (auto _ : state) {
    benchmark::DoNotOptimize(frontpanel::run::LeadingNumber(answer));
    benchmark::DoNotOptimize(frontpanel::measure::CurrentReadingText(answer, MeasureFunction::Freq));
    for (const double value : {10000000004.0, 9999999996.0}) {
      std::array<char, 400> text{};
      const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 30);
      benchmark::DoNotOptimize(frontpanel::measure::FormatEngValue(
          std::string_view(text.data(), static_cast<std::size_t>(result.ptr - text.data())), MeasureFunction::Freq));
    }
  }
}

void BM_TickShowReading(benchmark::State& state) {
  benchsupport::OffscreenApplication();
  sys::ManualClock clock;
  RunningPanel running(clock, 1);
  for (auto _ : state) running.run->ShowCurrentReading("+1.00000000012E+07\n");
}

void BM_TickDrawTrend(benchmark::State& state) {
  benchsupport::OffscreenApplication();
  sys::ManualClock clock;
  RunningPanel running(clock, static_cast<int>(state.range(0)));
  // A full buffer first, so every drawing draws the whole line.
  for (int i = 0; i < 1001; ++i) running.run->OnTimer();
  for (auto _ : state) running.run->DrawTrend();
  if (running.Failed()) state.SkipWithError("the run stopped or reported a failure");
}

void BM_TicksPerSecondRealClock(benchmark::State& state) {
  benchsupport::OffscreenApplication();
  sys::RealClock clock;
  RunningPanel running(clock, 1, true);
  for (auto _ : state) {
    const int before = running.panel.m_readingCount;
    // Two seconds of the panel's own event loop, so the CPU column is what a run costs.
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    state.counters["ticks/s"] = (running.panel.m_readingCount - before) / 2.0;
  }
  if (running.Failed()) state.SkipWithError("the run stopped or reported a failure");
}

}  // namespace

BENCHMARK(BM_TickWhole)->ArgName("dotsItem")->Arg(kDotsItems[0])->Arg(kDotsItems[1])->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickIo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickFormatting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickShowReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickDrawTrend)->ArgName("dotsItem")->Arg(kDotsItems[0])->Arg(kDotsItems[1])->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TicksPerSecondRealClock)->Iterations(1)->Unit(benchmark::kMillisecond);
