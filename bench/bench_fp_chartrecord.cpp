// The Chart Record dialog on a record of a million readings: one whole drawing (both
// passes over the record and the line), and one move of the slider's marker, which reads
// one row of the record with its date.
#include <benchmark/benchmark.h>

#include <QComboBox>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/PanelBenchSupport.h"
#include "bench/RecordBenchSupport.h"
#include "frontpanel/records/RecordDatabase.h"
#include "frontpanel/records/chart/CChartRecordDlg.h"
#include "frontpanel/records/chart/ChartLayout.h"
#include "system/Clock.h"
#include "ui/CommonDialogs.h"

namespace {

using namespace frontpanel::records;

constexpr std::int64_t kReadings = 1000000;

// Record 1 of a million readings of a drifting 10 MHz source in a record folder of its
// own. Made once.
class MillionReadingRecord {
 public:
  MillionReadingRecord() {
    benchsupport::WriteBenchRecord(m_engine, m_folder.Path(1), 40162.25, kReadings, [](std::int64_t i) {
      const double drift = 0.002 * static_cast<double>(i) / kReadings;
      return 10000000.0 + drift + 0.0004 * std::sin(static_cast<double>(i) / 2000.0);
    });
  }

  // The dialog opened on the folder with record 1 chosen, as the user leaves it before Draw.
  CChartRecordDlg& Dialog() {
    if (!m_dialog) {
      m_dialog = std::make_unique<CChartRecordDlg>(m_engine, m_prompter, m_dialogs);
      m_dialog->OnInitDialog();
      m_dialog->SelectItem(IDC_CHART_RECORDS, 0);
      m_dialog->OnSelectRecord();
    }
    return *m_dialog;
  }
  int Messages() const { return m_prompter.count; }

 private:
  benchsupport::BenchRecordFolder m_folder;
  sys::RealClock m_clock;
  RecordEngine m_engine{m_clock, jet::SyncPolicy::OsCache};
  benchsupport::AnsweringPrompter m_prompter;
  ui::QtCommonDialogs m_dialogs;
  std::unique_ptr<CChartRecordDlg> m_dialog;
};

MillionReadingRecord& Record() {
  // The application first, so that it outlives the dialog at the end of the program.
  benchsupport::OffscreenApplication();
  static MillionReadingRecord record;
  return record;
}

void BM_DrawMillionReadings(benchmark::State& state) {
  CChartRecordDlg& dialog = Record().Dialog();
  for (auto _ : state) {
    dialog.OnDraw();
    if (!dialog.m_drawn || Record().Messages() != 0) state.SkipWithError("the drawing failed");
  }
  state.SetItemsProcessed(state.iterations() * kReadings);
}
BENCHMARK(BM_DrawMillionReadings)->Unit(benchmark::kMillisecond)->Iterations(3);

// One slider move to reading `pos`: the row is reached by moving through the record.
void BM_MarkerMove(benchmark::State& state) {
  CChartRecordDlg& dialog = Record().Dialog();
  if (!dialog.m_drawn) dialog.OnDraw();
  const auto position = static_cast<int>(state.range(0));
  for (auto _ : state) {
    dialog.SetSliderPos(IDC_CHART_SLIDER, position);
    dialog.OnSliderDraw();
    if (dialog.m_indexText != std::to_string(position + 1)) state.SkipWithError("wrong reading marked");
  }
}
BENCHMARK(BM_MarkerMove)->Arg(0)->Arg(500000)->Arg(999999)->Unit(benchmark::kMillisecond);

}  // namespace
