#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/LayoutDialog.h"

namespace uitest {

// The width an item needs around its text.
inline int TextChrome(QWidget* item) {
  if (auto* combo = qobject_cast<QComboBox*>(item)) return item->width() - combo->lineEdit()->width() + 4;
  if (qobject_cast<QLineEdit*>(item) != nullptr) return 6;
  if (qobject_cast<QGroupBox*>(item) != nullptr) return 16;
  if (auto* button = qobject_cast<QAbstractButton*>(item)) {
    return button->sizeHint().width() - button->fontMetrics().horizontalAdvance(button->text());
  }
  return 0;
}

// The longest text an item shows: a combo box's longest entry or edit text, else its text.
inline QString LongestItemText(QWidget* item) {
  if (auto* combo = qobject_cast<QComboBox*>(item)) {
    QString longest = combo->currentText();
    for (int i = 0; i < combo->count(); ++i) {
      if (combo->itemText(i).size() > longest.size()) longest = combo->itemText(i);
    }
    return longest;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(item)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(item)) return group->title();
  if (auto* label = qobject_cast<QLabel*>(item)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(item)) return edit->text();
  return {};
}

// Every item inside the dialog's client area with its text whole, and no two items over
// each other, except items wholly inside a group box's frame. Lay the dialog out first
// (grab() does). `context` names the case in each failure.
inline void ExpectItemsFitAndDoNotOverlap(const ui::LayoutDialog& dialog, const std::vector<int>& ids,
                                          const std::string& context) {
  const QRect client = dialog.Client()->rect();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    QWidget* item = dialog.GetDlgItem(ids[i]);
    ASSERT_NE(item, nullptr) << context << " " << ids[i];
    const QRect rect = dialog.ItemRect(ids[i]);
    EXPECT_TRUE(client.contains(rect)) << context << " " << ids[i];
    const QString text = LongestItemText(item);
    EXPECT_LE(item->fontMetrics().horizontalAdvance(text) + TextChrome(item), rect.width())
        << context << " " << ids[i] << " " << text.toStdString();
    for (std::size_t j = i + 1; j < ids.size(); ++j) {
      const QRect other = dialog.ItemRect(ids[j]);
      const bool iIsGroup = qobject_cast<QGroupBox*>(item) != nullptr;
      const bool jIsGroup = qobject_cast<QGroupBox*>(dialog.GetDlgItem(ids[j])) != nullptr;
      if (iIsGroup || jIsGroup) {
        const QRect& frame = iIsGroup ? rect : other;
        const QRect& inner = iIsGroup ? other : rect;
        EXPECT_TRUE(!frame.intersects(inner) || frame.adjusted(4, 12, -4, -4).contains(inner))
            << context << " " << ids[i] << " / " << ids[j];
        continue;
      }
      EXPECT_FALSE(rect.intersects(other)) << context << " " << ids[i] << " and " << ids[j];
    }
  }
}

// The source tree's root (CTest sets Q3850C_SOURCE_DIR); empty when the test runs alone.
inline std::filesystem::path SourceRoot() {
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  return root != nullptr ? std::filesystem::path(root) : std::filesystem::path();
}

// Saves a picture of a window as out/<name> of the source tree, to be looked at.
inline void SavePicture(const QPixmap& picture, const std::string& name) {
  if (SourceRoot().empty()) return;
  const std::filesystem::path out = SourceRoot() / "out";
  std::filesystem::create_directories(out);
  picture.save(QString::fromStdString((out / name).string()));
}

}  // namespace uitest
