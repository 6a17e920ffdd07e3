#pragma once

// A logging run of the server with both charts embedded, on a counter that answers every
// query at once, against any back end of Excel.Application: what the benchmarks of a
// run's ticks share.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "MeterBus/Application.h"
#include "automation/LateBound.h"
#include "office/excel/ExcelApplication.h"
#include "system/Environment.h"
#include "system/MessageLoop.h"
#include "system/Prompter.h"

namespace bench {

using automation::LateBound;
using automation::Variant;

constexpr std::int32_t kIntervalMs = 10;
constexpr std::int32_t kMillion = 1'000'000;
constexpr std::int32_t xlScrollBar = 8;

inline automation::ObjectRef EmbeddedExcel(std::shared_ptr<office::excel::OfficeProfile> profile) {
  return automation::ObjectRef(office::excel::MakeExcelApplication(std::move(profile), {"16.0"}));
}

class SilentPrompter final : public sys::Prompter {
 public:
  sys::Answer Ask(const sys::Prompt&) override { return sys::Answer::Ok; }
};

// A counter that answers every query at once and keeps nothing, so the figures are the
// run's own work.
class InstantCounter final : public visa::Library {
 public:
  ViStatus viOpenDefaultRM(ViSession* rm) override { return *rm = 1, VI_SUCCESS; }
  ViStatus viFindRsrc(ViSession, ViConstString, ViFindList*, ViUInt32*, ViChar[]) override {
    return VI_ERROR_RSRC_NFOUND;
  }
  ViStatus viFindNext(ViFindList, ViChar[]) override { return VI_ERROR_RSRC_NFOUND; }
  ViStatus viOpen(ViSession, ViConstRsrc, ViAccessMode, ViUInt32, ViSession* vi) override {
    return *vi = 2, VI_SUCCESS;
  }
  ViStatus viClose(ViObject) override { return VI_SUCCESS; }
  ViStatus viWrite(ViSession, ViConstBuf buf, ViUInt32 count, ViUInt32* written) override {
    m_reply = std::string_view(reinterpret_cast<const char*>(buf), count) == "func?" ? "\"FREQ\"\n" : "+1.00000000012E+07\n";
    *written = count;
    return VI_SUCCESS;
  }
  ViStatus viRead(ViSession, ViPBuf buf, ViUInt32 count, ViUInt32* returned) override {
    *returned = static_cast<ViUInt32>(std::min<std::size_t>(count, m_reply.size()));
    std::memcpy(buf, m_reply.data(), *returned);
    return VI_SUCCESS;
  }
  ViStatus viClear(ViSession) override { return VI_SUCCESS; }
  ViStatus viSetAttribute(ViObject, ViAttr, ViAttrState) override { return VI_SUCCESS; }
  ViStatus viGetAttribute(ViObject, ViAttr, void*) override { return VI_ERROR_NSUP_ATTR; }
  ViStatus viStatusDesc(ViObject, ViStatus, ViChar desc[]) override { return desc[0] = 0, VI_SUCCESS; }
  ViStatus viGpibControlREN(ViSession, ViUInt16) override { return VI_SUCCESS; }

 private:
  std::string m_reply;
};

// A run with both charts embedded, into a workbook saved in a temporary folder (so its
// journal is on, as in `meterbus log`), started but not yet ticked.
struct LoggingRun {
  // `makeExcel` gives the Excel.Application of the run over the profile made here.
  explicit LoggingRun(const std::function<automation::ObjectRef(std::shared_ptr<office::excel::OfficeProfile>)>& makeExcel =
                          EmbeddedExcel)
      : loop(clock) {
    folder = std::filesystem::temp_directory_path() / ("q3850c-bench-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto profile = std::make_shared<office::excel::OfficeProfile>(folder / "office");
    office::model::ToolbarDefinition bar{"ZORVELIN Q3850C MV-Bridge", {}};
    for (int i = 1; i <= 9; ++i) bar.controls.push_back({"Button", "", "", true, true});
    profile->SaveCommandBar(bar);
    excel = LateBound(makeExcel(std::move(profile)));
    workbook = LateBound::FromVariant(excel.Object("Workbooks").Call("Add"));
    sheet = workbook.Object("Worksheets", {1});
    sheet.Object("Range", {"B1"}).Put("Value", "Frequency");
    sheet.Object("Range", {"G8"}).Put("Value", 100);
    sheet.Object("Range", {"G10"}).Put("Value", 20);
    for (int i = 0; i < 2; ++i) sheet.Object("Shapes").Call("AddFormControl", {xlScrollBar, 500.0, 20.0 + 30 * i, 150.0, 15.0});
    workbook.Call("SaveAs", {(folder / "run.xlsx").string()});

    app = std::make_unique<meterbus::Application>(
        meterbus::ServerContext{counter, prompter, environment, nullptr, &loop});
    app->SetApp(excel.Ref());
    app->SetSheet(sheet.Ref());
    app->m_wkSesn = 2;
    app->SetBegin(1);
    app->SetTerimnatingUpon(1);
    app->SetNumberOfReading(kMillion + 100);
    app->AddChart(3, true);
    app->StartTimer(kIntervalMs, 0);
  }
  ~LoggingRun() {
    app.reset();
    excel.Call("Quit");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void Tick() { loop.RunFor(std::chrono::milliseconds(kIntervalMs)); }

  sys::ManualClock clock;
  sys::VirtualMessageLoop loop;
  InstantCounter counter;
  SilentPrompter prompter;
  sys::ProcessEnvironment environment;
  std::filesystem::path folder;
  LateBound excel;
  LateBound workbook;
  LateBound sheet;
  std::unique_ptr<meterbus::Application> app;
};

}  // namespace bench
