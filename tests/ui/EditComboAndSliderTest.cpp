// The combo box with an edit field, the slider, what a list box has chosen, and the save
// dialog's filter text.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "QtTestApplication.h"
#include "ui/CommonDialogs.h"
#include "ui/LayoutDialog.h"

namespace ui {
namespace {

constexpr std::array<std::string_view, 2> kRecords{"Record 1", "Record 2"};
constexpr std::array<ControlSpec, 2> kLayout{{
    {ControlKind::ComboBox, 20, "", 5, 5, 100, 80, 0, kRecords},
    {ControlKind::Slider, 21, "", 5, 30, 200, 15},
}};

// Builds the dialog from kLayout and records what it notifies: a count for the combo box, and for
// the slider the position at each notification.
class EditComboAndSlider : public ::testing::Test {
 protected:
  EditComboAndSlider() {
    dialog.CreateControls(kLayout);
    dialog.OnNotify(20, Notify::SelChange, [this] { ++selChanges; });
    // The position is read inside the handler, so a notification sent before the slider had moved
    // would record the old value.
    dialog.OnNotify(21, Notify::Scroll, [this] { scrolledTo.push_back(dialog.GetSliderPos(21)); });
  }
  // Members are initialised in order, so the application has to stand before the dialog, which
  // creates widgets.
  QApplication& application = testsupport::QtApplication();
  LayoutDialog dialog{{"Times New Roman", 10}, 220, 60};
  int selChanges = 0;
  std::vector<int> scrolledTo;
};

TEST_F(EditComboAndSlider, TheEditFieldShowsAPromptWithoutAddingAnEntry) {
  auto* combo = dialog.Item<QComboBox>(20);
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->isEditable());
  EXPECT_EQ(dialog.GetCurSel(20), -1);
  // Text that matches no entry is only shown: the count stays 2 and the selection -1.
  dialog.SetDlgItemText(20, "Please select a record.");
  EXPECT_EQ(dialog.GetDlgItemText(20), "Please select a record.");
  EXPECT_EQ(dialog.GetCount(20), 2);
  EXPECT_EQ(dialog.GetCurSel(20), -1);

  // Typing and Enter in the edit field never adds an entry.
  combo->lineEdit()->selectAll();
  // Typing replaces the selected prompt. By default an editable QComboBox would append the new
  // text on Enter, giving three entries.
  QTest::keyClicks(combo->lineEdit(), "Record 9");
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(dialog.GetCount(20), 2);

  dialog.SelectItem(20, 1);
  EXPECT_EQ(dialog.GetDlgItemText(20), "Record 2");
  EXPECT_EQ(selChanges, 0);  // the program's selection does not notify
  // Qt emits activated only for a user's choice, so emitting it stands in for one.
  combo->activated(0);
  EXPECT_EQ(selChanges, 1);
}

TEST_F(EditComboAndSlider, OnlyTheUsersMovesNotifyWithThePositionAlreadyMoved) {
  auto* slider = dialog.Item<QSlider>(21);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
  dialog.SetSliderRange(21, 0, 10);
  dialog.SetSliderPos(21, 4);
  EXPECT_EQ(dialog.GetSliderPos(21), 4);
  EXPECT_TRUE(scrolledTo.empty());

  slider->setFocus();
  // From 4, Right moves one step to 5 and End goes to the maximum, 10; each key notifies once.
  QTest::keyClick(slider, Qt::Key_Right);
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(scrolledTo, (std::vector<int>{5, 10}));
  EXPECT_EQ(dialog.GetSliderPos(99), -1);
}

// An item view without a current row makes its first one current when it gets the focus. A
// selection read from currentRow() alone would then report row 0 before the user chose anything.
TEST(ListBoxChoice, FocusMakesARowCurrentButChoosesNothing) {
  QApplication& application = testsupport::QtApplication();
  static constexpr std::array<ControlSpec, 2> kLists{{
      {ControlKind::ListBox, 30, "", 5, 5, 100, 60, 0, kRecords},
      {ControlKind::Edit, 31, "", 5, 70, 100, 12},
  }};
  LayoutDialog dialog{{"Times New Roman", 10}, 120, 90};
  dialog.CreateControls(kLists);
  int notified = 0;
  dialog.OnNotify(30, Notify::SelChange, [&] { ++notified; });
  dialog.show();
  // Only the active window's widgets receive the focus, so activation comes before setFocus.
  application.setActiveWindow(&dialog);
  auto* list = dialog.Item<QListWidget>(30);
  list->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(list->currentRow(), 0);  // what the focus did
  EXPECT_EQ(dialog.GetCurSel(30), -1);
  EXPECT_EQ(notified, 0);

  // A click on the current row chooses it.
  const QRect first = list->visualItemRect(list->item(0));
  // Row 0 is current already, so this click does not change the current row; a handler tied only
  // to that change would miss it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
  EXPECT_EQ(dialog.GetCurSel(30), 0);
  EXPECT_EQ(notified, 1);
  dialog.SelectItem(30, 1);  // the program's choice is silent
  EXPECT_EQ(dialog.GetCurSel(30), 1);
  EXPECT_EQ(notified, 1);
  dialog.SelectItem(30, -1);
  EXPECT_EQ(dialog.GetCurSel(30), -1);
}

TEST(SaveDialogFilter, PlatformFiltersBecomeQtNameFiltersMatchingBothCases) {
  // A pattern is followed by its other case, semicolons become spaces, and entries are joined with
  // two semicolons. A pattern without letters, such as *.*, is listed once.
  EXPECT_EQ(QtNameFilters("CSV Files(*.CSV)|*.CSV||"), "CSV Files(*.CSV) (*.CSV *.csv)");
  EXPECT_EQ(QtNameFilters("Text (*.txt)|*.txt;*.log|All|*.*||"), "Text (*.txt) (*.txt *.TXT *.log *.LOG);;All (*.*)");
  EXPECT_EQ(QtNameFilters(""), "");
}

}  // namespace
}  // namespace ui
