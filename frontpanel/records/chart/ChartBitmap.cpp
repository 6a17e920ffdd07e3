#include "frontpanel/records/chart/ChartBitmap.h"

#include <QPainter>

namespace frontpanel::records {

QPixmap ChartGridBitmap() {
  QPixmap pixmap(kChartWidth, kChartHeight);
  pixmap.fill(Qt::black);
  QPainter painter(&pixmap);
  painter.setPen(kChartGridColor);
  // Line i of 0..10 at i / 10 of the last pixel, so both outer lines fall on the edges.
  for (int i = 0; i <= kChartCells; ++i) {
    const int x = i * (kChartWidth - 1) / kChartCells;
    const int y = i * (kChartHeight - 1) / kChartCells;
    painter.drawLine(x, 0, x, kChartHeight - 1);
    painter.drawLine(0, y, kChartWidth - 1, y);
  }
  return pixmap;
}

}  // namespace frontpanel::records
