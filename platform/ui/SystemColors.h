#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace ui {

// The system colour indices owner-drawn controls ask for, with their Windows numbers.
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;

// GetSysColor on the widget's palette: the Qt role that plays the part of each index.
QColor GetSysColor(int index, const QPalette& palette);

// A COLORREF (0x00BBGGRR) as a colour: 0x808000 is red 0, green 128, blue 128.
using Colorref = std::uint32_t;
inline QColor ColorFromRef(Colorref color) {
  return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                static_cast<int>((color >> 16) & 0xFFu));
}

}  // namespace ui
