// One tick of the logging server's cell writes against each back end of Excel.Application:
// the time stamp's cell formatted "hh:mm:ss.0" and given a Date, the reading, and the count
// in F4, as the server writes them per reading. The embedded engine works in this process;
// LibreOffice answers over its UNO bridge from a headless office with a private profile,
// started once for the benchmark and ended by its process id afterwards.

#include <benchmark/benchmark.h>

#include <memory>

#include "NoVariables.h"
#include "automation/LateBound.h"
#include "office/excel/ExcelApplication.h"
#include "office/libreoffice/excel/CalcExcel.h"

namespace {

using automation::LateBound;
using automation::Variant;
using bench::NoVariables;

// A thousand rows and round again, so the sheet stays small however long the run.
constexpr std::int32_t kRows = 1000;

void Tick(const LateBound& sheet, std::int32_t tick) {
  const std::int32_t row = 2 + tick % kRows;
  const LateBound stamp = sheet.Object("Cells", {row, 1});
  stamp.Put("NumberFormat", "hh:mm:ss.0");
  stamp.Put("Value", automation::Date{46000.0 + tick / 864000.0});
  sheet.Object("Cells", {row, 2}).Put("Value", 10.000123 + tick * 1e-9);
  sheet.Object("Range", {"F4"}).Put("Value", tick + 1);
}

void RunTicks(benchmark::State& state, const LateBound& app) {
  const LateBound sheet = LateBound::FromVariant(app.Object("Workbooks").Call("Add")).Object("Worksheets", {1});
  std::int32_t tick = 0;
  for (auto _ : state) Tick(sheet, tick++);
  state.SetItemsProcessed(state.iterations());
  app.Call("Quit");
}

void BM_TickEmbedded(benchmark::State& state) {
  const LateBound app(automation::ObjectRef(office::excel::MakeExcelApplication(
      std::make_shared<office::excel::OfficeProfile>(std::filesystem::temp_directory_path() / "q3850c-bench-profile"),
      office::excel::ExcelSettings{})));
  RunTicks(state, app);
}

void BM_TickLibreOffice(benchmark::State& state) {
  const NoVariables environment;
  const LateBound app(automation::ObjectRef(office::libreoffice::excel::MakeCalcExcelApplication(environment)));
  RunTicks(state, app);
}

// The same ticks under a live strip chart (chart kind 1): the window's end (F6) moves with
// every reading, and the LibreOffice back end works out the window's cells again and moves
// the series after each write, which Calc cannot do for a named formula itself.
void BM_TickLibreOfficeStripChart(benchmark::State& state) {
  const NoVariables environment;
  const LateBound app(automation::ObjectRef(office::libreoffice::excel::MakeCalcExcelApplication(environment)));
  const LateBound workbook = LateBound::FromVariant(app.Object("Workbooks").Call("Add"));
  const LateBound sheet = workbook.Object("Worksheets", {1});
  sheet.Object("Range", {"F8"}).Put("Value", 20);
  sheet.Object("Range", {"F6"}).Put("Name", "Sheet1!CtrCount");
  sheet.Object("Range", {"F8"}).Put("Name", "Sheet1!CtrPoints");
  const Variant m = automation::Missing();
  sheet.Object("Names").Call("Add", {"Sheet1!CtryAxis", m, m, m, m, m, m, m, m,
                                     "=IF(Sheet1!CtrPoints<=Sheet1!CtrCount,OFFSET(Sheet1!R2C1,Sheet1!CtrCount-"
                                     "Sheet1!CtrPoints,1,Sheet1!CtrPoints,1),OFFSET(Sheet1!R2C1,0,1,Sheet1!CtrCount,1))"});
  Tick(sheet, 0);
  sheet.Object("Range", {"F6"}).Put("Value", 1);
  const LateBound chart = LateBound::FromVariant(workbook.Object("Charts").Call("Add"));
  chart.Put("ChartType", 65);
  chart.Object("SeriesCollection", {1}).Put("Values", "=Sheet1!CtryAxis");
  chart.Call("Location", {2, "Sheet1"});
  std::int32_t tick = 1;
  for (auto _ : state) {
    Tick(sheet, tick);
    sheet.Object("Range", {"F6"}).Put("Value", 1 + tick % kRows);
    ++tick;
  }
  state.SetItemsProcessed(state.iterations());
  app.Call("Quit");
}

}  // namespace

BENCHMARK(BM_TickEmbedded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickLibreOffice)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TickLibreOfficeStripChart)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
