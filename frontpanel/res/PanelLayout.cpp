#include "frontpanel/res/PanelLayout.h"

#include <array>

#include "frontpanel/res/Resource.h"

namespace frontpanel::res {

namespace {

using ui::ControlKind;
using ui::ControlSpec;

// The small steps keep the spacing they have always been shown with.
constexpr std::array<std::string_view, 50> kDivisionItems{
    "200M", "100M", "50M",   "20M",   "10M",   "5M",    "2M",    "1M",    "500K",  "200K",
    "100K", "50K",  "20K",   "10K",   "5K",    "2K",    "1K",    "500",   "200",   "100",
    "50",   "20",   "10",    "5",     "2",     "1",     "500m",  "200m",  "100m",  "50m",
    "20m",  "10m",  "5m",    "2m",    "1m",    "500 u", "200 u", "100 u", "50 u",  "20 u",
    "10 u", "5 u",  "2 u",   "1 u",   "500 n", "200 n", "100 n", "50n",   "20n",   "10n"};

constexpr std::array<double, 50> kDivisionSteps{
    2e8,  1e8,  5e7,  2e7,  1e7,  5e6,  2e6,  1e6,  5e5,  2e5,  1e5,  5e4,  2e4,
    1e4,  5e3,  2e3,  1e3,  500,  200,  100,  50,   20,   10,   5,    2,    1,
    5e-1, 2e-1, 1e-1, 5e-2, 2e-2, 1e-2, 5e-3, 2e-3, 1e-3, 5e-4, 2e-4, 1e-4, 5e-5,
    2e-5, 1e-5, 5e-6, 2e-6, 1e-6, 5e-7, 2e-7, 1e-7, 5e-8, 2e-8, 1e-8};

constexpr std::array<std::string_view, 5> kReadSpeeds{"100 ms", "300 ms", "500 ms", "1000 ms", "2000 ms"};
constexpr std::array<std::string_view, 6> kDots{"50", "100", "200", "300", "500", "1000"};

constexpr std::uint32_t kReadout = ui::kAlignRight;

// Positions in dialog units. Items the panel's behaviour places from its own tables
// (the function pages) come later, from the function-controls layout.
constexpr std::array<ControlSpec, 27> kPanel{{
    // Trend graph and its scale marks
    {ControlKind::Static, IDC_FUNCTION_CAPTION, "(Freq)", 275, 21, 70, 10},
    {ControlKind::Static, IDC_GRAPH_MAX, "Max", 25, 34, 20, 9},
    {ControlKind::Custom, IDC_GRAPH, "", 48, 34, 269, 145, 0, {}, kTrendPictureClass},
    {ControlKind::Picture, IDC_MARKER, "", 36, 102, 7, 10, 0, {}, IDB_MARKER},
    {ControlKind::Static, IDC_GRAPH_MIN, "Min", 25, 171, 20, 9},
    {ControlKind::Static, ui::kNoId, "0", 49, 183, 12, 9},
    {ControlKind::Static, IDC_DOTS_END, "100", 304, 183, 24, 9},
    // Scale selector: kept for the division steps, never shown
    {ControlKind::GroupBox, IDC_SCALE_GROUP, "", 322, 96, 38, 62, ui::kHidden},
    {ControlKind::Radio, IDC_AUTO_SCALE, "  Auto Scale", 324, 104, 34, 10, ui::kHidden},
    {ControlKind::Radio, IDC_DIVISION_SCALE, "  Division : ", 324, 118, 34, 10, ui::kHidden},
    {ControlKind::ComboDropList, IDC_DIVISION, "", 324, 132, 34, 120, ui::kHidden, kDivisionItems},
    // Devices
    {ControlKind::Static, IDC_DEVICES_CAPTION, "Devices and Interfaces", 386, 25, 100, 9},
    {ControlKind::ListBox, IDC_DEVICE_LIST, "", 362, 40, 126, 46, ui::kDisabled | ui::kHorizontalScroll},
    // Readouts
    {ControlKind::Static, IDC_MAX_CAPTION, "Max : ", 340, 97, 47, 10, kReadout},
    {ControlKind::Custom, IDC_MAX_VALUE, "0", 389, 95, 119, 15, 0, {}, kStyledLabelClass},
    {ControlKind::Static, IDC_CURRENT_CAPTION, "Current : ", 340, 116, 47, 10, kReadout},
    {ControlKind::Custom, IDC_CURRENT_VALUE, "0", 389, 114, 119, 15, 0, {}, kStyledLabelClass},
    {ControlKind::Static, IDC_MIN_CAPTION, "Min : ", 340, 133, 47, 10, kReadout},
    {ControlKind::Custom, IDC_MIN_VALUE, "0", 389, 131, 119, 15, 0, {}, kStyledLabelClass},
    // Acquisition
    {ControlKind::Static, IDC_READ_SPEED_CAPTION, "Read Speed : ", 340, 158, 58, 10, kReadout},
    {ControlKind::ComboDropList, IDC_READ_SPEED, "", 400, 156, 60, 70, 0, kReadSpeeds},
    {ControlKind::Static, IDC_DOTS_CAPTION, "Dots : ", 340, 177, 58, 10, kReadout},
    {ControlKind::ComboDropList, IDC_DOTS, "", 400, 175, 60, 80, 0, kDots},
    // Function area: the tab strip and the frame its pages are drawn in
    {ControlKind::Tab, IDC_FUNCTION_TAB, "", 26, 198, 305, 29, ui::kMultiLine | ui::kTabButtons},
    {ControlKind::GroupBox, IDC_FUNCTION_FRAME, "", 27, 225, 304, 96},
    // Channel area
    {ControlKind::Custom, IDC_CHANNEL_TAB, "", 349, 198, 154, 13, ui::kTabButtons, {}, kChannelTabClass},
    {ControlKind::GroupBox, IDC_CHANNEL_FRAME, "", 349, 211, 154, 110},
}};

}  // namespace

std::span<const ControlSpec> PanelLayout() { return kPanel; }

std::span<const std::string_view> DivisionItems() { return kDivisionItems; }
std::span<const double> DivisionSteps() { return kDivisionSteps; }

}  // namespace frontpanel::res
