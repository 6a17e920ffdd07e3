#pragma once

#include <functional>
#include <string_view>

#include "ui/LayoutDialog.h"

namespace frontpanel::language {

// The About box, dialog 100 "About Counter Tool": the program's name, version, notice and
// web address on the "About" tab, the language list on the "Language" tab. OK makes the
// chosen language current (g_strLanguage); Esc or closing the box keeps the old one.
// Built anew for each opening:
//
//   CAboutDlg about(&panel);
//   about.DoModal();
class CAboutDlg : public ui::LayoutDialog {
  Q_OBJECT

 public:
  // Opens a web address with the desktop's "open"; replaceable so that tests see the call.
  using WebOpener = std::function<void(std::string_view address)>;

  // Items of dialog 100.
  static constexpr int IDC_ABOUT_TAB = 1007;
  static constexpr int IDC_LANGUAGE_LIST = 1111;
  static constexpr int IDC_ICON = 1112;
  static constexpr int IDC_TITLE = 1106;
  static constexpr int IDC_VERSION = 1107;
  static constexpr int IDC_NOTICE = 1108;
  static constexpr int IDC_WEB_ADDRESS = 1109;
  static constexpr int IDOK = 1;

  explicit CAboutDlg(QWidget* parent = nullptr, WebOpener opener = {});

  // The OK button's text and the title's font; DoModal runs it before the modal loop.
  void OnInitDialog();
  int DoModal();

  // What the box does when it is shown: the two tabs, and the current language chosen in
  // the list. Runs once, at the first show.
  void OnShowWindow();
  void OnSelchangeTab();
  void OnOK();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WebOpener m_openWebPage;
  bool m_tabsInserted = false;
};

// The project's web page, opened from the About box.
inline constexpr std::string_view kProjectWebAddress = "https://q3850c.example.org/";

}  // namespace frontpanel::language
