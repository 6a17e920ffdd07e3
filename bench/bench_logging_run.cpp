// A logging run's own cost, with the counter answering at once: one tick (the "fetch?"
// exchange, the time stamp and the reading written, the count cells, the end test) near
// the top of the sheet and a million rows down, with both charts and the workbook's
// journal on, against the 10 ms the host's timers allow at the shortest; the model's
// memory per reading; and the save of a million readings with both charts at the end.
#include <benchmark/benchmark.h>

#include <fstream>

#include "LoggingRunFixture.h"

namespace {

using bench::kMillion;
using bench::LoggingRun;

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void BM_TickNearTheTop(benchmark::State& state) {
  LoggingRun run;
  for (int i = 0; i < 10; ++i) run.Tick();
  for (auto _ : state) run.Tick();
}
BENCHMARK(BM_TickNearTheTop)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// One run, a million readings: the ticks at its end timed, its memory per reading, and
// the save that ends it.
void BM_MillionReadingRun(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t before = ResidentBytes();
    auto run = std::make_unique<LoggingRun>();
    for (std::int32_t i = 0; i < kMillion - 2000; ++i) run->Tick();
    const std::size_t after = ResidentBytes();
    state.counters["model_bytes_per_reading"] =
        static_cast<double>(after - before) / static_cast<double>(kMillion - 2000);

    const auto startTicks = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i) run->Tick();
    const std::chrono::duration<double, std::micro> tickTime = std::chrono::steady_clock::now() - startTicks;
    state.counters["tick_at_row_1M_us"] = tickTime.count() / 2000;

    const auto startSave = std::chrono::steady_clock::now();
    run->workbook.Call("Save");
    const std::chrono::duration<double> saveTime = std::chrono::steady_clock::now() - startSave;
    state.counters["save_1M_both_charts_s"] = saveTime.count();
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(run->folder / "run.xlsx")) / 1e6;
    run.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MillionReadingRun)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
