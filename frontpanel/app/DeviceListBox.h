#pragma once

#include "frontpanel/link/LinkTypes.h"

class QListWidget;

namespace frontpanel {

// The device list (list box 1000) as discovery drives it. Changes made here do not
// notify: only the user's choice of a row does.
class DeviceListBox final : public DeviceListView {
 public:
  explicit DeviceListBox(QListWidget& list) : m_list(list) {}

  void ClearRows() override;
  void AddRow(const std::string& text) override;
  void EnableList(bool enable) override;
  void SelectRow(int row) override;
  int TextWidth(const std::string& text) const override;
  void SetHorizontalExtent(int width) override;

 private:
  QListWidget& m_list;
};

}  // namespace frontpanel
