// The Chart Record dialog on a record of a million readings: one whole drawing (both
// passes over the record and the line), and one move of the slider's marker, which reads
// one row of the record with its date.
#include <benchmark/benchmark.h>

#include <QComboBox>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/PanelBenchSupport.h"
#include "frontpanel/records/RecordDatabase.h"
#include "frontpanel/records/RecordFolder.h"
#include "frontpanel/records/chart/CChartRecordDlg.h"
#include "frontpanel/records/chart/ChartLayout.h"
#include "jet/Value.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"
#include "system/Clock.h"
#include "ui/CommonDialogs.h"

namespace {

namespace fs = std::filesystem;
using namespace frontpanel::records;

constexpr std::int64_t kReadings = 1000000;

// A working directory with the record folder DB and record 1 of a million readings of a
// drifting 10 MHz source, written through the calls the panel records with. Made once.
class MillionReadingRecord {
 public:
  MillionReadingRecord() {
    std::string pattern = (fs::temp_directory_path() / "bench-chart-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    fs::create_directory(m_root / "DB");
    fs::current_path(m_root);
    const std::string path = RecordFilePath((m_root / "DB").string(), 1);
    CreateRecordFile(m_engine.Dao(), path);
    jet::dao::Database database = m_engine.Dao().OpenDatabase(path);
    jet::dao::Recordset dates = database.OpenRecordset("select * from read_date");
    dates.AddNew();
    dates.SetFieldValue("r_date", jet::Value::FromDate(40162.25));
    dates.Update();
    jet::dao::Recordset rows = database.OpenRecordset("select * from read");
    for (std::int64_t i = 0; i < kReadings; ++i) {
      rows.AddNew();
      const double drift = 0.002 * static_cast<double>(i) / kReadings;
      rows.SetFieldValue("read_value", jet::Value::FromDouble(10000000.0 + drift + 0.0004 * std::sin(i / 2000.0)));
      rows.SetFieldValue("read_time", jet::Value::FromDate(static_cast<double>(i % 86400) / 86400.0));
      rows.Update();
    }
  }
  ~MillionReadingRecord() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(m_root, ignored);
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
  fs::path m_root;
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
