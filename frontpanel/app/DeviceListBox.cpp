#include "frontpanel/app/DeviceListBox.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>

namespace frontpanel {

void DeviceListBox::ClearRows() {
  const QSignalBlocker quiet(&m_list);
  m_list.clear();
}

void DeviceListBox::AddRow(const std::string& text) {
  const QSignalBlocker quiet(&m_list);
  m_list.addItem(QString::fromStdString(text));
}

void DeviceListBox::EnableList(bool enable) { m_list.setEnabled(enable); }

void DeviceListBox::SelectRow(int row) {
  const QSignalBlocker quiet(&m_list);
  m_list.setCurrentRow(row >= 0 && row < m_list.count() ? row : -1);
}

int DeviceListBox::TextWidth(const std::string& text) const {
  return m_list.fontMetrics().horizontalAdvance(QString::fromStdString(text));
}

void DeviceListBox::SetHorizontalExtent(int width) {
  // The list scrolls sideways only when a row is wider than its visible part.
  const bool wider = width > m_list.viewport()->width();
  m_list.setHorizontalScrollBarPolicy(wider ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

}  // namespace frontpanel
