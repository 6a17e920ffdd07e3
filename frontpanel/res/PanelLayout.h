#pragma once

#include <span>
#include <string_view>

#include "ui/DialogUnits.h"
#include "ui/LayoutTypes.h"

namespace frontpanel::res {

// Dialog 102, the front panel: 515 x 333 dialog units in Times New Roman 10.
inline constexpr int kPanelWidthDlu = 515;
inline constexpr int kPanelHeightDlu = 333;
inline const ui::DialogFont kPanelFont{"Times New Roman", 10};
inline constexpr std::string_view kPanelCaption = "Q3850C_AP";

// Classes of the panel's Custom items (ControlSpec::resource).
inline constexpr int kStyledLabelClass = 1;
inline constexpr int kChannelTabClass = 2;
inline constexpr int kTrendPictureClass = 3;

// The items of the panel in template order. The function and channel controls that sit
// on tab 1007 and in group box 1097 are added by the function-controls layout.
std::span<const ui::ControlSpec> PanelLayout();

// The fifty steps of the division selector (drop list 1005), large to small, as shown
// and as numbers ("200M" is 2e8, "1" is 1, "10n" is 1e-8).
std::span<const std::string_view> DivisionItems();
std::span<const double> DivisionSteps();

}  // namespace frontpanel::res
