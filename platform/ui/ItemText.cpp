/*
 * Keeps a label's raw window text in a dynamic property beside the stripped text it shows, and
 * places widgets with the special case for combo boxes.
 */
#include "ui/ItemText.h"

#include <QComboBox>
#include <QLabel>
#include <QVariant>

namespace ui {

namespace {
constexpr const char* kWindowTextProperty = "windowText";
}

QString StripMnemonics(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      // The second ampersand is skipped here, so "A&&B" gives "A&B" while "&File" gives "File".
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        shown += u'&';
        ++i;
      }
      continue;
    }
    shown += text[i];
  }
  return shown;
}

void SetStaticText(QLabel* label, const QString& text) {
  label->setProperty(kWindowTextProperty, text);
  label->setText(StripMnemonics(text));
}

QString StaticText(const QLabel* label) {
  const QVariant raw = label->property(kWindowTextProperty);
  // A label never set through SetStaticText has no property, so its shown text stands in.
  return raw.isValid() ? raw.toString() : label->text();
}

void SetItemGeometry(QWidget* widget, const QRect& rect) {
  if (widget == nullptr) return;
  QRect placed = rect;
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    placed.setHeight(combo->sizeHint().height());
  }
  widget->setGeometry(placed);
}

}  // namespace ui
