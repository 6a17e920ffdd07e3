#include "frontpanel/language/CAboutDlg.h"

#include <QMouseEvent>
#include <QSignalBlocker>

#include <array>
#include <string>

#include "frontpanel/app/CStyledLabel.h"
#include "frontpanel/app/Globals.h"
#include "frontpanel/controls/UiText.h"
#include "frontpanel/res/Bitmaps.h"
#include "frontpanel/res/PanelLayout.h"
#include "frontpanel/res/Resource.h"
#include "system/ShellOpen.h"
#include "ui/TabControl.h"

namespace frontpanel::language {

namespace {

using ui::ControlKind;
using ui::ControlSpec;

constexpr int kWidthDlu = 198;
constexpr int kHeightDlu = 133;
constexpr int kIconSize = 32;

// The list shows short names; its index maps to the language as in LanguageOfItem.
constexpr std::array<std::string_view, 3> kLanguageItems{"English(U.S)", "Chinese(T.C)", "Chinese(S.C)"};

// The address is wider than the 70 units a template of this box would give it, so that
// the whole address shows on one line; the frame draws the tab control's page.
constexpr std::array<ControlSpec, 9> kLayout{{
    {ControlKind::GroupBox, ui::kNoId, "", 7, 18, 184, 94},
    {ControlKind::Tab, CAboutDlg::IDC_ABOUT_TAB, "", 7, 7, 184, 105},
    {ControlKind::Picture, CAboutDlg::IDC_ICON, "", 16, 30, 0, 0, 0, {}, res::IDR_MAINFRAME},
    {ControlKind::Custom, CAboutDlg::IDC_TITLE, "ZORVELIN Q3850C_AP", 39, 33, 126, 11, 0, {}, res::kStyledLabelClass},
    {ControlKind::Static, CAboutDlg::IDC_VERSION, "Version 1.1", 79, 51, 61, 11},
    {ControlKind::Static, CAboutDlg::IDC_NOTICE, "Free software for the Q3850C counter", 52, 68, 119, 13, ui::kAlignCenter},
    {ControlKind::Static, CAboutDlg::IDC_WEB_ADDRESS, kProjectWebAddress, 52, 85, 119, 13, ui::kAlignCenter},
    {ControlKind::ComboDropList, CAboutDlg::IDC_LANGUAGE_LIST, "", 21, 44, 69, 56, ui::kHidden, kLanguageItems},
    {ControlKind::Button, CAboutDlg::IDOK, "OK", 158, 116, 33, 12, ui::kDefaultButton},
}};

// The items of the "About" tab; the "Language" tab shows the list instead.
constexpr std::array kAboutItems{CAboutDlg::IDC_ICON, CAboutDlg::IDC_TITLE, CAboutDlg::IDC_VERSION,
                                 CAboutDlg::IDC_NOTICE, CAboutDlg::IDC_WEB_ADDRESS};

QWidget* MakeCustomItem(const ControlSpec& spec, QWidget* parent) {
  if (spec.resource != res::kStyledLabelClass) return nullptr;
  auto* label = new CStyledLabel(parent);
  label->setText(QString::fromUtf8(spec.caption.data(), static_cast<qsizetype>(spec.caption.size())));
  return label;
}

QPixmap LoadPicture(int resource) {
  return resource == res::IDR_MAINFRAME ? res::ProgramIcon().pixmap(kIconSize, kIconSize) : QPixmap();
}

int ItemOfLanguage(const std::string& language) {
  if (language == kLanguageTraditional) return 1;
  if (language == kLanguageSimplified) return 2;
  return 0;
}

const char* LanguageOfItem(int item) {
  if (item == 1) return kLanguageTraditional;
  if (item == 2) return kLanguageSimplified;
  return kLanguageEnglish;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent, WebOpener opener)
    : ui::LayoutDialog(ui::DialogFont{"Times New Roman", 10}, kWidthDlu, kHeightDlu, parent),
      m_openWebPage(std::move(opener)) {
  if (!m_openWebPage) {
    m_openWebPage = [](std::string_view address) { sys::ShellOpener().Open(address); };
  }
  setWindowTitle(QStringLiteral("About Counter Tool"));
  CreateControls(kLayout, ui::ControlFactory{MakeCustomItem, LoadPicture});
  OnNotify(IDC_ABOUT_TAB, ui::Notify::SelChange, [this] { OnSelchangeTab(); });
  OnNotify(IDOK, ui::Notify::Clicked, [this] { OnOK(); });
  QWidget* link = GetDlgItem(IDC_WEB_ADDRESS);
  link->setCursor(Qt::PointingHandCursor);
  link->installEventFilter(this);
}

void CAboutDlg::OnInitDialog() {
  Item<CStyledLabel>(IDC_TITLE)->SetLabelFont("Times New Roman", 22, 0, CStyledLabel::kBold | CStyledLabel::kCentre);
  SetDlgItemText(IDOK, controls::LoadUiText(3, "OK"));
}

int CAboutDlg::DoModal() {
  OnInitDialog();
  return exec();
}

void CAboutDlg::showEvent(QShowEvent* event) {
  ui::LayoutDialog::showEvent(event);
  OnShowWindow();
}

void CAboutDlg::OnShowWindow() {
  if (m_tabsInserted) return;  // a box restored after minimising keeps its tabs
  m_tabsInserted = true;
  auto* tab = Item<ui::TabControl>(IDC_ABOUT_TAB);
  {
    const QSignalBlocker quiet(tab);
    tab->addTab(QString::fromStdString(controls::LoadUiText(551, "About")));
    tab->addTab(QString::fromStdString(controls::LoadUiText(552, "Language")));
    tab->SetCurSel(0);
  }
  SelectItem(IDC_LANGUAGE_LIST, ItemOfLanguage(g_strLanguage));
}

void CAboutDlg::OnSelchangeTab() {
  const bool aboutTab = Item<ui::TabControl>(IDC_ABOUT_TAB)->GetCurSel() == 0;
  for (int id : kAboutItems) ShowItem(id, aboutTab);
  ShowItem(IDC_LANGUAGE_LIST, !aboutTab);
}

void CAboutDlg::OnOK() {
  g_strLanguage = LanguageOfItem(GetCurSel(IDC_LANGUAGE_LIST));
  accept();
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event) {
  // The web address is a link: a left press inside it opens the page. The hand cursor is
  // the item's own, so it shows exactly while the pointer is over the address.
  if (watched == GetDlgItem(IDC_WEB_ADDRESS) && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    const QWidget* link = GetDlgItem(IDC_WEB_ADDRESS);
    if (press->button() == Qt::LeftButton && link->rect().contains(press->position().toPoint(), true)) {
      m_openWebPage(kProjectWebAddress);
    }
  }
  return ui::LayoutDialog::eventFilter(watched, event);
}

}  // namespace frontpanel::language
