// A recorded run against an unrecorded one: the panel's acquisition tick with recording
// off and on, and the record's AppendReading alone, on a simulated counter with a manual
// clock so the gate time costs nothing. Recording adds one committed row per tick; with
// Durable sync (the program's setting) each row waits for the disk, OsCache shows what the
// engine's own work costs without that wait.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "bench/PanelBenchSupport.h"
#include "bench/RecordBenchSupport.h"
#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/controls/FunctionControls.h"
#include "frontpanel/records/setting/RecordWork.h"
#include "frontpanel/res/Resource.h"
#include "frontpanel/run/Measurement.h"
#include "frontpanel/run/TickSource.h"
#include "system/Clock.h"
#include "system/Environment.h"
#include "ui/CommonDialogs.h"

namespace {

using frontpanel::CCounterPanelDlg;
using frontpanel::records::RecordWork;
using frontpanel::run::Measurement;

// The panel with the program's record side, running frequency on the USB counter, its
// readings recorded into record 1 or not at all.
struct RecordedPanel {
  RecordedPanel(sys::Clock& clock, bool recordOn, jet::SyncPolicy policy)
      : library(benchsupport::FourSimulatedCounters(clock)),
        records(clock, prompter, dialogs, policy),
        panel(*library, prompter, clock, environment, Seams(records)) {
    panel.OnInitDialog();
    run = Measurement::Of(panel);
    run->SetTickSource(std::make_unique<benchsupport::HeldTicks>());
    panel.Link().SelectInstrument(2);  // rows: GPIB first, then USB
    records.SettingDlg().m_recordOn = recordOn;
    records.SettingDlg().m_recordNumber = 1;
    // The start-up messages (no language file here) are not the run's.
    startPrompts = prompter.count;
    panel.OnCommand(frontpanel::res::ID_TOOLBAR_START);
  }
  ~RecordedPanel() {
    if (panel.m_running) panel.OnCommand(frontpanel::res::ID_TOOLBAR_STOP);
  }
  bool Failed(bool recordOn) {
    return prompter.count != startPrompts || !panel.m_running || records.Writer().IsOpen() != recordOn;
  }

  static frontpanel::PanelSeams Seams(RecordWork& work) {
    frontpanel::PanelSeams seams;
    seams.initFunctionControls = &frontpanel::controls::FunctionControls::InitialisePanel;
    seams.initAcquisition = &Measurement::AttachTo;
    seams.startRun = &Measurement::StartRun;
    seams.stopRun = &Measurement::StopRun;
    work.Install(seams);
    return seams;
  }

  std::unique_ptr<visa::Library> library;
  benchsupport::AnsweringPrompter prompter;
  ui::QtCommonDialogs dialogs;
  sys::ProcessEnvironment environment;
  RecordWork records;
  CCounterPanelDlg panel;
  Measurement* run = nullptr;
  int startPrompts = 0;
};

jet::SyncPolicy PolicyOf(const benchmark::State& state) {
  return state.range(0) == 0 ? jet::SyncPolicy::Durable : jet::SyncPolicy::OsCache;
}

void BM_TickUnrecorded(benchmark::State& state) {
  benchsupport::OffscreenApplication();
  benchsupport::BenchRecordFolder folder;
  sys::ManualClock clock;
  RecordedPanel running(clock, false, jet::SyncPolicy::Durable);
  for (auto _ : state) running.run->OnTimer();
  if (running.Failed(false)) state.SkipWithError("the run stopped or reported a failure");
}

void BM_TickRecorded(benchmark::State& state) {
  benchsupport::OffscreenApplication();
  benchsupport::BenchRecordFolder folder;
  sys::ManualClock clock;
  RecordedPanel running(clock, true, PolicyOf(state));
  for (auto _ : state) running.run->OnTimer();
  if (running.Failed(true)) state.SkipWithError("the run stopped or reported a failure");
}

void BM_AppendReading(benchmark::State& state) {
  benchsupport::OffscreenApplication();
  benchsupport::BenchRecordFolder folder;
  sys::ManualClock clock;
  benchsupport::AnsweringPrompter prompter;
  ui::QtCommonDialogs dialogs;
  RecordWork records(clock, prompter, dialogs, PolicyOf(state));
  bool written = records.Writer().PrepareRecord(1);
  for (auto _ : state) written = records.Writer().AppendReading("+1.00000000012E+07\n") && written;
  records.Writer().CloseRecord();
  if (!written || prompter.count != 0) state.SkipWithError("a reading was not written");
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// Argument: 0 Durable (each row synced to the disk, as the program runs), 1 OsCache.
// Wall time: a synced row mostly waits for the disk, which CPU time does not show.
BENCHMARK(BM_TickUnrecorded)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TickRecorded)->ArgName("osCache")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AppendReading)->ArgName("osCache")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
