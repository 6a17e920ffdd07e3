#pragma once

#include <map>

class QAction;
class QMenuBar;
class QToolBar;
class QWidget;

namespace frontpanel::res {

// Menu 145 with its command numbers; every action carries its command in data().
// Returns the bar and fills `actions` by command.
QMenuBar* LoadPanelMenu(QWidget* parent, std::map<int, QAction*>& actions);

// Tool bar 143: START, STOP, a separator, About; 16 x 16 images with tool tips.
QToolBar* LoadPanelToolBar(QWidget* parent, std::map<int, QAction*>& buttons);

}  // namespace frontpanel::res
