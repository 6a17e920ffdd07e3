#pragma once

#include <vector>

#include "ui/TabControl.h"

namespace frontpanel {

// The channel tab strip: a tab control whose tabs can be disabled. A disabled tab stays
// visible (drawn embossed when the strip is owner-drawn) but the mouse, the keyboard and
// the program cannot select it; a request for it moves on to the nearest enabled tab in
// its direction, or fails.
class CChannelTabCtrl : public ui::TabControl {
  Q_OBJECT

 public:
  explicit CChannelTabCtrl(QWidget* parent = nullptr);

  bool IsTabEnabled(int index) const;
  // False for an index out of range, and when disabling the selected tab finds no other
  // enabled tab to move to (nothing changes then).
  bool EnableTab(int index, bool enable);
  // The first enabled tab from `start` on in the direction, wrapping round; -1 if none.
  int FindEnabledTab(int start, bool forward) const;
  // Selects the tab and notifies the parent as a user's click does; ignored out of range.
  void SetActiveTab(int index);
  // Selection request with the disabled-tab rule; returns the previous selection, -1
  // when the request fails.
  int SetCurSel(int index) override;

  // Switches the owner-drawn look on (the strip is created with the default look).
  void SetOwnerDraw(bool ownerDraw);
  bool IsOwnerDraw() const { return m_ownerDraw; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawItem(QPainter& painter, int index) const;

  std::vector<int> m_disabledTabs;
  bool m_ownerDraw = false;
};

}  // namespace frontpanel
