#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "frontpanel/app/PanelSeams.h"
#include "system/Clock.h"
#include "system/Environment.h"
#include "system/Prompter.h"
#include "visa/Library.h"

namespace frontpanel {

class CCounterPanelDlg;

// The application object: knows the profile file and runs the one panel.
class CCounterApp {
 public:
  // How the panel is run once made; by default modally until the user closes it.
  using PanelRunner = std::function<void(CCounterPanelDlg&)>;

  CCounterApp(visa::Library& library, sys::Prompter& prompter, sys::Clock& clock,
              const sys::Environment& environment);

  void SetPanelRunner(PanelRunner runner) { m_runPanel = std::move(runner); }
  void SetSeams(PanelSeams seams) { m_seams = std::move(seams); }

  // Sets the profile file, makes the panel, runs it, destroys it. Returns false: the
  // program ends with the panel.
  bool InitInstance();

  // CTR_TOOL.ini in the Windows directory, as the program names it ("<dir>\CTR_TOOL.ini")
  // and as a native path.
  const std::string& ProfileName() const { return m_profileName; }
  std::filesystem::path ProfilePath() const;

 private:
  visa::Library& m_library;
  sys::Prompter& m_prompter;
  sys::Clock& m_clock;
  const sys::Environment& m_environment;
  PanelSeams m_seams;
  PanelRunner m_runPanel;
  std::string m_profileName;
};

}  // namespace frontpanel
