#include "frontpanel/records/view/ViewRecordLayout.h"

#include <array>

namespace frontpanel::records::viewrecord {

namespace {

using ui::ControlKind;
using ui::ControlSpec;

// Left: the record list with its buttons, the filter and Exit. Right, in "Record
// Contents": the statistics, the page list and the grid. The grid is as wide as its three
// columns (800 + 2200 + 1300 twips: 285 pixels) with a vertical scroll bar.
constexpr std::array kLayout{
    ControlSpec{ControlKind::Static, IDC_RECORD_LIST_CAPTION, "Record List", 7, 7, 120, 10},
    ControlSpec{ControlKind::ListBox, IDC_RECORD_LIST, "", 7, 18, 178, 110, ui::kHorizontalScroll},
    ControlSpec{ControlKind::Button, IDC_REFRESH, "Refresh", 7, 133, 56, 14},
    ControlSpec{ControlKind::Button, IDC_DELETE_RECORD, "Delete Record", 67, 133, 58, 14, ui::kDisabled},
    ControlSpec{ControlKind::Button, IDC_OUTPUT_CSV, "Output to CSV", 129, 133, 56, 14, ui::kDisabled},
    ControlSpec{ControlKind::GroupBox, IDC_FILTER_GROUP, "Data Filter", 7, 156, 178, 60},
    ControlSpec{ControlKind::Static, IDC_HI_CAPTION, "HI Limiter", 15, 172, 46, 10},
    ControlSpec{ControlKind::Edit, IDC_HI_LIMIT, "", 63, 170, 64, 13, ui::kDisabled},
    ControlSpec{ControlKind::Static, IDC_LO_CAPTION, "LO Limiter", 15, 193, 46, 10},
    ControlSpec{ControlKind::Edit, IDC_LO_LIMIT, "", 63, 191, 64, 13, ui::kDisabled},
    ControlSpec{ControlKind::Button, IDC_SEARCH, "Search", 132, 180, 47, 14},
    ControlSpec{ControlKind::GroupBox, IDC_CONTENTS_GROUP, "Record Contents", 192, 7, 192, 248},
    ControlSpec{ControlKind::Static, IDC_COUNT_CAPTION, "Data Quantity :", 200, 22, 62, 10},
    ControlSpec{ControlKind::Static, IDC_COUNT_TEXT, "", 264, 22, 112, 10},
    ControlSpec{ControlKind::Static, IDC_MAX_CAPTION, "MAX :", 200, 35, 62, 10},
    ControlSpec{ControlKind::Static, IDC_MAX_TEXT, "", 264, 35, 112, 10},
    ControlSpec{ControlKind::Static, IDC_MIN_CAPTION, "MIN :", 200, 48, 62, 10},
    ControlSpec{ControlKind::Static, IDC_MIN_TEXT, "", 264, 48, 112, 10},
    ControlSpec{ControlKind::Static, IDC_AVG_CAPTION, "AVG :", 200, 61, 62, 10},
    ControlSpec{ControlKind::Static, IDC_AVG_TEXT, "", 264, 61, 112, 10},
    ControlSpec{ControlKind::Static, IDC_RANGE_CAPTION, "Range browsing", 200, 79, 62, 10},
    ControlSpec{ControlKind::ComboBox, IDC_RANGE_LIST, "", 264, 77, 84, 100},
    ControlSpec{ControlKind::Custom, IDC_GRID, "", 200, 95, 176, 153, 0, {}, kGridClass},
    ControlSpec{ControlKind::Button, IDC_EXIT, "Exit", 130, 241, 55, 14},
};

}  // namespace

ui::DialogFont ViewRecordFont() { return {"Times New Roman", 10}; }

std::span<const ui::ControlSpec> ViewRecordLayout() { return kLayout; }

}  // namespace frontpanel::records::viewrecord
