// One tick of a logging run with both charts embedded (the "fetch?" exchange, the time
// stamp and the reading, the count cells, the scroll bars, the end test), side by side
// against the embedded engine and a live LibreOffice Calc (a headless office with a
// private profile, started once for the benchmark and ended by its process id). With
// LibreOffice every cell write crosses the UNO bridge, and the strip chart's window is
// worked out again and its series moved after the counts change.
#include <benchmark/benchmark.h>

#include "LoggingRunFixture.h"
#include "NoVariables.h"
#include "office/libreoffice/excel/CalcExcel.h"

namespace {

using bench::NoVariables;

using bench::LoggingRun;

automation::ObjectRef CalcExcel(std::shared_ptr<office::excel::OfficeProfile> profile) {
  static const NoVariables environment;
  return automation::ObjectRef(office::libreoffice::excel::MakeCalcExcelApplication(environment, std::move(profile)));
}

void TimeTicks(benchmark::State& state, LoggingRun& run) {
  // Past the first readings, where the charts are drawn and the window fills.
  for (int i = 0; i < 30; ++i) run.Tick();
  for (auto _ : state) run.Tick();
  state.SetItemsProcessed(state.iterations());
}

void BM_ServerTickEmbedded(benchmark::State& state) {
  LoggingRun run(bench::EmbeddedExcel);
  TimeTicks(state, run);
}
BENCHMARK(BM_ServerTickEmbedded)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_ServerTickLibreOffice(benchmark::State& state) {
  LoggingRun run(CalcExcel);
  TimeTicks(state, run);
}
BENCHMARK(BM_ServerTickLibreOffice)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
