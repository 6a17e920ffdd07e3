#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "../app/PanelTestSupport.h"
#include "frontpanel/app/Globals.h"
#include "frontpanel/controls/ControlCatalogue.h"
#include "frontpanel/controls/FunctionControls.h"
#include "frontpanel/language/LanguageSeams.h"
#include "frontpanel/res/Resource.h"
#include "ui/TabControl.h"

namespace frontpanel::language::testing {

// The text file the program ships.
inline std::filesystem::path ShippedLanguageFile() {
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  return std::filesystem::path(root != nullptr ? root : ".") / "data" / "CTR_TOOL.ini";
}

// Makes the application's profile file and the current language the test's for its
// lifetime, and puts back what was there before.
class ProfileScope {
 public:
  ProfileScope(std::filesystem::path profile, std::string language)
      : m_oldProfile(std::exchange(g_profilePath, std::move(profile))),
        m_oldLanguage(std::exchange(g_strLanguage, std::move(language))) {}
  ~ProfileScope() {
    g_profilePath = m_oldProfile;
    g_strLanguage = m_oldLanguage;
  }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

 private:
  std::filesystem::path m_oldProfile;
  std::string m_oldLanguage;
};

// A panel with its function controls and the language work, started in a locale with a
// profile file of the test's making in its Windows directory.
struct LanguagePanel {
  explicit LanguagePanel(const std::string& fileText, const std::string& locale = "en_US.UTF-8")
      : fixture(true, locale, false),
        profile(fixture.folder.Path() / "CTR_TOOL.ini", "") {
    std::ofstream(fixture.folder.Path() / "CTR_TOOL.ini", std::ios::binary) << fileText;
    PanelSeams seams;
    seams.initFunctionControls = &controls::FunctionControls::InitialisePanel;
    SetLanguageSeams(seams);
    panel = &fixture.MakeInitialised(std::move(seams));
  }

  frontpanel::testing::PanelFixture fixture;
  ProfileScope profile;
  CCounterPanelDlg* panel = nullptr;
};

inline std::string Text(const QString& text) { return text.toStdString(); }

// Every text the language work may change, by where it shows: "menu 4", "menu 4.0",
// "item 1006", "tab 1007.2", "item 1082.1" (an item of a list) and so on.
inline std::map<std::string, std::string> PanelTextsShown(const CCounterPanelDlg& panel) {
  std::map<std::string, std::string> shown;
  const QList<QAction*> menus = panel.MenuBar()->actions();
  for (qsizetype p = 0; p < menus.size(); ++p) {
    shown["menu " + std::to_string(p)] = Text(menus[p]->text());
    const QList<QAction*> items = menus[p]->menu()->actions();
    for (qsizetype q = 0; q < items.size(); ++q) {
      shown["menu " + std::to_string(p) + "." + std::to_string(q)] = Text(items[q]->text());
    }
  }
  for (int id : {res::IDC_DEVICES_CAPTION, res::IDC_READ_SPEED_CAPTION, res::IDC_DOTS_CAPTION,
                 res::IDC_CURRENT_CAPTION, res::IDC_AUTO_SCALE, res::IDC_DIVISION_SCALE, res::IDC_FUNCTION_CAPTION,
                 res::IDC_MAX_CAPTION, res::IDC_MIN_CAPTION}) {
    shown["item " + std::to_string(id)] = panel.GetDlgItemText(id);
  }
  for (int id : {res::IDC_CHANNEL_TAB, res::IDC_FUNCTION_TAB}) {
    const auto* tab = panel.Item<ui::TabControl>(id);
    for (int i = 0; i < tab->count(); ++i) shown["tab " + std::to_string(id) + "." + std::to_string(i)] = Text(tab->tabText(i));
  }
  for (auto table : {controls::ChannelControls(), controls::FunctionPageControls()}) {
    for (const controls::CatalogueControl& control : table) {
      const std::string name = "item " + std::to_string(control.id);
      if (control.type == controls::ControlType::DropList) {
        for (int i = 0; i < panel.GetCount(control.id); ++i) shown[name + "." + std::to_string(i)] = panel.GetItemText(control.id, i);
      } else {
        shown[name] = panel.GetDlgItemText(control.id);
      }
    }
  }
  return shown;
}

}  // namespace frontpanel::language::testing
