#include "ui/ButtonTabStrip.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "QtTestApplication.h"

namespace ui {
namespace {

class ButtonTabStripTest : public ::testing::Test {
 protected:
  void Fill(std::initializer_list<const char*> names) {
    for (const char* name : names) strip.addTab(QString::fromUtf8(name));
  }
  // Every button inside the strip's width, none overlapping another.
  void ExpectTiled() const {
    for (int i = 0; i < strip.count(); ++i) {
      const QRect button = strip.ButtonRect(i);
      EXPECT_FALSE(button.isEmpty()) << i;
      EXPECT_GE(button.left(), 0) << i;
      EXPECT_LE(button.right(), strip.width() - 1) << i;
      for (int j = i + 1; j < strip.count(); ++j) {
        EXPECT_FALSE(button.intersects(strip.ButtonRect(j))) << i << " and " << j;
      }
    }
  }

  QApplication& application = testsupport::QtApplication();
  ButtonTabStrip strip;
};

TEST_F(ButtonTabStripTest, ButtonsWrapOntoRowsThatFillTheWidth) {
  Fill({"Freq && Ratio", "Time && Period", "Volt Peak", "Other Meas", "Utility", "Gate && Ext Arm",
        "Limit Modes", "Scale && Offset"});
  strip.resize(460, 60);
  ASSERT_GT(strip.RowCount(), 1);
  ExpectTiled();
  // Rows keep the tab order: each button is right of its predecessor or starts a row below.
  for (int i = 1; i < strip.count(); ++i) {
    const QRect previous = strip.ButtonRect(i - 1);
    const QRect button = strip.ButtonRect(i);
    EXPECT_TRUE(button.top() == previous.top() ? button.left() > previous.right()
                                               : button.top() > previous.bottom())
        << i;
  }
  // A wrapped strip stretches every row to its right edge.
  for (int i = 0; i < strip.count(); ++i) {
    const bool endsRow = i + 1 == strip.count() || strip.ButtonRect(i + 1).top() != strip.ButtonRect(i).top();
    if (endsRow) {
      EXPECT_EQ(strip.ButtonRect(i).right(), strip.width() - 1) << i;
    }
  }

  // Wider, the same buttons need fewer rows; narrower than any button, one a row.
  const int rowsAt460 = strip.RowCount();
  strip.resize(2000, 60);
  EXPECT_EQ(strip.RowCount(), 1);
  EXPECT_LT(strip.RowCount(), rowsAt460);
  strip.resize(10, 60);
  EXPECT_EQ(strip.RowCount(), strip.count());
}

TEST_F(ButtonTabStripTest, AClickOnAnyRowSelectsAndNotifiesButTheProgramDoesNot) {
  Fill({"Freq && Ratio", "Time && Period", "Volt Peak", "Other Meas", "Utility", "Gate && Ext Arm"});
  strip.resize(300, 60);
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
  QSignalSpy notified(&strip, &TabControl::SelChange);
  const int last = strip.count() - 1;
  ASSERT_GT(strip.ButtonRect(last).top(), strip.ButtonRect(0).top());

  QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.ButtonRect(last).center());
  EXPECT_EQ(strip.GetCurSel(), last);
  EXPECT_EQ(notified.count(), 1);
  // Between the buttons and on the selected one, a click changes nothing.
  QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.ButtonRect(last).center());
  QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(strip.width() - 1, strip.height() - 1));
  EXPECT_EQ(strip.GetCurSel(), last);
  EXPECT_EQ(notified.count(), 1);

  EXPECT_EQ(strip.SetCurSel(1), last);
  EXPECT_EQ(strip.GetCurSel(), 1);
  EXPECT_EQ(notified.count(), 1);
}

TEST_F(ButtonTabStripTest, RelabellingLaysTheButtonsOutAgain) {
  Fill({"A", "B"});
  strip.resize(200, 60);
  EXPECT_EQ(strip.RowCount(), 1);
  strip.setTabText(0, QString(60, QChar('W')));
  EXPECT_EQ(strip.RowCount(), 2);
  while (strip.count() > 0) strip.removeTab(0);
  EXPECT_EQ(strip.RowCount(), 0);
  EXPECT_TRUE(strip.ButtonRect(0).isNull());
}

}  // namespace
}  // namespace ui
