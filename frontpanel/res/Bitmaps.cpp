#include "frontpanel/res/Bitmaps.h"

#include <QPainter>
#include <QPainterPath>

#include "frontpanel/res/Resource.h"

namespace frontpanel::res {

namespace {

const QColor kToolBlue{0, 64, 200};

QPixmap Transparent(int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QPixmap GridBitmap() {
  QPixmap pixmap(kGridWidth, kGridHeight);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setPen(kGridLineColor);
  // Line i of 0..10 at i / 10 of the last pixel, so both outer lines fall on the edges.
  for (int i = 0; i <= kGridCells; ++i) {
    const int x = i * (kGridWidth - 1) / kGridCells;
    const int y = i * (kGridHeight - 1) / kGridCells;
    painter.drawLine(x, 0, x, kGridHeight - 1);
    painter.drawLine(0, y, kGridWidth - 1, y);
  }
  return pixmap;
}

QPixmap MarkerBitmap() {
  QPixmap pixmap = Transparent(12, 19);
  QPainter painter(&pixmap);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::red);
  painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(12, 9), QPoint(12, 10), QPoint(0, 19)}));
  return pixmap;
}

QPixmap LoadBitmap(int resource) {
  switch (resource) {
    case IDB_GRID: return GridBitmap();
    case IDB_MARKER: return MarkerBitmap();
    default: return {};
  }
}

QIcon StartIcon() {
  QPixmap pixmap = Transparent(16, 16);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kToolBlue);
  painter.drawPolygon(QPolygonF({QPointF(3, 2), QPointF(14, 8), QPointF(3, 14)}));
  return QIcon(pixmap);
}

QIcon StopIcon() {
  QPixmap pixmap = Transparent(16, 16);
  QPainter painter(&pixmap);
  painter.fillRect(QRect(3, 3, 10, 10), kToolBlue);
  return QIcon(pixmap);
}

QIcon AboutIcon() {
  QPixmap pixmap = Transparent(16, 16);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kToolBlue);
  painter.drawEllipse(QRectF(1, 1, 14, 14));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(7, 3.5, 2, 2));    // the dot of the i
  painter.drawRect(QRectF(7, 6.5, 2, 6));       // its stem
  return QIcon(pixmap);
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pixmap = Transparent(size, size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;
    painter.setPen(QPen(QColor(40, 40, 40), unit));
    painter.setBrush(QColor(225, 225, 225));
    painter.drawRoundedRect(QRectF(0.5 * unit, 2.5 * unit, 15 * unit, 11 * unit), unit, unit);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 128, 128));  // the readout window, in the readouts' cyan
    painter.drawRect(QRectF(2.5 * unit, 4.5 * unit, 11 * unit, 4 * unit));
    painter.setBrush(kToolBlue);
    for (int key = 0; key < 3; ++key) painter.drawRect(QRectF((3 + key * 4) * unit, 10 * unit, 2 * unit, 2 * unit));
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace frontpanel::res
