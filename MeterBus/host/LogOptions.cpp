#include "MeterBus/host/LogOptions.h"

#include <charconv>

namespace meterbus::host {
namespace {

// The shortest interval the host's timers keep (USER_TIMER_MINIMUM).
constexpr std::int32_t kShortestIntervalMs = 10;

std::optional<std::int32_t> WholeNumber(const std::string& text, std::int32_t lowest, std::int32_t highest) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) return std::nullopt;
  return value;
}

std::optional<Duration> ParseDuration(const std::string& text) {
  const auto first = text.find(':');
  const auto second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) return std::nullopt;
  const auto hours = WholeNumber(text.substr(0, first), 0, 9);
  const auto minutes = WholeNumber(text.substr(first + 1, second - first - 1), 0, 59);
  const auto seconds = WholeNumber(text.substr(second + 1), 0, 59);
  if (!hours || !minutes || !seconds) return std::nullopt;
  return Duration{*hours, *minutes, *seconds};
}

}  // namespace

std::optional<LogOptions> ParseLogOptions(const std::vector<std::string>& arguments, std::string& error) {
  LogOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 == arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    const auto fail = [&](const std::string& why) {
      error = option + ": " + why;
      return std::nullopt;
    };
    const auto number = [&](std::int32_t lowest, std::int32_t highest) -> std::optional<std::int32_t> {
      const auto text = value();
      return text ? WholeNumber(*text, lowest, highest) : std::nullopt;
    };

    if (option == "--resource") {
      const auto text = value();
      if (!text || text->empty()) return fail("needs a VISA resource name");
      options.resource = *text;
    } else if (option == "--out") {
      const auto text = value();
      const auto extension = text ? std::filesystem::path(*text).extension() : std::filesystem::path();
      if (!text || (extension != ".xlsx" && extension != ".ods")) return fail("needs a file name ending in .xlsx or .ods");
      options.out = *text;
    } else if (option == "--sheet") {
      const auto text = value();
      if (!text || text->empty() || text->size() > 31 || text->find_first_of(":\\/?*[]'!") != std::string::npos) {
        return fail("needs a worksheet name of 1 to 31 characters without : \\ / ? * [ ] ' !");
      }
      options.sheet = *text;
    } else if (option == "--window") {
      const auto n = number(1, 1'000'000);
      if (!n) return fail("needs a window of 1 or more readings");
      options.window = *n;
    } else if (option == "--bins") {
      const auto n = number(2, 1000);
      if (!n) return fail("needs 2 to 1000 bins");
      options.bins = *n;
    } else if (option == "--interval") {
      const auto n = number(kShortestIntervalMs, 86'400'000);
      if (!n) return fail("needs an interval of 10 ms or more");
      options.intervalMs = *n;
    } else if (option == "--count") {
      const auto n = number(1, 1'048'575);
      if (!n) return fail("needs 1 to 1048575 readings");
      options.count = *n;
    } else if (option == "--duration") {
      const auto text = value();
      const auto duration = text ? ParseDuration(*text) : std::nullopt;
      if (!duration) return fail("needs a stop time HH:MM:SS up to 9:06:07");
      options.duration = *duration;
    } else if (option == "--begin") {
      const auto mode = value();
      if (mode == "now") {
        options.begin = BeginMode::Now;
      } else if (mode == "ext") {
        options.begin = BeginMode::External;
      } else if (mode == "at") {
        const auto when = value();
        if (!when) return fail("at needs a time \"yyyy/mm/dd hh:nn:ss\"");
        options.begin = BeginMode::At;
        options.beginAt = *when;
      } else {
        return fail("is now, at \"yyyy/mm/dd hh:nn:ss\" or ext");
      }
    } else if (option == "--chart") {
      const auto kind = value();
      if (kind == "none") options.chart = ChartKind::None;
      else if (kind == "strip") options.chart = ChartKind::Strip;
      else if (kind == "histogram") options.chart = ChartKind::Histogram;
      else if (kind == "both") options.chart = ChartKind::Both;
      else return fail("is none, strip, histogram or both");
    } else if (option == "--chart-sheets") {
      options.chartSheets = true;
    } else if (option == "--yes") {
      options.yes = true;
    } else if (option == "--office") {
      const auto name = value();
      if (name == "embedded") options.office = OfficeBackEnd::Embedded;
      else if (name == "libreoffice") options.office = OfficeBackEnd::LibreOffice;
      else return fail("is embedded or libreoffice");
    } else if (option == "--visible") {
      options.visible = true;
    } else {
      error = "unknown option " + option;
      return std::nullopt;
    }
  }
  if (options.count && options.duration) {
    error = "--count and --duration are two ends for one run: give one of them";
    return std::nullopt;
  }
  return options;
}

OfficeBackEnd ChosenOffice(const LogOptions& options, const std::optional<std::string>& officeSetting) {
  if (options.office) return *options.office;
  return officeSetting == "libreoffice" ? OfficeBackEnd::LibreOffice : OfficeBackEnd::Embedded;
}

std::string OfficeMismatch(const LogOptions& options, OfficeBackEnd office) {
  if (office == OfficeBackEnd::LibreOffice) return {};
  if (options.out.extension() == ".ods") return "--out: the embedded engine writes .xlsx only; an .ods workbook needs --office libreoffice";
  if (options.visible) return "--visible: the embedded engine has no window; it needs --office libreoffice";
  return {};
}

std::string LogUsageText() {
  return R"(usage: meterbus log [options]

Logs readings of a counter into a worksheet at a fixed interval, as the spreadsheet
add-in does, and saves the workbook when the run ends.

  --resource NAME       the counter (default: the one last chosen with meterbus connect,
                        else the first found)
  --out FILE.xlsx       the workbook, opened when it exists (default meterbus-log.xlsx);
                        FILE.ods with --office libreoffice
  --sheet NAME          the worksheet, added when missing; an existing one must be empty
                        below its first row (default Sheet1)
  --interval MS         time between readings, 10 ms or more (default 1000)
  --count N             end after N readings
  --duration HH:MM:SS   end after this time (at most 9:06:07)
                        with neither, the run goes on until STOP
  --begin now|ext       begin at once (default) or on the counter's external arming
  --begin at "yyyy/mm/dd hh:nn:ss"
                        begin at that time
  --chart none|strip|histogram|both
                        the charts of the run (default none)
  --window N            strip chart: the last N readings (default 20)
  --bins N              histogram: N bins (default 10)
  --chart-sheets        charts on sheets of their own instead of in the data sheet
  --yes                 answer Yes when a question cannot be asked on a terminal
  --office embedded|libreoffice
                        what serves the workbook: the built-in engine (default, unless
                        Q3850C_OFFICE says otherwise) or a live LibreOffice Calc, started
                        headless with a private profile and ended with the run (or the one
                        Q3850C_LIBREOFFICE_CONNECT names, which is left running)
  --visible             with --office libreoffice: Calc's window on the screen, the sheet
                        and its charts filling as the readings come

While it runs: p pauses, r resumes, s (or Ctrl-C) stops.
)";
}

}  // namespace meterbus::host
