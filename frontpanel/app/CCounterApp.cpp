#include "frontpanel/app/CCounterApp.h"

#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/app/Globals.h"
#include "system/FileSystem.h"
#include "system/SpecialFolders.h"

namespace frontpanel {

CCounterApp::CCounterApp(visa::Library& library, sys::Prompter& prompter, sys::Clock& clock,
                         const sys::Environment& environment)
    : m_library(library),
      m_prompter(prompter),
      m_clock(clock),
      m_environment(environment),
      m_runPanel([](CCounterPanelDlg& panel) { panel.DoModal(); }) {}

std::filesystem::path CCounterApp::ProfilePath() const { return sys::NativePath(m_profileName); }

bool CCounterApp::InitInstance() {
  m_profileName = sys::GetWindowsDirectory(m_environment) + "\\CTR_TOOL.ini";
  g_profilePath = ProfilePath();
  CCounterPanelDlg panel(m_library, m_prompter, m_clock, m_environment, m_seams);
  m_runPanel(panel);
  return false;
}

}  // namespace frontpanel
