/*
 * Maps Windows colour indices to palette roles, with the window background for indices it does not
 * list.
 */
#include "ui/SystemColors.h"

namespace ui {

QColor GetSysColor(int index, const QPalette& palette) {
  switch (index) {
    case COLOR_MENU: return palette.color(QPalette::Active, QPalette::Window);
    case COLOR_BTNFACE: return palette.color(QPalette::Active, QPalette::Button);
    // Grey text comes from the disabled group; the others use the active group, whatever state the
    // widget is in.
    case COLOR_GRAYTEXT: return palette.color(QPalette::Disabled, QPalette::WindowText);
    case COLOR_BTNTEXT: return palette.color(QPalette::Active, QPalette::ButtonText);
    case COLOR_BTNHIGHLIGHT: return palette.color(QPalette::Active, QPalette::Light);
    default: break;
  }
  return palette.color(QPalette::Active, QPalette::Window);
}

}  // namespace ui
