#include "frontpanel/app/CChannelTabCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>
#include <cstdlib>

#include "ui/SystemColors.h"

namespace frontpanel {

CChannelTabCtrl::CChannelTabCtrl(QWidget* parent) : ui::TabControl(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

bool CChannelTabCtrl::IsTabEnabled(int index) const {
  if (index < 0 || index >= count()) return false;
  return std::find(m_disabledTabs.begin(), m_disabledTabs.end(), index) == m_disabledTabs.end();
}

bool CChannelTabCtrl::EnableTab(int index, bool enable) {
  if (index < 0 || index >= count()) return false;
  if (IsTabEnabled(index) == enable) return true;
  if (enable) {
    std::erase(m_disabledTabs, index);
  } else {
    if (index == currentIndex()) {
      const int next = FindEnabledTab(index + 1 < count() ? index + 1 : 0, true);
      if (next == -1 || next == index) return false;
      SetActiveTab(next);
    }
    m_disabledTabs.push_back(index);
  }
  update(tabRect(index));
  return true;
}

int CChannelTabCtrl::FindEnabledTab(int start, bool forward) const {
  const int last = count() - 1;
  if (forward) {
    for (int i = start; i <= last; ++i) {
      if (IsTabEnabled(i)) return i;
    }
    for (int i = 0; i < start && i <= last; ++i) {
      if (IsTabEnabled(i)) return i;
    }
  } else {
    for (int i = std::min(start, last); i >= 0; --i) {
      if (IsTabEnabled(i)) return i;
    }
    for (int i = last; i > start; --i) {
      if (IsTabEnabled(i)) return i;
    }
  }
  return -1;
}

void CChannelTabCtrl::SetActiveTab(int index) {
  if (index < 0 || index >= count()) return;
  SetCurSel(index);
  NotifySelChange();
}

int CChannelTabCtrl::SetCurSel(int index) {
  if (index < 0 || index >= count()) return -1;
  if (IsTabEnabled(index)) return ui::TabControl::SetCurSel(index);
  // A disabled tab is only ever stepped onto from a neighbour or from an end, which says
  // the direction to look on in; any other jump onto it fails.
  const int current = currentIndex();
  const int step = index - current;
  const int distance = std::abs(step);
  if (distance != 1 && distance != index && distance != current) return -1;
  const bool forward = step == 1 || step < -1;
  const int target = FindEnabledTab(index, forward);
  if (target == -1) return -1;
  return ui::TabControl::SetCurSel(target);
}

void CChannelTabCtrl::SetOwnerDraw(bool ownerDraw) {
  m_ownerDraw = ownerDraw;
  update();
}

void CChannelTabCtrl::mousePressEvent(QMouseEvent* event) {
  // The click is about to change the selection: refuse it off the tabs and on a disabled one.
  const int hit = tabAt(event->position().toPoint());
  if (hit == -1 || !IsTabEnabled(hit)) {
    event->accept();
    return;
  }
  ui::TabControl::mousePressEvent(event);
}

void CChannelTabCtrl::keyPressEvent(QKeyEvent* event) {
  const int last = count() - 1;
  const int current = currentIndex();
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      SetActiveTab(current <= 0 ? last : current - 1);
      event->accept();
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      SetActiveTab(current >= last ? 0 : current + 1);
      event->accept();
      return;
    default:
      ui::TabControl::keyPressEvent(event);
  }
}

void CChannelTabCtrl::paintEvent(QPaintEvent* event) {
  if (!m_ownerDraw) {
    ui::TabControl::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  for (int i = 0; i < count(); ++i) {
    QStyleOptionTab option;
    initStyleOption(&option, i);
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    DrawItem(painter, i);
  }
}

void CChannelTabCtrl::DrawItem(QPainter& painter, int index) const {
  const QRect item = tabRect(index).adjusted(2, 2, -2, -2);
  const QPalette& colours = palette();
  painter.fillRect(item, ui::GetSysColor(ui::COLOR_MENU, colours));
  // The selected tab's text sits further in; the others a little lower.
  const QRect textRect = index == currentIndex() ? item.adjusted(7, 0, 0, 0) : item.adjusted(4, 2, 0, 0);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  const QString text = tabText(index).left(255);
  const QPen previous = painter.pen();
  if (IsTabEnabled(index)) {
    painter.setPen(ui::GetSysColor(ui::COLOR_BTNTEXT, colours));
    painter.drawText(textRect, flags, text);
  } else {
    painter.setPen(ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT, colours));
    painter.drawText(textRect.translated(1, 1), flags, text);
    painter.setPen(ui::GetSysColor(ui::COLOR_GRAYTEXT, colours));
    painter.drawText(textRect, flags, text);
  }
  painter.setPen(previous);
}

}  // namespace frontpanel
