#pragma once

#include <QColor>
#include <QWidget>

namespace frontpanel::records {

// The colour swatch of the Setting Mode dialog: the whole item filled with one colour
// inside a thin black frame.
class ColorSwatch final : public QWidget {
 public:
  explicit ColorSwatch(QWidget* parent = nullptr);

  void SetColor(const QColor& color);
  QColor Color() const { return m_color; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_color;
};

}  // namespace frontpanel::records
