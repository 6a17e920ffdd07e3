#include "frontpanel/app/CTrendPicture.h"

#include <QPainter>

#include "frontpanel/res/Bitmaps.h"

namespace frontpanel {

CTrendPicture::CTrendPicture(QWidget* parent) : QWidget(parent), m_grid(res::GridBitmap()) {
  // A bitmap picture takes the bitmap's size.
  setFixedSize(m_grid.size());
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTrendPicture::SetSnapshot(const QPixmap& snapshot) {
  m_snapshot = snapshot;
  update();
}

void CTrendPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, m_grid);
  if (!m_snapshot.isNull()) {
    painter.drawPixmap(QRect(QPoint(0, 0), size()), m_snapshot, QRect(QPoint(0, 0), size()));
  }
}

}  // namespace frontpanel
