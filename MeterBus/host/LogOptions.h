#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace meterbus::host {

enum class BeginMode { Now = 1, At = 2, External = 3 };
enum class ChartKind { None = 0, Strip = 1, Histogram = 2, Both = 3 };
// What serves Excel for the run: the embedded workbook engine, or a live LibreOffice Calc.
enum class OfficeBackEnd { Embedded, LibreOffice };

// A stop time as the add-in's dialog passes it: hours, minutes and seconds.
struct Duration {
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
};

// What `meterbus log` is asked to do, as its options give it.
struct LogOptions {
  std::optional<std::string> resource;  // none: the last connected counter, else the first found
  std::filesystem::path out = "meterbus-log.xlsx";
  std::string sheet = "Sheet1";
  std::int32_t window = 20;             // strip-chart window, in readings
  std::int32_t bins = 10;               // histogram bins
  std::int32_t intervalMs = 1000;
  std::optional<std::int32_t> count;    // end after this many readings
  std::optional<Duration> duration;     // end after this stop time
  BeginMode begin = BeginMode::Now;
  std::string beginAt;                  // "yyyy/mm/dd hh:nn:ss" for BeginMode::At
  ChartKind chart = ChartKind::None;
  bool chartSheets = false;             // charts on sheets of their own
  bool yes = false;                     // answer Yes where a terminal would be asked
  std::optional<OfficeBackEnd> office;  // none: whatever Q3850C_OFFICE chooses
  bool visible = false;                 // LibreOffice with its windows on the screen
};

// Nothing when the options are wrong; `error` then says which and why.
std::optional<LogOptions> ParseLogOptions(const std::vector<std::string>& arguments, std::string& error);

// The back end of the run: the option's, else the one Q3850C_OFFICE names (`officeSetting`).
OfficeBackEnd ChosenOffice(const LogOptions& options, const std::optional<std::string>& officeSetting);
// What the chosen back end cannot do of the options (an .ods file or a visible window with
// the embedded engine); empty when it can do them all.
std::string OfficeMismatch(const LogOptions& options, OfficeBackEnd office);

std::string LogUsageText();

}  // namespace meterbus::host
