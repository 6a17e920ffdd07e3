#pragma once

#include <QTabBar>

namespace ui {

// A tab strip with the tab control's notification rules: SelChange is sent when the user
// changes the selection (mouse or keyboard), never when the program selects a tab with
// SetCurSel. Dialog layouts create every tab item as one of these.
class TabControl : public QTabBar {
  Q_OBJECT

 public:
  explicit TabControl(QWidget* parent = nullptr);

  // Selects a tab without notifying; returns the previous selection, or -1 when the
  // index is out of range or the selection is refused.
  virtual int SetCurSel(int index);
  int GetCurSel() const { return currentIndex(); }
  int GetItemCount() const { return count(); }

 signals:
  void SelChange();

 protected:
  // For subclasses that change the selection in the user's name.
  void NotifySelChange() { emit SelChange(); }
  // Selects without the QTabBar signal reaching SelChange.
  void SelectSilently(int index);
  // A wheel turn over a tab control changes nothing on the platform the layouts come from.
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool m_programmatic = false;
};

}  // namespace ui
