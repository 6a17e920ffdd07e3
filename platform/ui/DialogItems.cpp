// The operations on a LayoutDialog's items by resource number. An id that names no item,
// or an item of another kind, leaves everything as it is and reads as empty, unchecked or
// -1, as the calls on a missing dialog item do.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>

#include "ui/ItemText.h"
#include "ui/LayoutDialog.h"
#include "ui/TabControl.h"

namespace ui {

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void LayoutDialog::CheckDlgButton(int id, bool checked) {
  if (auto* button = Item<QAbstractButton>(id)) {
    const QSignalBlocker quiet(button);
    button->setChecked(checked);
  }
}

bool LayoutDialog::IsDlgButtonChecked(int id) const {
  const auto* button = Item<QAbstractButton>(id);
  return button != nullptr && button->isChecked();
}

void LayoutDialog::SetDlgItemText(int id, const std::string& text) {
  QWidget* widget = GetDlgItem(id);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    SetStaticText(label, ToQt(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ToQt(text));
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    const QSignalBlocker quiet(edit);
    edit->setText(ToQt(text));
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(ToQt(text));
  } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->isEditable()) {
    // The edit field of a combo box; the list and its selection stay as they are.
    const QSignalBlocker quiet(combo);
    combo->setEditText(ToQt(text));
  } else if (widget != nullptr) {
    widget->setWindowTitle(ToQt(text));
  }
}

std::string LayoutDialog::GetDlgItemText(int id) const {
  QWidget* widget = GetDlgItem(id);
  if (const auto* label = qobject_cast<QLabel*>(widget)) return StaticText(label).toStdString();
  if (const auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text().toStdString();
  if (const auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
  if (const auto* group = qobject_cast<QGroupBox*>(widget)) return group->title().toStdString();
  if (const auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText().toStdString();
  return widget != nullptr ? widget->windowTitle().toStdString() : std::string();
}

void LayoutDialog::EnableItem(int id, bool enable) {
  if (QWidget* widget = GetDlgItem(id)) widget->setEnabled(enable);
}

bool LayoutDialog::IsItemEnabled(int id) const {
  const QWidget* widget = GetDlgItem(id);
  return widget != nullptr && widget->isEnabled();
}

void LayoutDialog::ShowItem(int id, bool show) {
  if (QWidget* widget = GetDlgItem(id)) widget->setVisible(show);
}

bool LayoutDialog::IsItemShown(int id) const {
  const QWidget* widget = GetDlgItem(id);
  return widget != nullptr && !widget->isHidden();
}

void LayoutDialog::SetItems(int id, const std::vector<std::string>& items) {
  ResetContent(id);
  for (const std::string& item : items) AddItem(id, item);
}

void LayoutDialog::AddItem(int id, const std::string& item) {
  QWidget* widget = GetDlgItem(id);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    const QSignalBlocker quiet(combo);
    const int selected = combo->currentIndex();
    combo->addItem(ToQt(item));
    combo->setCurrentIndex(selected);  // adding never selects, as CB_ADDSTRING
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    const QSignalBlocker quiet(list);
    list->addItem(ToQt(item));
  } else if (auto* tab = qobject_cast<TabControl*>(widget)) {
    const QSignalBlocker quiet(tab);
    tab->addTab(ToQt(item));
  }
}

void LayoutDialog::ResetContent(int id) {
  QWidget* widget = GetDlgItem(id);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    const QSignalBlocker quiet(combo);
    combo->clear();
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    const QSignalBlocker quiet(list);
    list->clear();
  } else if (auto* tab = qobject_cast<TabControl*>(widget)) {
    const QSignalBlocker quiet(tab);
    while (tab->count() > 0) tab->removeTab(tab->count() - 1);
  }
}

void LayoutDialog::SelectItem(int id, int index) {
  QWidget* widget = GetDlgItem(id);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    const QSignalBlocker quiet(list);
    list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
  } else if (auto* tab = qobject_cast<TabControl*>(widget)) {
    tab->SetCurSel(index);
  }
}

int LayoutDialog::GetCurSel(int id) const {
  QWidget* widget = GetDlgItem(id);
  if (const auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentIndex();
  if (const auto* list = qobject_cast<QListWidget*>(widget)) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
  }
  if (const auto* tab = qobject_cast<TabControl*>(widget)) return tab->GetCurSel();
  return -1;
}

int LayoutDialog::GetCount(int id) const {
  QWidget* widget = GetDlgItem(id);
  if (const auto* combo = qobject_cast<QComboBox*>(widget)) return combo->count();
  if (const auto* list = qobject_cast<QListWidget*>(widget)) return list->count();
  if (const auto* tab = qobject_cast<TabControl*>(widget)) return tab->count();
  return -1;
}

std::string LayoutDialog::GetItemText(int id, int index) const {
  QWidget* widget = GetDlgItem(id);
  if (const auto* combo = qobject_cast<QComboBox*>(widget)) return combo->itemText(index).toStdString();
  if (const auto* list = qobject_cast<QListWidget*>(widget)) {
    const QListWidgetItem* item = list->item(index);
    return item != nullptr ? item->text().toStdString() : std::string();
  }
  if (const auto* tab = qobject_cast<TabControl*>(widget)) return tab->tabText(index).toStdString();
  return {};
}

void LayoutDialog::SetSliderRange(int id, int minimum, int maximum) {
  if (auto* slider = Item<QSlider>(id)) {
    const QSignalBlocker quiet(slider);
    slider->setRange(minimum, maximum);
  }
}

void LayoutDialog::SetSliderPos(int id, int position) {
  if (auto* slider = Item<QSlider>(id)) {
    const QSignalBlocker quiet(slider);
    slider->setValue(position);
  }
}

int LayoutDialog::GetSliderPos(int id) const {
  const auto* slider = Item<QSlider>(id);
  return slider != nullptr ? slider->sliderPosition() : -1;
}

void LayoutDialog::MoveItem(int id, const QRect& clientPixels) { SetItemGeometry(GetDlgItem(id), clientPixels); }

QRect LayoutDialog::ItemRect(int id) const {
  const QWidget* widget = GetDlgItem(id);
  return widget != nullptr ? widget->geometry() : QRect();
}

}  // namespace ui
