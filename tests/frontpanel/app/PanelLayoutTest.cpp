// The panel as built from its layout: where its items are, that nothing visible overlaps,
// and the pictures drawn for it.
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "frontpanel/app/CStyledLabel.h"
#include "frontpanel/app/CTrendPicture.h"
#include "frontpanel/res/Bitmaps.h"
#include "frontpanel/res/Resource.h"

namespace frontpanel {
namespace {

using namespace frontpanel::res;

TEST(PanelLayoutTest, ItemsSitAtTheirDialogUnitPositions) {
  testing::PanelFixture fixture;
  CCounterPanelDlg& panel = fixture.MakeInitialised();
  // Times New Roman 10: 7 x 15 pixels per 4 x 8 dialog units.
  ASSERT_EQ(panel.Units(), (ui::BaseUnits{7, 15}));
  EXPECT_EQ(panel.Client()->size(), QSize(901, 624));  // 515 x 333 units
  struct Case {
    int id;
    QRect pixels;
  };
  const Case cases[] = {
      {IDC_GRAPH, QRect(84, 64, 470, 272)},         // 48, 34, bitmap size
      {IDC_MARKER, QRect(63, 191, 12, 19)},         // 36, 102, bitmap size
      {IDC_DEVICE_LIST, QRect(634, 75, 221, 86)},   // 362, 40, 126, 46
      {IDC_DEVICES_CAPTION, QRect(676, 47, 175, 17)},  // 386, 25, 100, 9
      {IDC_CURRENT_VALUE, QRect(681, 214, 208, 28)},   // 389, 114, 119, 15
      {IDC_FUNCTION_TAB, QRect(46, 371, 534, 54)},  // 26, 198, 305, 29
      {IDC_CHANNEL_TAB, QRect(611, 371, 270, 24)},  // 349, 198, 154, 13
      {IDC_FUNCTION_CAPTION, QRect(481, 39, 123, 19)},  // 275, 21, 70, 10
      {IDC_DOTS_END, QRect(532, 343, 42, 17)},      // 304, 183, 24, 9
  };
  for (const Case& c : cases) EXPECT_EQ(panel.ItemRect(c.id), c.pixels) << c.id;
  // The marker points at the graph's vertical middle.
  EXPECT_NEAR(panel.ItemRect(IDC_MARKER).center().y(), panel.ItemRect(IDC_GRAPH).center().y(), 1);
}

TEST(PanelLayoutTest, VisibleItemsDoNotOverlapAndStayInside) {
  testing::PanelFixture fixture;
  CCounterPanelDlg& panel = fixture.MakeInitialised();
  panel.show();
  const QRect client = panel.Client()->rect();
  // Frames and tab strips hold other items by design; the tool bar is checked as an item.
  std::vector<std::pair<std::string, QRect>> items;
  for (QWidget* child : panel.Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isVisible()) continue;
    EXPECT_TRUE(client.contains(child->geometry())) << child->metaObject()->className();
    if (child->inherits("QGroupBox") || child->inherits("QTabBar")) continue;
    items.emplace_back(child->metaObject()->className() + (" at " + std::to_string(child->x()) + "," +
                                                            std::to_string(child->y())),
                       child->geometry());
  }
  ASSERT_GT(items.size(), 15u);
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      EXPECT_FALSE(items[i].second.intersects(items[j].second)) << items[i].first << " / " << items[j].first;
    }
  }
  // The menu bar sits above the client area, so it moves no item.
  EXPECT_EQ(panel.Client()->y(), panel.MenuBar()->height());
}

TEST(PanelLayoutTest, GridAndMarkerBitmaps) {
  testsupport::QtApplication();
  const QImage grid = GridBitmap().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(grid.size(), QSize(470, 272));
  // Eleven lines each way, at tenths of the last pixel, both edges included.
  for (int x : {0, 46, 93, 234, 422, 469}) EXPECT_EQ(grid.pixelColor(x, 100), kGridLineColor) << x;
  for (int y : {0, 27, 135, 243, 271}) EXPECT_EQ(grid.pixelColor(100, y), kGridLineColor) << y;
  EXPECT_EQ(grid.pixelColor(47, 100), QColor(Qt::white));
  EXPECT_EQ(grid.pixelColor(100, 28), QColor(Qt::white));

  const QImage marker = MarkerBitmap().toImage();
  ASSERT_EQ(marker.size(), QSize(12, 19));
  EXPECT_EQ(marker.pixelColor(1, 9), QColor(Qt::red));
  EXPECT_EQ(marker.pixelColor(10, 9), QColor(Qt::red));   // the tip at the middle row
  EXPECT_EQ(marker.pixelColor(11, 1).alpha(), 0);         // clear beside the slope
  EXPECT_EQ(marker.pixelColor(1, 1), QColor(Qt::red));
}

TEST(PanelLayoutTest, RepaintPutsTheLastTrendBackOverTheGrid) {
  testing::PanelFixture fixture;
  CCounterPanelDlg& panel = fixture.MakeInitialised();
  CTrendPicture& picture = panel.TrendPicture();
  QImage shown = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixelColor(0, 0), kGridLineColor);
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::white));

  QPixmap trend(470, 272);
  trend.fill(Qt::white);
  trend.setDevicePixelRatio(1);
  {
    QPainter painter(&trend);
    painter.setPen(Qt::blue);
    painter.drawLine(0, 136, 469, 136);
  }
  picture.SetSnapshot(trend);
  panel.showMinimized();
  panel.showNormal();
  shown = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixelColor(200, 136), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::white));  // the snapshot covers the grid
}

TEST(PanelLayoutTest, ReadoutsUseTheirFontAndTheIconIsSet) {
  testing::PanelFixture fixture;
  CCounterPanelDlg& panel = fixture.MakeInitialised();
  for (int id : {IDC_CURRENT_VALUE, IDC_MAX_VALUE, IDC_MIN_VALUE}) {
    const CStyledLabel& label = panel.Readout(id);
    EXPECT_EQ(label.FaceName(), "Verdana") << id;
    EXPECT_EQ(label.Height(), 17) << id;
    EXPECT_EQ(label.TextColor(), 0x808000u) << id;
    EXPECT_TRUE(label.IsBold()) << id;
    EXPECT_EQ(label.GetAlignment(), CStyledLabel::Alignment::Left) << id;
    EXPECT_EQ(label.text().toStdString(), "0") << id;
  }
  EXPECT_FALSE(panel.QueryDragIcon().isNull());
  EXPECT_FALSE(panel.windowIcon().isNull());
  EXPECT_EQ(panel.windowTitle().toStdString(), "Q3850C_AP");
  EXPECT_EQ(panel.GetDlgItemText(IDC_DOTS_END), "100");
  EXPECT_EQ(panel.m_maxPoints, 101);
}

}  // namespace
}  // namespace frontpanel
