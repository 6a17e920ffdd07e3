// Relabelling the front panel in a language with the shipped CTR_TOOL.ini: one
// ApplyLanguage (about 170 look-ups, each reading the file) and one caption look-up.
// The text file is taken from $Q3850C_SOURCE_DIR/data, else from ./data.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/PanelBenchSupport.h"
#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/app/Globals.h"
#include "frontpanel/controls/FunctionControls.h"
#include "frontpanel/controls/UiText.h"
#include "frontpanel/language/ApplyLanguage.h"
#include "system/Clock.h"
#include "system/Environment.h"
#include "system/Prompter.h"

namespace {

std::filesystem::path ShippedFile() {
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  return std::filesystem::path(root != nullptr ? root : ".") / "data" / "CTR_TOOL.ini";
}

void BM_ApplyLanguage(benchmark::State& state) {
  benchsupport::OffscreenApplication();
  sys::ManualClock clock;
  const std::unique_ptr<visa::Library> library = benchsupport::FourSimulatedCounters(clock);
  benchsupport::AnsweringPrompter prompter;
  sys::ProcessEnvironment environment;
  frontpanel::PanelSeams seams;
  seams.initFunctionControls = &frontpanel::controls::FunctionControls::InitialisePanel;
  frontpanel::CCounterPanelDlg panel(*library, prompter, clock, environment, seams);
  panel.OnInitDialog();
  frontpanel::g_profilePath = ShippedFile();
  if (!std::filesystem::exists(frontpanel::g_profilePath)) {
    state.SkipWithError("CTR_TOOL.ini not found: set Q3850C_SOURCE_DIR");
    return;
  }
  const char* languages[] = {frontpanel::kLanguageEnglish, frontpanel::kLanguageTraditional,
                             frontpanel::kLanguageSimplified};
  std::size_t next = 0;
  for (auto _ : state) {
    frontpanel::g_strLanguage = languages[next++ % 3];
    frontpanel::language::ApplyLanguage(panel, frontpanel::g_strLanguage);
  }
  state.counters["lookups"] = static_cast<double>(frontpanel::language::PanelTexts().size());
}
BENCHMARK(BM_ApplyLanguage)->Unit(benchmark::kMillisecond);

void BM_LoadUiText(benchmark::State& state) {
  frontpanel::g_profilePath = ShippedFile();
  frontpanel::g_strLanguage = frontpanel::kLanguageSimplified;
  for (auto _ : state) benchmark::DoNotOptimize(frontpanel::controls::LoadUiText(1000, "No Device Connected"));
}
BENCHMARK(BM_LoadUiText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
