/*
 * Separates selections made by the program from those made by the user, using a flag that the
 * currentChanged handler checks before it emits SelChange.
 */
#include "ui/TabControl.h"

#include <QWheelEvent>

namespace ui {

TabControl::TabControl(QWidget* parent) : QTabBar(parent) {
  setDrawBase(false);
  setExpanding(false);
  connect(this, &QTabBar::currentChanged, this, [this](int) {
    if (!m_programmatic) emit SelChange();
  });
}

int TabControl::SetCurSel(int index) {
  if (index < 0 || index >= count()) return -1;
  const int previous = currentIndex();
  SelectSilently(index);
  return previous;
}

void TabControl::SelectSilently(int index) {
  // currentChanged is delivered inside setCurrentIndex, so the flag need only be raised around
  // that call.
  m_programmatic = true;
  setCurrentIndex(index);
  m_programmatic = false;
}

void TabControl::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace ui
