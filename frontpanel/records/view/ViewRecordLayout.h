#pragma once

#include <span>

#include "ui/DialogUnits.h"
#include "ui/LayoutTypes.h"

// The items of the View Record dialog, template 104. They have a namespace of their own:
// the record dialogs share control numbers (1125, 1147, ...) for different items.
namespace frontpanel::records::viewrecord {

inline constexpr int IDC_HI_LIMIT = 1116;
inline constexpr int IDC_LO_LIMIT = 1117;
inline constexpr int IDC_RANGE_LIST = 1125;
inline constexpr int IDC_RECORD_LIST_CAPTION = 1127;
inline constexpr int IDC_RECORD_LIST = 1128;
inline constexpr int IDC_REFRESH = 1129;
inline constexpr int IDC_DELETE_RECORD = 1130;
inline constexpr int IDC_OUTPUT_CSV = 1131;
inline constexpr int IDC_GRID = 1132;
inline constexpr int IDC_COUNT_CAPTION = 1133;
inline constexpr int IDC_COUNT_TEXT = 1134;
inline constexpr int IDC_MAX_CAPTION = 1135;
inline constexpr int IDC_MAX_TEXT = 1136;
inline constexpr int IDC_MIN_CAPTION = 1137;
inline constexpr int IDC_MIN_TEXT = 1138;
inline constexpr int IDC_AVG_CAPTION = 1139;
inline constexpr int IDC_AVG_TEXT = 1140;
inline constexpr int IDC_HI_CAPTION = 1141;
inline constexpr int IDC_LO_CAPTION = 1142;
inline constexpr int IDC_SEARCH = 1143;
inline constexpr int IDC_FILTER_GROUP = 1144;
inline constexpr int IDC_RANGE_CAPTION = 1145;
inline constexpr int IDC_CONTENTS_GROUP = 1146;
inline constexpr int IDC_EXIT = 1147;

// Class of the grid's Custom item, which the dialog's factory makes.
inline constexpr int kGridClass = 1;

inline constexpr int kViewRecordWidthDlu = 391;
inline constexpr int kViewRecordHeightDlu = 262;

ui::DialogFont ViewRecordFont();

// Every item of dialog 104, in tab order.
std::span<const ui::ControlSpec> ViewRecordLayout();

}  // namespace frontpanel::records::viewrecord
