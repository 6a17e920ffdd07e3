// Cost of the simulated counter's message exchange: a query answered and read, and
// the whole set-up of a frequency run as the front panel sends it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sim/Counter.h"
#include "system/Clock.h"

namespace {

sim::Counter MakeCounter(sys::Clock& clock) {
  sim::Counter counter("USB0::0x1FBB::0x0F0A::Q385000001::INSTR", sim::CounterIdentity{"Q385000001", "1.04"}, 1,
                       clock);
  counter.SetMessageLog(nullptr);
  return counter;
}

void Query(benchmark::State& state, const char* message) {
  sys::ManualClock clock;
  sim::Counter counter = MakeCounter(clock);
  for (auto _ : state) {
    counter.Write(message, true);
    benchmark::DoNotOptimize(counter.Read(64));
  }
}

void BM_IdentificationQuery(benchmark::State& state) { Query(state, "*IDN?\n"); }
void BM_FetchQuery(benchmark::State& state) { Query(state, "fetch?\n"); }

void BM_RunSetUp(benchmark::State& state) {
  const std::vector<std::string> setUp = {
      "FUNC 'FREQ 1'", "FREQuency:ARM:STARt:SOURce IMM", "FREQuency:ARM:STOP:SOURce TIMer",
      "FREQuency:ARM:STOP:TIMer 0.1", "CALCulate2:LIMit:STATe OFF", "SYST:COMM:SER:CONT:DTR OFF",
      "CALC:MATH:STATE OFF", "CALC3:AVER:STATE OFF", "EVEN:LEV:AUTO 1", "EVEN:LEV:REL 50", "EVEN:SLOP POS",
      "EVEN:HYST:REL 0", "INP:COUP AC", "INP:IMP 1000000", "INP:ATT 1", "INP:FILT 0", "INIT:CONT ON"};
  sys::ManualClock clock;
  sim::Counter counter = MakeCounter(clock);
  for (auto _ : state) {
    for (const std::string& command : setUp) counter.Write(command, true);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * setUp.size()));
}

void BM_CounterCreation(benchmark::State& state) {
  sys::ManualClock clock;
  for (auto _ : state) benchmark::DoNotOptimize(MakeCounter(clock));
}

BENCHMARK(BM_IdentificationQuery);
BENCHMARK(BM_FetchQuery);
BENCHMARK(BM_RunSetUp);
BENCHMARK(BM_CounterCreation);

}  // namespace
