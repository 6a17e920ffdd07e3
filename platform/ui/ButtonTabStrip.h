#pragma once

#include <QRect>
#include <vector>

#include "ui/TabControl.h"

namespace ui {

// A multi-line tab strip in button style: every tab is a push button, the selected one
// pushed in, and the buttons wrap onto as many rows as the strip's width needs, each row
// of a wrapped strip stretched to the full width. Rows keep their order whichever button
// is selected, as button strips do.
class ButtonTabStrip : public TabControl {
  Q_OBJECT

 public:
  explicit ButtonTabStrip(QWidget* parent = nullptr);

  // The button of tab `index` in widget coordinates; empty when out of range.
  QRect ButtonRect(int index) const;
  // The tab under a point, or -1.
  int ButtonAt(QPoint point) const;
  int RowCount() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void tabLayoutChange() override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  struct Arrangement {
    std::vector<QRect> buttons;
    int rows = 0;
  };
  // Worked out from the current width, font and labels whenever asked: a strip holds a
  // handful of buttons, and nothing can go stale between a change and its repaint.
  Arrangement Arrange() const;
  int ButtonWidth(int index) const;
  int ButtonHeight() const;
};

}  // namespace ui
