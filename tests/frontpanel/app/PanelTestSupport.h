/*
 * Lets a test drive the panel without instruments, a real clock or the machine's own Windows
 * directory. The fixture's constructor scripts discovery and the surroundings but builds no panel,
 * so a test can still change the fakes before calling Make. MakeInitialised goes one step further
 * and runs OnInitDialog as well.
 */
#pragma once

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "QtTestApplication.h"
#include "frontpanel/app/CCounterPanelDlg.h"
#include "system/Clock.h"
#include "system/testing/FakeEnvironment.h"
#include "system/testing/RecordingPrompter.h"
#include "visa/testing/FakeLibrary.h"

namespace frontpanel::testing {

inline constexpr const char* kGpibCounter = "GPIB0::5::INSTR";
inline constexpr const char* kUsbCounter = "USB0::0x1FBB::0x0F0A::Q3850000001::INSTR";

// A Windows directory of its own for one test, removed at the end.
class WindowsFolder {
 public:
  // The random number in the name keeps test processes running side by side out of each other's
  // directory.
  WindowsFolder() {
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() / ("q3850c-panel-" + std::to_string(random()));
    std::filesystem::create_directories(m_path);
  }
  ~WindowsFolder() {
    // The overload with an error code reports a failed removal instead of throwing, since an
    // exception leaving a destructor would end the whole test run.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  void AddLanguageFile() const { std::ofstream(m_path / "CTR_TOOL.ini") << "[English(U.S)]\n"; }
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// The panel on a scripted VISA library with one GPIB and one USB counter (or none), a
// recording prompter, virtual time and surroundings of the test's choosing.
struct PanelFixture {
  explicit PanelFixture(bool withCounters = true, const std::string& locale = "en_US.UTF-8",
                        bool withLanguageFile = true) {
    testsupport::QtApplication();
    if (withCounters) {
      fake.ExpectFind("GPIB[0-9]*::?*INSTR", {kGpibCounter});
      fake.ExpectFind("USB[0-9]*::0x1FBB::0x0F0A::?*INSTR", {kUsbCounter});
      ScriptIdentification();
    }
    if (withLanguageFile) folder.AddLanguageFile();
    environment.variables["Q3850C_WINDOWS_DIR"] = folder.Path().string();
    environment.variables["LANG"] = locale;
  }

  void ScriptIdentification() {
    fake.OnRead(fake.SessionFor(kGpibCounter), "ZORVELIN,Q3850C,Q3850G000500,1.00\n");
    fake.OnRead(fake.SessionFor(kUsbCounter), "ZORVELIN,Q3850C,Q3850000001,1.00\n");
  }

  // A second call builds the new panel before the old one is destroyed.
  CCounterPanelDlg& Make(PanelSeams seams = {}) {
    panel = std::make_unique<CCounterPanelDlg>(fake, prompter, clock, environment, std::move(seams));
    return *panel;
  }
  CCounterPanelDlg& MakeInitialised(PanelSeams seams = {}) {
    Make(std::move(seams)).OnInitDialog();
    return *panel;
  }

  visa::testing::FakeLibrary fake;
  sys::testing::RecordingPrompter prompter;
  sys::ManualClock clock;
  sys::testing::FakeEnvironment environment;
  WindowsFolder folder;
  // Declared last so that it is destroyed first, while the library, prompter, clock and
  // environment it was built with still exist.
  std::unique_ptr<CCounterPanelDlg> panel;
};

}  // namespace frontpanel::testing
