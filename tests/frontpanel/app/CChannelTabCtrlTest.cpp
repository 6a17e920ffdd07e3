#include "frontpanel/app/CChannelTabCtrl.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "QtTestApplication.h"
#include "ui/SystemColors.h"

namespace frontpanel {
namespace {

// A strip of `count` tabs with some disabled and one selected, and a count of the
// selection-changed notifications it sends.
struct Strip {
  explicit Strip(int count, std::vector<int> disabled = {}, int selected = 0) {
    for (int i = 0; i < count; ++i) tabs.addTab(QStringLiteral("   CH%1   ").arg(i + 1));
    tabs.resize(400, 30);
    tabs.SetCurSel(selected);
    for (int index : disabled) tabs.EnableTab(index, false);
    QObject::connect(&tabs, &ui::TabControl::SelChange, [this] { ++notified; });
  }
  QApplication& application = testsupport::QtApplication();  // before any widget
  CChannelTabCtrl tabs;
  int notified = 0;
};

TEST(CChannelTabCtrlTest, IsTabEnabledAndFindEnabledTab) {
  Strip strip(5, {1, 3});
  struct Find {
    int start;
    bool forward;
    int expected;
  };
  const Find finds[] = {
      {1, true, 2},  {3, true, 4},  {4, true, 4},  {3, false, 2}, {1, false, 0},
      {0, false, 0}, {5, true, 0},  // past the end: wraps to the first
  };
  for (const Find& f : finds) {
    EXPECT_EQ(strip.tabs.FindEnabledTab(f.start, f.forward), f.expected) << f.start << " " << f.forward;
  }
  EXPECT_TRUE(strip.tabs.IsTabEnabled(0));
  EXPECT_FALSE(strip.tabs.IsTabEnabled(1));
  EXPECT_FALSE(strip.tabs.IsTabEnabled(5));   // out of range
  EXPECT_FALSE(strip.tabs.IsTabEnabled(-1));

  Strip none(3, {1, 2});
  none.tabs.EnableTab(0, false);  // the last enabled one cannot go while selected
  EXPECT_EQ(none.tabs.FindEnabledTab(1, true), 0);
  Strip empty(0);
  EXPECT_EQ(empty.tabs.FindEnabledTab(0, true), -1);
}

TEST(CChannelTabCtrlTest, EnableTabRules) {
  struct Case {
    const char* what;
    int count;
    std::vector<int> disabled;
    int selected;
    int index;
    bool enable;
    bool result;
    int selectedAfter;
    bool enabledAfter;
    int notifications;
  };
  const std::vector<Case> cases = {
      {"out of range", 2, {}, 0, 2, false, false, 0, false, 0},
      {"already enabled", 2, {}, 0, 1, true, true, 0, true, 0},
      {"disable unselected", 2, {}, 0, 1, false, true, 0, false, 0},
      {"enable again", 2, {1}, 0, 1, true, true, 0, true, 0},
      {"disable selected moves on", 3, {}, 1, 1, false, true, 2, false, 1},
      {"disable selected last wraps", 3, {}, 2, 2, false, true, 0, false, 1},
      {"disable selected skips disabled", 4, {2}, 1, 1, false, true, 3, false, 1},
      {"only enabled tab stays", 2, {1}, 0, 0, false, false, 0, true, 0},
  };
  for (const Case& c : cases) {
    Strip strip(c.count, c.disabled, c.selected);
    EXPECT_EQ(strip.tabs.EnableTab(c.index, c.enable), c.result) << c.what;
    EXPECT_EQ(strip.tabs.GetCurSel(), c.selectedAfter) << c.what;
    if (c.index < c.count) {
      EXPECT_EQ(strip.tabs.IsTabEnabled(c.index), c.enabledAfter) << c.what;
    }
    EXPECT_EQ(strip.notified, c.notifications) << c.what;
  }
}

TEST(CChannelTabCtrlTest, SelectionRequestsForDisabledTabs) {
  struct Case {
    const char* what;
    int count;
    std::vector<int> disabled;
    int selected;
    int requested;
    int result;
    int selectedAfter;
  };
  const std::vector<Case> cases = {
      {"enabled tab: as asked", 4, {}, 0, 3, 0, 3},
      {"next is disabled: on forward", 4, {1}, 0, 1, 0, 2},
      {"previous is disabled: on backward", 4, {2}, 3, 2, 3, 1},
      {"wrap to the first past the end", 3, {0}, 2, 0, 2, 1},   // d = current: 0 - 2 < -1, forward
      {"jump from the first looks back", 5, {3}, 0, 3, 0, 2},  // d = requested, 3 - 0 > 1
      {"other jumps fail", 6, {3}, 1, 3, -1, 1},               // d = 2: neither 1, 3 nor 1
      {"forward wraps back to the current", 2, {1}, 0, 1, 0, 0},
      {"out of range", 2, {}, 0, 2, -1, 0},
  };
  for (const Case& c : cases) {
    Strip strip(c.count, c.disabled, c.selected);
    EXPECT_EQ(strip.tabs.SetCurSel(c.requested), c.result) << c.what;
    EXPECT_EQ(strip.tabs.GetCurSel(), c.selectedAfter) << c.what;
    EXPECT_EQ(strip.notified, 0) << c.what;  // the program's own selection does not notify
  }
}

TEST(CChannelTabCtrlTest, KeyboardAndMouseSkipDisabledTabs) {
  struct Case {
    const char* what;
    int count;
    std::vector<int> disabled;
    int selected;
    Qt::Key key;
    int selectedAfter;
  };
  const std::vector<Case> cases = {
      {"right onto the disabled second tab stays", 2, {1}, 0, Qt::Key_Right, 0},
      {"right", 3, {}, 0, Qt::Key_Right, 1},
      {"down past the end wraps", 3, {}, 2, Qt::Key_Down, 0},
      {"left from the first wraps", 3, {}, 0, Qt::Key_Left, 2},
      {"up skips a disabled tab", 3, {1}, 2, Qt::Key_Up, 0},
      {"right skips a disabled tab", 4, {1}, 0, Qt::Key_Right, 2},
  };
  for (const Case& c : cases) {
    Strip strip(c.count, c.disabled, c.selected);
    strip.tabs.show();
    QTest::keyClick(&strip.tabs, c.key);
    EXPECT_EQ(strip.tabs.GetCurSel(), c.selectedAfter) << c.what;
    EXPECT_EQ(strip.notified, 1) << c.what;  // an arrow key always notifies, as SetActiveTab
  }

  Strip strip(2, {1});
  strip.tabs.show();
  QTest::mouseClick(&strip.tabs, Qt::LeftButton, {}, strip.tabs.tabRect(1).center());
  EXPECT_EQ(strip.tabs.GetCurSel(), 0);
  EXPECT_EQ(strip.notified, 0);
  strip.tabs.EnableTab(1, true);
  QTest::mouseClick(&strip.tabs, Qt::LeftButton, {}, strip.tabs.tabRect(1).center());
  EXPECT_EQ(strip.tabs.GetCurSel(), 1);
  EXPECT_EQ(strip.notified, 1);
}

TEST(CChannelTabCtrlTest, SetActiveTabNotifiesAndIgnoresOutOfRange) {
  Strip strip(3);
  strip.tabs.SetActiveTab(2);
  EXPECT_EQ(strip.tabs.GetCurSel(), 2);
  EXPECT_EQ(strip.notified, 1);
  strip.tabs.SetActiveTab(3);
  strip.tabs.SetActiveTab(-1);
  EXPECT_EQ(strip.tabs.GetCurSel(), 2);
  EXPECT_EQ(strip.notified, 1);
}

// Counts the pixels of exactly one colour inside a rectangle of an image.
int CountColour(const QImage& image, const QRect& area, const QColor& colour) {
  int found = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == colour) ++found;
    }
  }
  return found;
}

TEST(CChannelTabCtrlTest, OwnerDrawnDisabledTabIsEmbossed) {
  Strip strip(2, {1});
  QPalette colours = strip.tabs.palette();
  const QColor text(0, 0, 0), highlight(255, 0, 255), gray(0, 160, 0), menu(255, 255, 200);
  colours.setColor(QPalette::Active, QPalette::ButtonText, text);
  colours.setColor(QPalette::Active, QPalette::Light, highlight);
  colours.setColor(QPalette::Disabled, QPalette::WindowText, gray);
  colours.setColor(QPalette::Active, QPalette::Window, menu);
  strip.tabs.setPalette(colours);
  QFont font = strip.tabs.font();
  font.setStyleStrategy(QFont::NoAntialias);  // glyph pixels in the pen's own colour
  strip.tabs.setFont(font);
  strip.tabs.SetOwnerDraw(true);

  const QImage image = strip.tabs.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect enabled = strip.tabs.tabRect(0);
  const QRect disabled = strip.tabs.tabRect(1);
  EXPECT_GT(CountColour(image, enabled, menu), 0);
  EXPECT_GT(CountColour(image, disabled, menu), 0);
  EXPECT_GT(CountColour(image, enabled, text), 0);
  EXPECT_EQ(CountColour(image, enabled, gray), 0);
  EXPECT_GT(CountColour(image, disabled, gray), 0);
  EXPECT_GT(CountColour(image, disabled, highlight), 0);
  EXPECT_EQ(CountColour(image, disabled, text), 0);
}

}  // namespace
}  // namespace frontpanel
