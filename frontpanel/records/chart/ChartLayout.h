#pragma once

#include <span>

#include "ui/DialogUnits.h"
#include "ui/LayoutTypes.h"

namespace frontpanel::records {

// Items of the Chart Record dialog, template 105.
inline constexpr int IDC_CHART_RECORDS = 1125;     // combo box with edit field: dated records
inline constexpr int IDC_CHART_FROM = 1116;        // range: first position
inline constexpr int IDC_CHART_TO = 1117;          // range: last position
inline constexpr int IDC_CHART_EXIT = 1147;
inline constexpr int IDC_CHART_CHANGE_COLOR = 1148;
inline constexpr int IDC_CHART_CLEAR = 1149;
inline constexpr int IDC_CHART_DRAW = 1150;
inline constexpr int IDC_CHART_SETTING = 1151;     // group box
inline constexpr int IDC_CHART_QUANTITY_CAPTION = 1152;
inline constexpr int IDC_CHART_COLOR_CAPTION = 1154;
inline constexpr int IDC_CHART_SWATCH = 1155;      // frame painted in the line colour
inline constexpr int IDC_CHART_ALL = 1157;         // radio: draw every reading
inline constexpr int IDC_CHART_RANGE = 1158;       // radio: draw a range of positions
inline constexpr int IDC_CHART_TO_CAPTION = 1159;
inline constexpr int IDC_CHART_TRAILER = 1160;
inline constexpr int IDC_CHART_QUANTITY = 1169;    // number of readings of the record
inline constexpr int IDC_CHART_PICTURE = 1170;     // bitmap 161, drawn on
inline constexpr int IDC_CHART_SLIDER = 1171;
inline constexpr int IDC_CHART_POSITION = 1172;    // the reading under the slider:
inline constexpr int IDC_CHART_DATE = 1173;        //   position, record date, value
inline constexpr int IDC_CHART_VALUE = 1174;

inline constexpr int kChartDialogWidthDlu = 548;
inline constexpr int kChartDialogHeightDlu = 226;

ui::DialogFont ChartDialogFont();

// Every item of dialog 105, in tab order.
std::span<const ui::ControlSpec> ChartLayout();

}  // namespace frontpanel::records
