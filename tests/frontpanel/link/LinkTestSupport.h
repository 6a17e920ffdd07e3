#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "frontpanel/link/LinkTypes.h"

namespace frontpanel::testing {

// The panel's device list as the link leaves it. Text widths are 7 units a character, so
// the widest row is the longest one.
class RecordingListView final : public DeviceListView {
 public:
  void ClearRows() override { rows.clear(); }
  void AddRow(const std::string& text) override { rows.push_back(text); }
  void EnableList(bool enable) override { enabled = enable; }
  void SelectRow(int row) override { selected = row; }
  int TextWidth(const std::string& text) const override {
    return 7 * static_cast<int>(text.size());
  }
  void SetHorizontalExtent(int width) override { extent = width; }

  std::vector<std::string> rows;
  bool enabled = false;  // the list is disabled in the panel's layout until discovery
  int selected = -1;
  int extent = -1;
};

}  // namespace frontpanel::testing
