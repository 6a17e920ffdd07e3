#include "frontpanel/records/chart/ChartLayout.h"

#include <array>

#include "frontpanel/records/chart/ChartBitmap.h"

namespace frontpanel::records {

namespace {

using ui::ControlKind;
using ui::ControlSpec;

// The settings in a column on the left, the picture on the right with the slider and the
// reading under it. The picture takes the size of bitmap 161 (584 x 337 pixels, 334 x 180
// units in this font); the slider spans the same width so that its ends line up with the
// chart's first and last reading.
constexpr std::array kLayout{
    ControlSpec{ControlKind::GroupBox, IDC_CHART_SETTING, "Setting", 7, 4, 190, 186},
    ControlSpec{ControlKind::ComboBox, IDC_CHART_RECORDS, "", 14, 18, 176, 120},
    ControlSpec{ControlKind::Static, IDC_CHART_QUANTITY_CAPTION, "Data Quantity\xEF\xBC\x9A", 14, 39, 78, 10},
    ControlSpec{ControlKind::Static, IDC_CHART_QUANTITY, "", 96, 39, 94, 10},
    ControlSpec{ControlKind::Static, IDC_CHART_COLOR_CAPTION, "Color Print", 14, 57, 78, 10},
    ControlSpec{ControlKind::Static, IDC_CHART_SWATCH, "", 96, 55, 94, 12},
    ControlSpec{ControlKind::Button, IDC_CHART_CHANGE_COLOR, "Change Color", 96, 72, 94, 15},
    ControlSpec{ControlKind::Radio, IDC_CHART_ALL, "  Drawing with all", 14, 98, 176, 11},
    ControlSpec{ControlKind::Radio, IDC_CHART_RANGE, "  Drawing data from", 14, 113, 176, 11},
    ControlSpec{ControlKind::Edit, IDC_CHART_FROM, "", 24, 128, 58, 13, ui::kDisabled},
    ControlSpec{ControlKind::Static, IDC_CHART_TO_CAPTION, "to", 85, 130, 14, 10, ui::kAlignCenter},
    ControlSpec{ControlKind::Edit, IDC_CHART_TO, "", 102, 128, 58, 13, ui::kDisabled},
    ControlSpec{ControlKind::Static, IDC_CHART_TRAILER, "", 163, 130, 27, 10},
    ControlSpec{ControlKind::Button, IDC_CHART_DRAW, "Draw", 14, 152, 84, 15, ui::kDisabled},
    ControlSpec{ControlKind::Button, IDC_CHART_CLEAR, "Clear", 106, 152, 84, 15},
    ControlSpec{ControlKind::Button, IDC_CHART_EXIT, "Exit", 113, 203, 84, 15},
    ControlSpec{ControlKind::Picture, IDC_CHART_PICTURE, "", 206, 10, 334, 180, 0, {}, IDB_CHART_GRID},
    ControlSpec{ControlKind::Slider, IDC_CHART_SLIDER, "", 203, 193, 340, 14},
    ControlSpec{ControlKind::Static, IDC_CHART_POSITION, "", 206, 210, 60, 10},
    ControlSpec{ControlKind::Static, IDC_CHART_DATE, "", 270, 210, 140, 10, ui::kAlignCenter},
    ControlSpec{ControlKind::Static, IDC_CHART_VALUE, "", 414, 210, 126, 10, ui::kAlignRight},
};

}  // namespace

ui::DialogFont ChartDialogFont() { return {"Times New Roman", 10}; }

std::span<const ui::ControlSpec> ChartLayout() { return kLayout; }

}  // namespace frontpanel::records
