// The View Record dialog on real record files: one page of 10000 readings into the grid,
// and the statistics of a record of a million readings (the statement alone, and the
// whole ShowRecord with its page list and first page). The records are written once per
// run into a temporary record folder.
#include <benchmark/benchmark.h>

#include <QListWidget>

#include <cstdint>
#include <string>
#include <utility>

#include "bench/PanelBenchSupport.h"
#include "bench/RecordBenchSupport.h"
#include "frontpanel/records/RecordDatabase.h"
#include "frontpanel/records/view/CViewRecordDlg.h"
#include "frontpanel/records/view/RecordViewText.h"
#include "frontpanel/records/view/ViewRecordLayout.h"
#include "jet/dao/Database.h"
#include "jet/dao/Recordset.h"
#include "system/Clock.h"
#include "system/OleDate.h"
#include "ui/CommonDialogs.h"

namespace {

namespace records = frontpanel::records;

constexpr int kPageRecord = 1;
constexpr int kPageReadings = 10000;
constexpr int kLargeRecord = 2;
constexpr int kLargeReadings = 1000000;

// A record folder of its own with record 1 (one page) and record 2 (a million readings),
// made the working directory; removed at the end of the run.
class RecordFolder {
 public:
  RecordFolder() {
    for (const auto& [n, readings] : {std::pair{kPageRecord, kPageReadings}, std::pair{kLargeRecord, kLargeReadings}}) {
      benchsupport::WriteBenchRecord(m_engine, Path(n), *sys::OleDateFromCalendar({2009, 12, 15, 6, 8, 46}), readings,
                                     [](std::int64_t i) { return 10000000.0 + 0.0000001 * static_cast<double>(i % 1000); });
    }
  }

  records::RecordEngine& Engine() { return m_engine; }
  std::string Path(int n) const { return m_folder.Path(n); }

 private:
  benchsupport::BenchRecordFolder m_folder;
  sys::ManualClock m_clock;
  records::RecordEngine m_engine{m_clock, jet::SyncPolicy::OsCache};
};

RecordFolder& Records() {
  static RecordFolder folder;
  return folder;
}

// Made before any widget of the benchmark.
struct ApplicationReady {
  ApplicationReady() { benchsupport::OffscreenApplication(); }
};

// The dialog opened over the folder with one of its records chosen.
struct OpenViewer : ApplicationReady {
  explicit OpenViewer(int listIndex) {
    dialog.OnInitDialog();
    dialog.m_recordList->setCurrentRow(listIndex);
  }
  benchsupport::AnsweringPrompter prompter;
  ui::QtCommonDialogs dialogs;
  records::CViewRecordDlg dialog{Records().Engine(), prompter, dialogs};
};

void BM_ShowPage(benchmark::State& state) {
  OpenViewer viewer(0);
  for (auto _ : state) {
    viewer.dialog.ShowPage();
    benchmark::DoNotOptimize(viewer.dialog.m_grid.GetRows());
  }
  if (viewer.dialog.m_grid.GetRows() != kPageReadings + 1 || viewer.prompter.count != 0) state.SkipWithError("page not shown");
  state.SetItemsProcessed(state.iterations() * kPageReadings);
}
BENCHMARK(BM_ShowPage)->Unit(benchmark::kMillisecond);

// The last page of the million: 990000 rows passed over before the 10000 shown.
void BM_ShowLastPageOfMillion(benchmark::State& state) {
  OpenViewer viewer(1);
  viewer.dialog.SelectItem(records::viewrecord::IDC_RANGE_LIST, kLargeReadings / records::kPageSize - 1);
  for (auto _ : state) {
    viewer.dialog.ShowPage();
    benchmark::DoNotOptimize(viewer.dialog.m_grid.GetRows());
  }
  if (viewer.dialog.m_grid.GetTextMatrix(1, 0) != "1" || viewer.prompter.count != 0) state.SkipWithError("page not shown");
  state.SetItemsProcessed(state.iterations() * kLargeReadings);
}
BENCHMARK(BM_ShowLastPageOfMillion)->Unit(benchmark::kMillisecond);

void BM_StatisticsStatement(benchmark::State& state) {
  const std::string path = Records().Path(kLargeRecord);
  for (auto _ : state) {
    jet::dao::Database database = Records().Engine().Dao().OpenDatabase(path, false, false, "");
    jet::dao::Recordset statistics = database.OpenRecordset(records::kStatisticsStatement);
    benchmark::DoNotOptimize(statistics.GetFieldValue("avg_num").ToNumber());
    if (statistics.GetFieldValue("sum_num").ToNumber() != kLargeReadings) state.SkipWithError("wrong count");
    statistics.Close();
    database.Close();
  }
  state.SetItemsProcessed(state.iterations() * kLargeReadings);
}
BENCHMARK(BM_StatisticsStatement)->Unit(benchmark::kMillisecond);

// Choosing the million-reading record: statistics, 100 page entries, the first page.
void BM_ShowRecordOfMillion(benchmark::State& state) {
  OpenViewer viewer(1);
  for (auto _ : state) {
    viewer.dialog.ShowRecord();
    benchmark::DoNotOptimize(viewer.dialog.m_countText);
  }
  if (viewer.dialog.m_countText != std::to_string(kLargeReadings)) state.SkipWithError("record not shown");
  state.SetItemsProcessed(state.iterations() * kLargeReadings);
}
BENCHMARK(BM_ShowRecordOfMillion)->Unit(benchmark::kMillisecond);

}  // namespace
