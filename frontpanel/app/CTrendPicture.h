#pragma once

#include <QPixmap>
#include <QWidget>

namespace frontpanel {

// Picture 1170: the grid bitmap, and over it the last trend picture the graph drew. Any
// repaint (uncovering, restoring from the task bar) puts both back, so the trend stays
// visible until the next drawing replaces it.
class CTrendPicture : public QWidget {
  Q_OBJECT

 public:
  explicit CTrendPicture(QWidget* parent = nullptr);

  const QPixmap& Grid() const { return m_grid; }
  // The last drawn trend, copied at (0, 0) on every paint; null until the first drawing.
  void SetSnapshot(const QPixmap& snapshot);
  const QPixmap& Snapshot() const { return m_snapshot; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_grid;
  QPixmap m_snapshot;
};

}  // namespace frontpanel
