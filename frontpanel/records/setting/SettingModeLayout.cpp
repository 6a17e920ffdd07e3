#include "frontpanel/records/setting/SettingModeLayout.h"

#include <array>

namespace frontpanel::records {

namespace {

using ui::ControlKind;
using ui::ControlSpec;

// The program icon (128) beside the explanation at the top; below it two rows with their
// captions in one column: the colour (caption, swatch, Change Color) and the record (Save,
// record list); OK at the bottom right. The record list is wide enough for the longest
// label, "Record 10        ( 09 / 12 / 15 -- 06 : 08 : 46 )", and the caption column for
// the Chinese captions.
constexpr int kIcon = 128;
constexpr int kCaptionX = 12;
constexpr int kFieldX = 66;

constexpr std::array kLayout{
    ControlSpec{ControlKind::Picture, ui::kNoId, "", kCaptionX, 9, 21, 20, 0, {}, kIcon},
    ControlSpec{ControlKind::Static, ui::kNoId, "Reading Mode can be set to save data from a device.", 40, 13, 212,
                12},
    ControlSpec{ControlKind::Static, IDC_COLOR_CAPTION, "Color Print", kCaptionX, 41, 50, 10},
    ControlSpec{ControlKind::Custom, IDC_COLOR_SWATCH, "", kFieldX, 38, 58, 15, 0, {}, kSwatchClass},
    ControlSpec{ControlKind::Button, IDC_CHANGE_COLOR, "Change Color", 132, 38, 64, 15},
    ControlSpec{ControlKind::CheckBox, IDC_SAVE, "Save", kCaptionX, 64, 50, 11},
    ControlSpec{ControlKind::ComboBox, IDC_RECORD_LIST, "", kFieldX, 62, 186, 120, ui::kDisabled},
    ControlSpec{ControlKind::Button, IDC_SETTING_OK, "OK", 196, 86, 56, 15, ui::kDefaultButton},
};

}  // namespace

ui::DialogFont SettingModeFont() { return {"Times New Roman", 10}; }

std::span<const ui::ControlSpec> SettingModeLayout() { return kLayout; }

}  // namespace frontpanel::records
