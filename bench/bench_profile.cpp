// Cost of the private-profile calls on a language file of the installed size: the front
// panel reads every caption with one GetPrivateProfileString when it relabels itself, and
// each call reads and parses the whole file, as on Windows without its profile cache.
#include "system/PrivateProfile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Three language sections of `keys` entries each; Big5 and GBK texts when `legacy`.
std::filesystem::path MakeLanguageFile(int keys, bool legacy) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("q3850c-bench-" + std::to_string(::getpid()) + (legacy ? "-legacy.ini" : "-utf8.ini"));
  std::ofstream out{file, std::ios::binary | std::ios::trunc};
  const char* sections[] = {"English(U.S)", "Chinese(Traditional)", "Chinese(Simplify)"};
  const char* texts[] = {"Frequency measurement caption",
                         legacy ? "\xC0\x57\xB2\x76\xA5\x5C\xAF\xE0" : "\xE9\xA0\xBB\xE7\x8E\x87\xE5\x8A\x9F\xE8\x83\xBD",
                         legacy ? "\xC6\xB5\xC2\xCA" : "\xE9\xA2\x91\xE7\x8E\x87"};
  for (int s = 0; s < 3; ++s) {
    out << '[' << sections[s] << "]\r\n";
    for (int k = 0; k < keys; ++k) out << 500 + k << '=' << texts[s] << ' ' << k << "\r\n";
  }
  return file;
}

void ReadLastKeyOfLastSection(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const auto file = MakeLanguageFile(keys, state.range(1) != 0);
  const std::string key = std::to_string(500 + keys - 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sys::GetPrivateProfileString("Chinese(Simplify)", key, "default", 256, file));
  }
  state.SetLabel(state.range(1) != 0 ? "Big5/GBK file" : "UTF-8 file");
  std::filesystem::remove(file);
}
BENCHMARK(ReadLastKeyOfLastSection)->Args({200, 0})->Args({200, 1})->Args({2000, 0})->Args({2000, 1});

void WriteOneSetting(benchmark::State& state) {
  const auto file = MakeLanguageFile(static_cast<int>(state.range(0)), false);
  int value = 0;
  for (auto _ : state) {
    if (sys::WritePrivateProfileString("Information", "Interval", std::to_string(++value), file))
      state.SkipWithError("write failed");
  }
  std::filesystem::remove(file);
}
BENCHMARK(WriteOneSetting)->Arg(200);

}  // namespace
