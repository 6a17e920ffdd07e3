#pragma once

#include <QDialog>
#include <QPixmap>
#include <QRect>

#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/DialogUnits.h"
#include "ui/LayoutTypes.h"

class QMenuBar;

namespace ui {

// Notifications an item sends to its dialog, by what the user did.
enum class Notify {
  Clicked,    // button, check box, radio
  SelChange,  // drop list, list box or tab strip changed by the user
  Change,     // edit text changed by the user
  Scroll,     // slider moved by the user (drag, keys, clicks on the track)
};

// Makes what a layout cannot describe by itself: the widgets of Custom items (by their
// `resource` class number) and the bitmaps of Picture items.
struct ControlFactory {
  std::function<QWidget*(const ControlSpec&, QWidget* parent)> custom;
  std::function<QPixmap(int bitmap)> bitmap;
};

// A dialog built from a layout table, in the manner of a dialog template: every item is
// created at its dialog-unit position converted with the dialog font's base units, and
// found again by its resource number. The items live on a client widget whose origin is
// the client area's origin; a menu bar, when set, sits above it as on the platform the
// layouts come from, so client coordinates do not move with it.
//
// Handlers are mapped by resource number, like a message map:
//   OnNotify(1000, Notify::SelChange, [this] { OnSelchangeDeviceList(); });
// Only the user's actions notify; the helpers below change items silently.
class LayoutDialog : public QDialog {
  Q_OBJECT

 public:
  LayoutDialog(DialogFont font, int widthDlu, int heightDlu, QWidget* parent = nullptr);

  // Creates the items of a table in order; later items are drawn over earlier ones,
  // except group boxes and tab strips, which stay behind the items placed on them.
  void CreateControls(std::span<const ControlSpec> table, const ControlFactory& factory = {});
  void SetMenuBar(QMenuBar* menuBar);

  BaseUnits Units() const { return m_units; }
  QWidget* Client() const { return m_client; }

  // --- items by resource number ---
  QWidget* GetDlgItem(int id) const;
  template <typename Widget>
  Widget* Item(int id) const {
    return qobject_cast<Widget*>(GetDlgItem(id));
  }

  void OnNotify(int id, Notify code, std::function<void()> handler);
  // Runs the handler mapped to (id, code), as the item's notification would.
  void SendNotify(int id, Notify code);

  // --- operations on items, named as the behaviour speaks of them ---
  void CheckDlgButton(int id, bool checked);
  bool IsDlgButtonChecked(int id) const;
  void SetDlgItemText(int id, const std::string& text);
  std::string GetDlgItemText(int id) const;
  void EnableItem(int id, bool enable);
  bool IsItemEnabled(int id) const;
  void ShowItem(int id, bool show);
  bool IsItemShown(int id) const;  // has the visible style, whatever its parent shows
  void SetItems(int id, const std::vector<std::string>& items);
  void AddItem(int id, const std::string& item);
  void ResetContent(int id);
  void SelectItem(int id, int index);  // -1 clears the selection
  int GetCurSel(int id) const;         // -1 when none
  int GetCount(int id) const;
  std::string GetItemText(int id, int index) const;
  // Slider items: range and position (the position the user has moved it to, also while
  // a drag is still going on).
  void SetSliderRange(int id, int minimum, int maximum);
  void SetSliderPos(int id, int position);
  int GetSliderPos(int id) const;  // -1 when the item is no slider
  // Moves an item to a rectangle in client pixels.
  void MoveItem(int id, const QRect& clientPixels);
  QRect ItemRect(int id) const;  // client pixels

 private:
  QWidget* CreateItem(const ControlSpec& spec, const ControlFactory& factory);
  void Connect(QWidget* widget, int id);
  void Place(QWidget* widget, const ControlSpec& spec);

  QFont m_font;
  BaseUnits m_units;
  QWidget* m_client = nullptr;
  std::map<int, QWidget*> m_items;
  std::map<std::pair<int, Notify>, std::function<void()>> m_handlers;
};

}  // namespace ui
