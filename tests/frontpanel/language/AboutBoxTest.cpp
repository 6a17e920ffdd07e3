// The About box on its own (texts, tabs, language list, OK and Cancel, the web link) and
// as the panel runs it from the Help menu, the tool bar and the system menu.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "frontpanel/app/CStyledLabel.h"
#include "frontpanel/language/CAboutDlg.h"

namespace frontpanel::language {
namespace {

using testing::LanguagePanel;
using testing::ProfileScope;

// An opened box, as DoModal leaves it before its modal loop.
struct OpenBox {
  explicit OpenBox(CAboutDlg::WebOpener opener = {})
      : application(testsupport::QtApplication()), box(nullptr, std::move(opener)) {
    box.OnInitDialog();
    box.show();
  }
  std::vector<std::string> Tabs() const {
    const auto* tab = box.Item<ui::TabControl>(CAboutDlg::IDC_ABOUT_TAB);
    std::vector<std::string> texts;
    for (int i = 0; i < tab->count(); ++i) texts.push_back(tab->tabText(i).toStdString());
    return texts;
  }
  void ChooseTab(int index) {
    box.Item<ui::TabControl>(CAboutDlg::IDC_ABOUT_TAB)->SetCurSel(index);
    box.SendNotify(CAboutDlg::IDC_ABOUT_TAB, ui::Notify::SelChange);
  }
  QApplication& application;
  CAboutDlg box;
};

TEST(AboutBoxTest, ShowsItsTextsAndTheTwoTabs) {
  const ProfileScope scope(testing::ShippedLanguageFile(), kLanguageTraditional);
  OpenBox open;
  EXPECT_EQ(open.box.windowTitle().toStdString(), "About Counter Tool");
  EXPECT_EQ(open.box.GetDlgItemText(CAboutDlg::IDOK), "確定");
  EXPECT_EQ(open.Tabs(), (std::vector<std::string>{"關於", "語言"}));
  const auto* title = open.box.Item<CStyledLabel>(CAboutDlg::IDC_TITLE);
  EXPECT_EQ(title->text().toStdString(), "ZORVELIN Q3850C_AP");
  EXPECT_EQ(title->FaceName(), "Times New Roman");
  EXPECT_EQ(title->Height(), 22);
  EXPECT_TRUE(title->IsBold());
  EXPECT_EQ(title->GetAlignment(), CStyledLabel::Alignment::Centre);
  EXPECT_EQ(open.box.GetDlgItemText(CAboutDlg::IDC_VERSION), "Version 1.1");
  EXPECT_EQ(open.box.GetDlgItemText(CAboutDlg::IDC_WEB_ADDRESS), kProjectWebAddress);
  // A second show (after minimising) adds no tabs.
  open.box.hide();
  open.box.show();
  EXPECT_EQ(open.Tabs().size(), 2U);
}

TEST(AboutBoxTest, TheTabsSwitchBetweenTheAboutItemsAndTheLanguageList) {
  OpenBox open;
  const int aboutItems[] = {CAboutDlg::IDC_ICON, CAboutDlg::IDC_TITLE, CAboutDlg::IDC_VERSION, CAboutDlg::IDC_NOTICE,
                            CAboutDlg::IDC_WEB_ADDRESS};
  for (int tab : {0, 1, 0}) {
    if (tab != open.box.Item<ui::TabControl>(CAboutDlg::IDC_ABOUT_TAB)->GetCurSel()) open.ChooseTab(tab);
    for (int id : aboutItems) EXPECT_EQ(open.box.IsItemShown(id), tab == 0) << id << " on tab " << tab;
    EXPECT_EQ(open.box.IsItemShown(CAboutDlg::IDC_LANGUAGE_LIST), tab == 1) << tab;
  }
}

TEST(AboutBoxTest, TheListShowsTheCurrentLanguageAndOkMakesTheChosenOneCurrent) {
  struct Case {
    std::string current;
    int shownItem;
  };
  for (const Case& c : {Case{kLanguageEnglish, 0}, Case{kLanguageTraditional, 1}, Case{kLanguageSimplified, 2},
                        Case{"", 0}}) {
    const ProfileScope scope({}, c.current);
    OpenBox open;
    EXPECT_EQ(open.box.GetCurSel(CAboutDlg::IDC_LANGUAGE_LIST), c.shownItem) << c.current;
  }
  const char* chosen[] = {kLanguageEnglish, kLanguageTraditional, kLanguageSimplified};
  for (int item = 0; item < 3; ++item) {
    const ProfileScope scope({}, item == 0 ? kLanguageSimplified : kLanguageEnglish);
    OpenBox open;
    open.box.SelectItem(CAboutDlg::IDC_LANGUAGE_LIST, item);
    open.box.Item<QPushButton>(CAboutDlg::IDOK)->click();
    EXPECT_EQ(g_strLanguage, chosen[item]);
    EXPECT_EQ(open.box.result(), QDialog::Accepted);
  }
}

TEST(AboutBoxTest, CancelKeepsTheLanguage) {
  const ProfileScope scope({}, kLanguageTraditional);
  OpenBox open;
  open.box.SelectItem(CAboutDlg::IDC_LANGUAGE_LIST, 2);
  open.box.reject();  // Esc and the close box
  EXPECT_EQ(g_strLanguage, kLanguageTraditional);
}

TEST(AboutBoxTest, APressOnTheWebAddressOpensTheProjectPage) {
  std::vector<std::string> opened;
  OpenBox open([&opened](std::string_view address) { opened.emplace_back(address); });
  QWidget* link = open.box.GetDlgItem(CAboutDlg::IDC_WEB_ADDRESS);
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_NE(open.box.GetDlgItem(CAboutDlg::IDC_NOTICE)->cursor().shape(), Qt::PointingHandCursor);
  const auto press = [link](QPoint where, Qt::MouseButton button) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(where), link->mapToGlobal(QPointF(where)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(link, &event);
  };
  press(link->rect().center(), Qt::RightButton);
  EXPECT_TRUE(opened.empty());
  press(QPoint(0, 0), Qt::LeftButton);  // on the edge: not strictly inside
  EXPECT_TRUE(opened.empty());
  press(link->rect().center(), Qt::LeftButton);
  EXPECT_EQ(opened, std::vector<std::string>{std::string(kProjectWebAddress)});
}

// Acts on the About box once its modal loop runs. The returned guard closes whatever
// modal window is still open after 5 s, so a box that never appears cannot hang the test;
// it goes with the caller's scope, so it never reaches a later test's window.
[[nodiscard]] std::unique_ptr<QTimer> WhenTheBoxIsOpen(std::function<void(CAboutDlg&)> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    if (auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) act(*box);
  });
  auto guard = std::make_unique<QTimer>();
  guard->setSingleShot(true);
  QObject::connect(guard.get(), &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  guard->start(5000);
  return guard;
}

void ChooseAndPressOk(CAboutDlg& box, int item) {
  box.SelectItem(CAboutDlg::IDC_LANGUAGE_LIST, item);
  box.Item<QPushButton>(CAboutDlg::IDOK)->click();
}

std::string HelpMenu(const CCounterPanelDlg& panel) { return testing::Text(panel.MenuBar()->actions()[4]->text()); }

TEST(AboutBoxTest, OkFromTheHelpMenuRelabelsThePanelAndCancelChangesNothing) {
  std::ifstream in(testing::ShippedLanguageFile(), std::ios::binary);
  LanguagePanel p(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  ASSERT_EQ(HelpMenu(*p.panel), "Help");

  auto guard = WhenTheBoxIsOpen([](CAboutDlg& box) {
    box.SelectItem(CAboutDlg::IDC_LANGUAGE_LIST, 2);
    box.reject();
  });
  p.panel->OnCommand(res::ID_HELP_ABOUT);
  EXPECT_EQ(g_strLanguage, kLanguageEnglish);
  EXPECT_EQ(HelpMenu(*p.panel), "Help");

  guard = WhenTheBoxIsOpen([](CAboutDlg& box) { ChooseAndPressOk(box, 2); });
  p.panel->OnCommand(res::ID_HELP_ABOUT);
  EXPECT_EQ(g_strLanguage, kLanguageSimplified);
  EXPECT_EQ(HelpMenu(*p.panel), "帮助");
  EXPECT_EQ(p.panel->GetDlgItemText(res::IDC_DEVICES_CAPTION), "设备与接口");

  guard = WhenTheBoxIsOpen([](CAboutDlg& box) { ChooseAndPressOk(box, 1); });
  p.panel->OnCommand(res::ID_TOOLBAR_ABOUT);
  EXPECT_EQ(HelpMenu(*p.panel), "說明");
}

TEST(AboutBoxTest, FromTheSystemMenuTheLanguageChangesButThePanelKeepsItsTexts) {
  std::ifstream in(testing::ShippedLanguageFile(), std::ios::binary);
  LanguagePanel p(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});

  auto guard = WhenTheBoxIsOpen([](CAboutDlg& box) { ChooseAndPressOk(box, 1); });
  p.panel->OnSysCommand(res::IDM_ABOUTBOX);
  EXPECT_EQ(g_strLanguage, kLanguageTraditional);
  EXPECT_EQ(HelpMenu(*p.panel), "Help");

  // The next box, in the new language, closed from the tool bar with Esc: the panel
  // follows the language now.
  std::string okText;
  guard = WhenTheBoxIsOpen([&okText](CAboutDlg& box) {
    okText = box.GetDlgItemText(CAboutDlg::IDOK);
    box.reject();
  });
  p.panel->OnCommand(res::ID_TOOLBAR_ABOUT);
  EXPECT_EQ(okText, "確定");
  EXPECT_EQ(HelpMenu(*p.panel), "說明");
}

}  // namespace
}  // namespace frontpanel::language
