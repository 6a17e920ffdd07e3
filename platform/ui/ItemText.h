#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace ui {

// A static's window text as the program sets it ("Freq && Ratio") and as the label shows
// it ("Freq & Ratio"): "&&" is one ampersand and a single "&" only marks a mnemonic.
QString StripMnemonics(const QString& text);

// Sets and reads the window text of a label, keeping the text as set.
void SetStaticText(QLabel* label, const QString& text);
QString StaticText(const QLabel* label);

// Places an item at a rectangle in its parent's pixels. A drop list keeps the height of
// its closed box: the height it is given is the dropped list's, as with a template or a
// window move on the platform the layouts come from.
void SetItemGeometry(QWidget* widget, const QRect& rect);

}  // namespace ui
