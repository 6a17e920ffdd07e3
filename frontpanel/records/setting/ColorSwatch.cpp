#include "frontpanel/records/setting/ColorSwatch.h"

#include <QPainter>

namespace frontpanel::records {

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent), m_color(Qt::blue) {}

void ColorSwatch::SetColor(const QColor& color) {
  m_color = color;
  update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(m_color);
  // The frame's right and bottom lines sit on the last pixel column and row.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace frontpanel::records
