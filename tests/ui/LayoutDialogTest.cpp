/*
 * Builds a LayoutDialog from one table of controls and drives it in two ways: through its helper
 * calls, which must not notify, and through simulated user input, which must reach the handlers
 * set with OnNotify. The fixture makes a new dialog for each test, so selections, checks and
 * handlers do not carry over. The table is in dialog units while the expected rectangles are in
 * pixels, which ties them to the font's base units.
 */
#include "ui/LayoutDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "QtTestApplication.h"
#include "ui/TabControl.h"

namespace ui {
namespace {

constexpr std::array<std::string_view, 3> kSpeeds{"100 ms", "300 ms", "500 ms"};
constexpr std::array<std::string_view, 2> kTabs{"One", "Two"};

// A row gives kind, id, text, then x, y, width and height in dialog units, and optionally flags
// and starting items. The radio buttons 13 and 14 stand next to each other and form the run that
// the radio test relies on. The last row has no id, so the tests cannot address it.
constexpr std::array<ControlSpec, 11> kLayout{{
    {ControlKind::Static, 10, "Freq && Ratio", 5, 5, 60, 8},
    {ControlKind::Button, 11, "&Go", 5, 20, 50, 14, kDefaultButton},
    {ControlKind::CheckBox, 12, "Upper", 60, 20, 50, 10},
    {ControlKind::Radio, 13, "Auto", 5, 40, 50, 10},
    {ControlKind::Radio, 14, "Division", 5, 52, 50, 10},
    {ControlKind::GroupBox, 15, "Scale", 2, 34, 100, 32},
    {ControlKind::ComboDropList, 16, "", 110, 5, 60, 80, 0, kSpeeds},
    {ControlKind::ListBox, 17, "", 110, 30, 60, 40, kDisabled},
    {ControlKind::Edit, 18, "0.1", 180, 5, 40, 12, kHidden},
    {ControlKind::Tab, 19, "", 180, 30, 80, 13, 0, kTabs},
    {ControlKind::Static, kNoId, "no id", 180, 60, 40, 8},
}};

class LayoutDialogTest : public ::testing::Test {
 protected:
  LayoutDialogTest() { dialog.CreateControls(kLayout); }
  QApplication& application = testsupport::QtApplication();  // before any widget
  LayoutDialog dialog{{"Times New Roman", 10}, 270, 120};
};

TEST_F(LayoutDialogTest, ItemsAreMadeOfTheirKindAtTheirPositions) {
  // The pixel values below hold only for these base units, so the test stops here if the font
  // gives others.
  ASSERT_EQ(dialog.Units(), (BaseUnits{7, 15}));
  // 270 * 7 / 4 is 472.5, rounded to 473, and 120 * 15 / 8 is 225.
  EXPECT_EQ(dialog.Client()->size(), QSize(473, 225));
  EXPECT_NE(dialog.Item<QLabel>(10), nullptr);
  EXPECT_NE(dialog.Item<QPushButton>(11), nullptr);
  EXPECT_NE(dialog.Item<QCheckBox>(12), nullptr);
  EXPECT_NE(dialog.Item<QRadioButton>(14), nullptr);
  EXPECT_NE(dialog.Item<QGroupBox>(15), nullptr);
  EXPECT_NE(dialog.Item<QListWidget>(17), nullptr);
  EXPECT_NE(dialog.Item<QLineEdit>(18), nullptr);
  EXPECT_NE(dialog.Item<TabControl>(19), nullptr);
  EXPECT_EQ(dialog.GetDlgItem(99), nullptr);

  struct Case {
    int id;
    QRect pixels;
  };
  // Across, units are multiplied by 7/4, and down by 15/8, with halves rounded up. For item 17, x
  // 110 gives 192.5 and so 193, y 30 gives 56.25 and so 56, width 60 gives 105 and height 40 gives
  // 75.
  const Case cases[] = {
      {10, QRect(9, 9, 105, 15)},     // 5,5,60,8 units at 7 x 15
      {11, QRect(9, 38, 88, 26)},
      {17, QRect(193, 56, 105, 75)},
      {19, QRect(315, 56, 140, 24)},
  };
  for (const Case& c : cases) EXPECT_EQ(dialog.ItemRect(c.id), c.pixels) << c.id;
  // A drop list keeps the height of its closed box; its template height is the list's.
  EXPECT_EQ(dialog.ItemRect(16).topLeft(), QPoint(193, 9));
  EXPECT_EQ(dialog.ItemRect(16).width(), 105);
  // The template height of 80 units would be 150 pixels.
  EXPECT_LT(dialog.ItemRect(16).height(), DluToPixelsY(80, dialog.Units()));
}

TEST_F(LayoutDialogTest, FlagsAndInitialContentComeFromTheTable) {
  EXPECT_FALSE(dialog.IsItemEnabled(17));
  EXPECT_TRUE(dialog.IsItemEnabled(16));
  EXPECT_FALSE(dialog.IsItemShown(18));
  // The dialog has not been shown, so Qt's isVisible() would be false for this label. IsItemShown
  // has to report the item's own state instead.
  EXPECT_TRUE(dialog.IsItemShown(10));
  EXPECT_TRUE(dialog.Item<QPushButton>(11)->isDefault());
  EXPECT_EQ(dialog.GetCount(16), 3);
  EXPECT_EQ(dialog.GetCurSel(16), -1);  // a drop list starts without a selection
  EXPECT_EQ(dialog.GetCount(19), 2);
  EXPECT_EQ(dialog.GetDlgItemText(18), "0.1");
  // A static shows one ampersand for two and keeps its window text as set.
  EXPECT_EQ(dialog.Item<QLabel>(10)->text().toStdString(), "Freq & Ratio");
  EXPECT_EQ(dialog.GetDlgItemText(10), "Freq && Ratio");
}

TEST_F(LayoutDialogTest, HelpersChangeItemsWithoutNotifying) {
  int notified = 0;
  // Each item gets a handler for all three codes, so a notification under an unexpected code is
  // counted too.
  for (int id : {12, 16, 17, 18, 19}) {
    dialog.OnNotify(id, Notify::Clicked, [&] { ++notified; });
    dialog.OnNotify(id, Notify::SelChange, [&] { ++notified; });
    dialog.OnNotify(id, Notify::Change, [&] { ++notified; });
  }
  dialog.CheckDlgButton(12, true);
  EXPECT_TRUE(dialog.IsDlgButtonChecked(12));
  dialog.SelectItem(16, 2);
  EXPECT_EQ(dialog.GetCurSel(16), 2);
  EXPECT_EQ(dialog.GetDlgItemText(16), "500 ms");
  dialog.SelectItem(16, 7);  // out of range clears the selection
  EXPECT_EQ(dialog.GetCurSel(16), -1);
  // The list box is still disabled and the edit field below still hidden; neither state stops the
  // program from changing them.
  dialog.SetItems(17, {"Q3850C--GPIB--5", "Q3850C--USBTMC--Q385000000"});
  dialog.SelectItem(17, 1);
  EXPECT_EQ(dialog.GetCurSel(17), 1);
  EXPECT_EQ(dialog.GetItemText(17, 0), "Q3850C--GPIB--5");
  dialog.SetDlgItemText(18, "4");
  EXPECT_EQ(dialog.GetDlgItemText(18), "4");
  dialog.SelectItem(19, 1);
  EXPECT_EQ(dialog.GetCurSel(19), 1);
  dialog.AddItem(16, "1000 ms");
  EXPECT_EQ(dialog.GetCount(16), 4);
  EXPECT_EQ(notified, 0);

  // MoveItem takes client pixels, not dialog units. The target lies below the 225-pixel client
  // area and is kept as given, without clamping.
  dialog.MoveItem(18, QRect(93, 530, 78, 22));
  EXPECT_EQ(dialog.ItemRect(18), QRect(93, 530, 78, 22));
  dialog.EnableItem(17, true);
  dialog.ShowItem(18, true);
  EXPECT_TRUE(dialog.IsItemEnabled(17));
  EXPECT_TRUE(dialog.IsItemShown(18));
}

TEST_F(LayoutDialogTest, UserActionsReachTheMappedHandlers) {
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  std::vector<std::pair<int, Notify>> seen;
  for (int id : {11, 12, 13, 14, 16, 18, 19}) {
    for (Notify code : {Notify::Clicked, Notify::SelChange, Notify::Change}) {
      // The id and code are captured by value because the handler runs after the loop variables
      // are gone; seen outlives the clicks and is shared by reference.
      dialog.OnNotify(id, code, [&seen, id, code] { seen.emplace_back(id, code); });
    }
  }
  QTest::mouseClick(dialog.GetDlgItem(12), Qt::LeftButton);
  EXPECT_TRUE(dialog.IsDlgButtonChecked(12));
  dialog.Item<QComboBox>(16)->activated(1);  // what choosing an item in the open list sends
  auto* tab = dialog.Item<TabControl>(19);
  QTest::mouseClick(tab, Qt::LeftButton, {}, tab->tabRect(1).center());
  // QTest sends the key straight to the widget it is given, so the edit field receives it although
  // it is hidden.
  QTest::keyClicks(dialog.GetDlgItem(18), "5");

  // Comparing the whole list checks order and number as well: each of the four actions notifies
  // once, and the items left alone stay silent.
  const std::vector<std::pair<int, Notify>> expected{
      {12, Notify::Clicked}, {16, Notify::SelChange}, {19, Notify::SelChange}, {18, Notify::Change}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(tab->GetCurSel(), 1);
}

TEST_F(LayoutDialogTest, ClickingARadioClearsTheOthersOfItsRun) {
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.CheckDlgButton(13, true);
  // The user's click has to check 14 and clear 13 in one step.
  QTest::mouseClick(dialog.GetDlgItem(14), Qt::LeftButton);
  EXPECT_TRUE(dialog.IsDlgButtonChecked(14));
  EXPECT_FALSE(dialog.IsDlgButtonChecked(13));
  // The program may clear every radio button, which an exclusive group would refuse.
  dialog.CheckDlgButton(14, false);
  EXPECT_FALSE(dialog.IsDlgButtonChecked(14));
}

// Writes to an unknown id are ignored, and reads give a neutral value: false, empty text, -1 or a
// null rectangle. A selection of -1 can thus mean either no such item or nothing chosen.
TEST_F(LayoutDialogTest, UnknownIdsChangeNothingAndReadEmpty) {
  dialog.CheckDlgButton(99, true);
  dialog.SetDlgItemText(99, "x");
  dialog.SelectItem(99, 0);
  EXPECT_FALSE(dialog.IsDlgButtonChecked(99));
  EXPECT_EQ(dialog.GetDlgItemText(99), "");
  EXPECT_EQ(dialog.GetCurSel(99), -1);
  EXPECT_EQ(dialog.GetCount(10), -1);  // a static has no items
  EXPECT_TRUE(dialog.ItemRect(99).isNull());
}

}  // namespace
}  // namespace ui
