#include "MeterBus/host/LogCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>

#include "MeterBus/host/ConnectCommand.h"
#include "MeterBus/host/HostCommand.h"
#include "MeterBus/host/LogSheet.h"
#include "MeterBus/host/RunConsole.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversion.h"
#include "automation/Error.h"
#include "system/Clock.h"
#include "system/Environment.h"
#include "system/MessageLoop.h"

namespace meterbus::host {
namespace {

using automation::ByRef;
using automation::CBool;
using automation::CLng;
using automation::CStr;
using automation::LateBound;
using automation::Variant;

constexpr std::uint32_t kWatchPeriodMs = 100;
constexpr const char* kToolbarName = "ZORVELIN Q3850C MV-Bridge";
constexpr std::int32_t kStartButton = 7;
constexpr std::int32_t kPauseButton = 8;
constexpr std::int32_t kStopButton = 9;

struct Counter {
  std::string resource;
  std::string identification;
  std::int32_t session = 0;
};

std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The counter of the run: the one asked for, else the one last chosen in the connect
// window, else the first found.
std::optional<Counter> ChooseCounter(const LateBound& server, const LogOptions& options, std::string& error) {
  server.Put("m_DevCount", std::int16_t{0});
  server.Call("FindDevice");
  const std::int16_t count = automation::CInt(server.Get("m_DevCount"));
  std::vector<Counter> found;
  for (std::int16_t row = 0; row < count; ++row) {
    server.Call("GetIDN", {Variant(row)});
    found.push_back(Counter{CStr(server.Get("m_IDNAddr")), WithoutLineEnd(CStr(server.Get("m_IDNbuff"))),
                            CLng(server.Get("m_IDNSesn"))});
  }
  const auto withResource = [&found](const std::string& resource) -> std::optional<Counter> {
    const auto it = std::find_if(found.begin(), found.end(), [&](const Counter& c) { return c.resource == resource; });
    if (it == found.end()) return std::nullopt;
    return *it;
  };
  if (options.resource) {
    if (auto counter = withResource(*options.resource)) return counter;
    error = "no counter answers at " + *options.resource;
    return std::nullopt;
  }
  Variant key{std::string(kConnectedAddressKey)};
  Variant fallback(std::string{});
  const std::string connected = CStr(server.Call("LoadSetting", {ByRef(key), ByRef(fallback)}));
  if (auto counter = connected.empty() ? std::nullopt : withResource(connected)) return counter;
  if (found.empty()) {
    error = "no counter found on GPIB, TCP/IP or USB";
    return std::nullopt;
  }
  return found.front();
}

// The add-in that carries the toolbar the server wires: installed beside the programs.
std::filesystem::path AddInFile(const sys::Environment& environment) {
  return environment.ExecutablePath().parent_path() / ".." / "share" / "q3850c" / "MeterBus.xla";
}

std::string Elapsed(std::chrono::steady_clock::duration duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string Number(double value) {
  std::ostringstream text;
  text.precision(12);
  text << value;
  return text.str();
}

// Watches a run from the host's message loop: the keys, the toolbar's state (the run
// has ended when STOP and PAUSE are both disabled) and the status line.
class RunWatch {
 public:
  RunWatch(LateBound excel, LateBound server, const LogSheet& sheet, bool chartsWanted, RunConsole& console,
           sys::MessageLoop& loop)
      : m_excel(std::move(excel)), m_server(std::move(server)), m_sheet(sheet), m_chartsWanted(chartsWanted),
        m_console(console), m_loop(loop), m_started(std::chrono::steady_clock::now()) {}

  void Tick() {
    if (const std::optional<char> key = m_console.PollKey()) Act(*key);
    const bool stopEnabled = Enabled(kStopButton);
    const bool pauseEnabled = Enabled(kPauseButton);
    if (!stopEnabled && !pauseEnabled) {
      m_loop.PostQuitMessage(0);
      return;
    }
    const std::int32_t count = m_sheet.Count();
    if (count > 0 && !m_savedWithCharts && m_chartsWanted) {
      // The run made its charts at its first reading; a save now keeps them too.
      m_sheet.Save();
      m_savedWithCharts = true;
    }
    const Variant status = m_excel.Get("StatusBar");
    const std::string statusText = status.Type() == automation::VarType::BStr ? status.AsString() : "Ready";
    std::string state = "reading";
    if (Enabled(kStartButton)) state = "paused";
    else if (count == 0) state = "waiting";
    std::string line = state + " | readings " + std::to_string(count);
    if (count > 0) line += " | last " + Number(m_sheet.Reading(count));
    line += " | " + statusText + " | " + Elapsed(std::chrono::steady_clock::now() - m_started);
    m_console.ShowStatus(line);
  }

 private:
  bool Enabled(std::int32_t button) const {
    return CBool(m_excel.Object("CommandBars")
                     .Object("Item", {kToolbarName})
                     .Object("Controls")
                     .Object("Item", {button})
                     .Get("Enabled"));
  }

  // The keys do what the toolbar's buttons would, and only while those are enabled.
  void Act(char key) {
    if ((key == 'p' || key == 'P') && Enabled(kPauseButton)) m_server.Call("PauseTimer");
    if ((key == 'r' || key == 'R') && Enabled(kStartButton)) m_server.Call("Stop_Pause");
    if ((key == 's' || key == 'S') && Enabled(kStopButton)) m_server.Call("StopTimer");
  }

  LateBound m_excel;
  LateBound m_server;
  const LogSheet& m_sheet;
  bool m_chartsWanted;
  bool m_savedWithCharts = false;
  RunConsole& m_console;
  sys::MessageLoop& m_loop;
  std::chrono::steady_clock::time_point m_started;
};

void ApplySettings(const LateBound& server, const LogOptions& options) {
  server.Call("SetNumberOfReading", {Variant(options.count.value_or(0))});
  server.Call("SetBegin", {Variant(static_cast<std::int32_t>(options.begin))});
  if (options.begin == BeginMode::At) server.Call("SetAtTime", {Variant(options.beginAt)});
  server.Call("SetTerimnatingUpon", {Variant(options.count ? 1 : options.duration ? 2 : 0)});
  const Duration stop = options.duration.value_or(Duration{});
  server.Call("SetStopTime", {Variant(std::to_string(stop.hours)), Variant(std::to_string(stop.minutes)),
                              Variant(std::to_string(stop.seconds)), Variant(options.intervalMs)});
  Variant kind(static_cast<std::int16_t>(options.chart));
  Variant inSheet(!options.chartSheets);
  server.Call("AddChart", {ByRef(kind), ByRef(inSheet)});
}

void PrintSummary(const LogSheet& sheet, const std::filesystem::path& file, std::ostream& out) {
  const std::vector<double> readings = sheet.Readings();
  out << "Workbook: " << file.string() << " (sheet " << sheet.Name() << ")\n";
  out << "Readings: " << readings.size() << '\n';
  if (readings.empty()) return;
  double sum = 0.0;
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const double value : readings) {
    sum += value;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  out << "Minimum: " << Number(low) << "\nMaximum: " << Number(high)
      << "\nMean: " << Number(sum / static_cast<double>(readings.size())) << '\n';
}

// The run's surroundings: the host's, with the Office choice of the options set over them
// for the Office server the run loads.
sys::OverlaidEnvironment RunEnvironment(const sys::Environment& host, const LogOptions& options, OfficeBackEnd office) {
  std::map<std::string, std::string, std::less<>> overrides;
  if (options.office) overrides["Q3850C_OFFICE"] = office == OfficeBackEnd::LibreOffice ? "libreoffice" : "embedded";
  if (options.visible) overrides["Q3850C_LIBREOFFICE_VISIBLE"] = "1";
  return sys::OverlaidEnvironment(host, std::move(overrides));
}

int Log(const LogOptions& options, std::ostream& out, std::ostream& err, const automation::HostServices& services) {
  static const sys::ProcessEnvironment processEnvironment;
  const sys::Environment& host = services.environment ? *services.environment : processEnvironment;
  const OfficeBackEnd office = ChosenOffice(options, host.Variable("Q3850C_OFFICE"));
  if (const std::string mismatch = OfficeMismatch(options, office); !mismatch.empty()) {
    err << "meterbus log: " << mismatch << '\n' << LogUsageText();
    return kBadCommandLine;
  }
  const sys::OverlaidEnvironment environment = RunEnvironment(host, options, office);
  RunConsole console(out);
  ConsoleRunPrompter prompter(console, err, options.yes);
  sys::RealClock clock;
  sys::MessageLoop loop(clock);
  const automation::HostServices runServices{&prompter, &environment, &loop};

  const LateBound excel(automation::CreateObject("Excel.Application", runServices));
  const LateBound workbooks = excel.Object("Workbooks");
  // The add-in brings the toolbar whose buttons the server wires and the run drives.
  workbooks.Call("Open", {Variant(AddInFile(environment).lexically_normal().string())});
  const LateBound server(automation::CreateObject("MeterBus.Application", runServices));
  if (CStr(server.Call("GetINI")).empty()) return kSettingsMissing;
  server.Put("SetApp", excel.Ref());

  std::string error;
  const std::optional<Counter> counter = ChooseCounter(server, options, error);
  if (!counter) {
    err << "meterbus: " << error << '\n';
    return kNoCounter;
  }
  out << "Counter: " << counter->identification << " at " << counter->resource << '\n';
  server.Put("m_wkSesn", counter->session);

  const std::filesystem::path file = std::filesystem::absolute(options.out).lexically_normal();
  const std::optional<LogSheet> sheet = LogSheet::Open(workbooks, file, options, error);
  if (!sheet) {
    err << "meterbus: " << error << '\n';
    return kBadCommandLine;
  }
  Variant sheetArgument(sheet->Ref());
  server.Call("SetSheet", {ByRef(sheetArgument)});
  ApplySettings(server, options);
  // The names and formulas of the charts are in the file from here on, whatever becomes of
  // the process (the journal keeps cell changes only).
  sheet->Save();
  Variant interval(options.intervalMs);
  Variant deviceId(std::int16_t{0});
  server.Call("StartTimer", {ByRef(interval), ByRef(deviceId)});
  if (console.Interactive()) out << "p pauses, r resumes, s or Ctrl-C stops.\n";

  RunWatch watch(excel, server, *sheet, options.chart != ChartKind::None, console, loop);
  loop.SetTimer(0, kWatchPeriodMs, [&watch](sys::TimerId) { watch.Tick(); });
  loop.Run();
  console.FinishStatus();

  sheet->Save();
  PrintSummary(*sheet, file, out);
  excel.Call("Quit");
  return kDone;
}

}  // namespace

int RunLog(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           const automation::HostServices& services) {
  std::string error;
  const std::optional<LogOptions> options = ParseLogOptions(arguments, error);
  if (!options) {
    err << "meterbus log: " << error << "\n" << LogUsageText();
    return kBadCommandLine;
  }
  return Log(*options, out, err, services);
}

int RunRecover(const std::filesystem::path& file, std::ostream& out, const automation::HostServices& services) {
  const LateBound excel(automation::CreateObject("Excel.Application", services));
  // Opening the workbook brings back what its journal kept; saving makes it the file's.
  const LateBound workbook = LateBound::FromVariant(
      excel.Object("Workbooks").Call("Open", {Variant(std::filesystem::absolute(file).lexically_normal().string())}));
  workbook.Call("Save");
  workbook.Call("Close");
  out << "Recovered " << file.string() << '\n';
  return kDone;
}

}  // namespace meterbus::host
