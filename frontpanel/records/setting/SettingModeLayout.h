#pragma once

#include <span>

#include "ui/DialogUnits.h"
#include "ui/LayoutTypes.h"

namespace frontpanel::records {

// Items of the Setting Mode dialog, template 103.
inline constexpr int IDC_SETTING_OK = 1;
inline constexpr int IDC_COLOR_CAPTION = 1122;
inline constexpr int IDC_CHANGE_COLOR = 1123;
inline constexpr int IDC_SAVE = 1124;
inline constexpr int IDC_RECORD_LIST = 1125;
inline constexpr int IDC_COLOR_SWATCH = 1126;

// Class of the swatch's Custom item, which the dialog's factory makes.
inline constexpr int kSwatchClass = 1;

inline constexpr int kSettingModeWidthDlu = 262;
inline constexpr int kSettingModeHeightDlu = 106;

ui::DialogFont SettingModeFont();

// Every item of dialog 103, in tab order.
std::span<const ui::ControlSpec> SettingModeLayout();

}  // namespace frontpanel::records
