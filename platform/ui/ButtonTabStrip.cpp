#include "ui/ButtonTabStrip.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace ui {

namespace {

// Space around a button's text and between neighbouring buttons and rows, in pixels.
constexpr int kTextPadding = 6;
constexpr int kButtonGap = 3;

}  // namespace

ButtonTabStrip::ButtonTabStrip(QWidget* parent) : TabControl(parent) {
  // The buttons are laid out and drawn here; the tab bar's own scroll arrows never apply.
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
}

int ButtonTabStrip::ButtonWidth(int index) const {
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic | Qt::TextSingleLine, tabText(index));
  return text.width() + 2 * kTextPadding;
}

int ButtonTabStrip::ButtonHeight() const { return fontMetrics().height() + 2 * kButtonGap; }

ButtonTabStrip::Arrangement ButtonTabStrip::Arrange() const {
  Arrangement arrangement;
  arrangement.buttons.assign(static_cast<std::size_t>(count()), QRect());
  const int available = std::max(width(), 1);
  const int height = ButtonHeight();

  // Fill rows left to right; a button wider than the strip still gets a row of its own.
  std::vector<std::pair<int, int>> rows;  // first tab, one past the last
  int rowWidth = 0;
  for (int i = 0; i < count(); ++i) {
    const int needed = ButtonWidth(i) + (rowWidth > 0 ? kButtonGap : 0);
    if (rows.empty() || (rowWidth > 0 && rowWidth + needed > available)) {
      rows.emplace_back(i, i);
      rowWidth = 0;
    }
    rowWidth += rowWidth > 0 ? needed : ButtonWidth(i);
    rows.back().second = i + 1;
  }

  const bool stretch = rows.size() > 1;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const auto [first, last] = rows[row];
    int natural = 0;
    for (int i = first; i < last; ++i) natural += ButtonWidth(i);
    const int gaps = (last - first - 1) * kButtonGap;
    const int spare = stretch ? std::max(available - natural - gaps, 0) : 0;
    const int top = static_cast<int>(row) * (height + kButtonGap);
    int left = 0;
    for (int i = first; i < last; ++i) {
      // Hand the spare pixels out evenly; the last button takes the remainder so the row
      // ends flush with the strip.
      const int share = spare / (last - first) + (i == last - 1 ? spare % (last - first) : 0);
      const int buttonWidth = ButtonWidth(i) + share;
      arrangement.buttons[static_cast<std::size_t>(i)] = QRect(left, top, buttonWidth, height);
      left += buttonWidth + kButtonGap;
    }
  }
  arrangement.rows = static_cast<int>(rows.size());
  return arrangement;
}

QRect ButtonTabStrip::ButtonRect(int index) const {
  if (index < 0 || index >= count()) return {};
  return Arrange().buttons[static_cast<std::size_t>(index)];
}

int ButtonTabStrip::ButtonAt(QPoint point) const {
  const Arrangement arrangement = Arrange();
  for (std::size_t i = 0; i < arrangement.buttons.size(); ++i) {
    if (arrangement.buttons[i].contains(point)) return static_cast<int>(i);
  }
  return -1;
}

int ButtonTabStrip::RowCount() const { return Arrange().rows; }

void ButtonTabStrip::paintEvent(QPaintEvent*) {
  const Arrangement arrangement = Arrange();
  QStylePainter painter(this);
  for (int i = 0; i < count(); ++i) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = arrangement.buttons[static_cast<std::size_t>(i)];
    option.text = tabText(i);
    if (i == currentIndex()) option.state |= QStyle::State_Sunken | QStyle::State_On;
    if (!hasFocus() || i != currentIndex()) option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_PushButton, option);
  }
}

void ButtonTabStrip::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const int hit = ButtonAt(event->position().toPoint());
  if (hit != -1 && hit != currentIndex()) setCurrentIndex(hit);
}

// The tab bar's own move and release handling would drag and hover its own tab rects,
// which are not where these buttons are.
void ButtonTabStrip::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ButtonTabStrip::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void ButtonTabStrip::tabLayoutChange() {
  TabControl::tabLayoutChange();
  update();
}

QSize ButtonTabStrip::sizeHint() const {
  const int rows = std::max(RowCount(), 1);
  return {width(), rows * ButtonHeight() + (rows - 1) * kButtonGap};
}

QSize ButtonTabStrip::minimumSizeHint() const { return {0, ButtonHeight()}; }

}  // namespace ui
