/*
 * Describes the controls of the function pages and the channel area as compile-time tables and
 * answers lookups on them. Each row joins an id, a control type, a caption, list items, a starting
 * state and a position. FunctionControls walks both tables, first to create the controls and then
 * to fill them, and later asks for the unit texts that fit the chosen function. The spans and
 * pointers handed out refer to constants with static storage, so they stay valid for the whole
 * run. The order of items inside a list matters, because handlers compare item indexes, not texts.
 */
#include "frontpanel/controls/ControlCatalogue.h"

#include <algorithm>
#include <array>

#include "frontpanel/controls/ControlIds.h"

namespace frontpanel::controls {

namespace {

using T = ControlType;

// Named once because several lists and captions share them: kStop is both the caption above the
// stop source and the second on-fail choice, and kAuto sits in five lists, not at the same index
// in each.
constexpr UiString kAuto{598, "Auto"};
constexpr UiString kExt{600, "Ext"};
constexpr UiString kTime{602, "Time"};
constexpr UiString kPos{533, "Pos"};
constexpr UiString kNeg{534, "Neg"};
constexpr UiString kStop{605, "Stop"};

// ShowPage reads the selected index as the channel: item 0 closes the CH2 tab, item 1 closes the
// CH1 tab, and item 2, CH3, closes neither.
constexpr std::array<UiString, 3> kChannels3{{{511, "CH1"}, {512, "CH2"}, {520, "CH3"}}};
// Serves the volt channel list and, through ChannelTabTexts, the relabelling of the channel tab,
// so a change here reaches both.
constexpr std::array<UiString, 2> kChannels2{{{511, "CH1"}, {512, "CH2"}}};
constexpr std::array<UiString, 4> kRatioChannels{{{631, "1to2"}, {632, "1to3"}, {633, "2to1"}, {634, "3to1"}}};
constexpr std::array<UiString, 1> kIntervalChannels{{{631, "1to2"}}};
// The selected index, 0 for Rise and 1 for Fall, is what FunctionControls passes to PercentPreset.
constexpr std::array<UiString, 2> kRiseFall{{{587, "Rise"}, {588, "Fall"}}};
// One list for the width polarity, the start and arm slopes and the slopes of both channels.
constexpr std::array<UiString, 2> kPosNeg{{kPos, kNeg}};
constexpr std::array<UiString, 2> kSlowFast{{{592, "Slow"}, {593, "Fast"}}};
constexpr std::array<UiString, 4> kVoltShow{{{635, "Vpp"}, {636, "Vmax"}, {637, "Vmin"}, {638, "Vc"}}};
constexpr std::array<UiString, 3> kTimeBase{{kAuto, {599, "Int"}, kExt}};
// The fourth gate is the digits gate, set by its digit count in 1043.
constexpr std::array<UiString, 4> kGate{{kTime, kExt, kAuto, {0, "Digits"}}};
// Time is item 3 here but item 2 in kTotalStopSource, which has no Auto. OnSelchangeStopSource
// holds both indexes as literals and shows the stop time on them, so adding or reordering items
// means changing it too.
constexpr std::array<UiString, 4> kStopSource{{kAuto, kPos, kNeg, kTime}};
constexpr std::array<UiString, 3> kTotalStopSource{{kPos, kNeg, kTime}};
// Ext has to stay item 1: OnSelchangeArm shows the arm slope on that index.
constexpr std::array<UiString, 2> kArm{{kAuto, kExt}};
// The third total gate is the external arming of start and stop (1037, 1105).
constexpr std::array<UiString, 3> kTotalGate{{kTime, kAuto, kExt}};
constexpr std::array<UiString, 2> kOutputPort{{{0, "USB"}, {0, "DB9"}}};
constexpr std::array<UiString, 2> kOnFail{{{629, "Go On"}, kStop}};
constexpr std::array<UiString, 5> kScaleUnits{{{0, "u"}, {0, "m"}, {0, ""}, {0, "K"}, {0, "M"}}};
// The same texts as kOffsetUnits, in the form a catalogue row needs. RebuildOffsetUnits later
// loads the plain form, so the two have to be changed together. Item 2 is a space here, not the
// empty text of kScaleUnits.
constexpr std::array<UiString, 5> kOffsetUnitItems{{{0, "u"}, {0, "m"}, {0, " "}, {0, "K"}, {0, "M"}}};
constexpr std::array<UiString, 6> kStatsShow{
    {{611, "Meas"}, {612, "Stdev"}, {613, "Max"}, {614, "Min"}, {615, "Mean"}, {625, "Delta"}}};
constexpr std::array<UiString, 2> kStatsUse{{{618, "All"}, {619, "InLimit"}}};
constexpr std::array<UiString, 2> kStatsSingle{{{621, "Once"}, {622, "N"}}};

// The base unit is in the middle, so the item 2 that RebuildLimitUnits selects means Hz here and
// Deg in kPhaseUnits.
constexpr std::array<std::string_view, 5> kFreqUnits{"uHz", "mHz", "Hz", "KHz", "MHz"};
constexpr std::array<std::string_view, 5> kPlainUnits{"u", "m", "", "K", "M"};
// The base unit is last here: item 2, the one selected after a rebuild, is uSec, while Sec is item
// 4.
constexpr std::array<std::string_view, 5> kTimeUnits{"pSec", "nSec", "uSec", "mSec", "Sec"};
constexpr std::array<std::string_view, 5> kPhaseUnits{"uDeg", "mDeg", "Deg", "KDeg", "MDeg"};
constexpr std::array<std::string_view, 5> kOffsetUnits{"u", "m", " ", "K", "M"};

// The limit unit combos start with the frequency units, the initial function's.
constexpr std::array<UiString, 5> kInitialLimitUnits{{{0, "uHz"}, {0, "mHz"}, {0, "Hz"}, {0, "KHz"}, {0, "MHz"}}};

// Values follow the field order of CatalogueControl. Controls of different pages share
// coordinates, such as 93, 480, because one page shows at a time. On the gate page the gate, arm
// and total gate lists also share a place, as do the time and digits edits and the two stop source
// lists, so the handlers hide a group before showing its members. The size is written out: an
// extra row fails to compile, while a missing one leaves a blank row with id 0 at the end.
constexpr std::array<CatalogueControl, 63> kFunctionPages{{
    {IDC_FREQ, T::FunctionButton, {581, " Freq"}, {}, -1, true, {70, 450, 80, 20}},
    {IDC_FREQ_CHANNEL, T::DropList, {}, kChannels3, 0, false, {93, 480, 80, 20}},
    {IDC_RATIO, T::FunctionButton, {582, " Ratio"}, {}, -1, false, {200, 450, 90, 20}},
    {IDC_RATIO_CHANNELS, T::DropList, {}, kRatioChannels, 0, false, {223, 480, 80, 20}},
    {IDC_PERIOD, T::FunctionButton, {583, "Period"}, {}, -1, true, {70, 450, 80, 20}},
    {IDC_PERIOD_CHANNEL, T::DropList, {}, kChannels3, 0, false, {93, 480, 80, 20}},
    {IDC_EDGE, T::FunctionButton, {584, "Edge"}, {}, -1, false, {200, 450, 80, 20}},
    {IDC_EDGE_SLOPE, T::DropList, {}, kRiseFall, 0, false, {223, 480, 80, 20}},
    {IDC_WIDTH, T::FunctionButton, {585, "Width"}, {}, -1, false, {330, 450, 80, 20}},
    {IDC_WIDTH_POLARITY, T::DropList, {}, kPosNeg, 0, false, {353, 480, 80, 20}},
    {IDC_INTERVAL, T::FunctionButton, {586, "Intval"}, {}, -1, false, {460, 450, 90, 20}},
    {IDC_INTERVAL_CHANNELS, T::DropList, {}, kIntervalChannels, 0, false, {483, 480, 80, 20}},
    {IDC_VOLT_CAPTION, T::Label, {589, "Volt"}, {}, -1, false, {100, 450, 80, 20}},
    {IDC_VOLT_CHANNEL, T::DropList, {}, kChannels2, 0, false, {93, 480, 80, 20}},
    {IDC_VOLT_MODE_CAPTION, T::Label, {590, "Mode"}, {}, -1, false, {230, 450, 80, 20}},
    {IDC_VOLT_MODE, T::DropList, {}, kSlowFast, 0, false, {223, 480, 80, 20}},
    {IDC_VOLT_SHOW_CAPTION, T::Label, {591, "Show"}, {}, -1, false, {360, 450, 80, 20}},
    {IDC_VOLT_SHOW, T::DropList, {}, kVoltShow, 0, false, {353, 480, 90, 20}},
    {IDC_PHASE, T::FunctionButton, {594, "Phase 1to2"}, {}, -1, true, {70, 450, 100, 20}},
    {IDC_DUTY, T::FunctionButton, {595, "Duty Cycl"}, {}, -1, false, {200, 450, 100, 20}},
    {IDC_TOTAL, T::FunctionButton, {596, "Total CH1"}, {}, -1, false, {330, 450, 100, 20}},
    {IDC_TIMEBASE, T::CheckBox, {597, "TimeBase"}, {}, -1, false, {70, 450, 80, 20}},
    {IDC_TIMEBASE_SOURCE, T::DropList, {}, kTimeBase, 0, false, {93, 480, 80, 20}},
    {IDC_GATE_CAPTION, T::Label, {601, "Gate"}, {}, -1, false, {100, 450, 80, 20}},
    {IDC_GATE, T::DropList, {}, kGate, 0, false, {93, 480, 80, 20}},
    {IDC_GATE_TIME, T::Edit, {0, "0.1"}, {}, -1, false, {93, 530, 78, 22}},
    {IDC_GATE_TIME_UNIT, T::Label, {0, "(Sec)"}, {}, -1, false, {183, 535, 80, 20}},
    {IDC_START_CAPTION, T::Label, {604, "Start"}, {}, -1, false, {100, 520, 80, 20}},
    {IDC_START_SLOPE, T::DropList, {}, kPosNeg, 0, false, {93, 550, 80, 20}},
    {IDC_STOP_CAPTION, T::Label, kStop, {}, -1, false, {230, 520, 80, 20}},
    {IDC_STOP_SOURCE, T::DropList, {}, kStopSource, 0, false, {223, 550, 80, 20}},
    {IDC_TOTAL_STOP_SOURCE, T::DropList, {}, kTotalStopSource, 0, false, {223, 550, 80, 20}},
    {IDC_STOP_TIME, T::Edit, {0, "0.1"}, {}, -1, false, {320, 550, 78, 22}},
    {IDC_STOP_TIME_UNIT, T::Label, {0, "(Sec)"}, {}, -1, false, {410, 555, 80, 20}},
    {IDC_GATE_DIGITS, T::Edit, {0, "4"}, {}, -1, false, {93, 530, 78, 22}},
    {IDC_ARM, T::DropList, {}, kArm, 0, false, {93, 480, 80, 20}},
    {IDC_ARM_SLOPE_CAPTION, T::Label, {514, "Slop"}, {}, -1, false, {100, 520, 80, 20}},
    {IDC_ARM_SLOPE, T::DropList, {}, kPosNeg, 0, false, {93, 550, 80, 20}},
    {IDC_TOTAL_GATE, T::DropList, {}, kTotalGate, 0, false, {93, 480, 80, 20}},
    {IDC_UPPER, T::CheckBox, {606, "Upper"}, {}, -1, false, {70, 450, 80, 20}},
    {IDC_UPPER_LIMIT, T::Edit, {}, {}, -1, false, {93, 480, 80, 22}},
    {IDC_UPPER_UNIT, T::DropList, {}, kInitialLimitUnits, 2, false, {193, 480, 60, 20}},
    {IDC_LOWER_CAPTION, T::Label, {607, "Lower"}, {}, -1, false, {95, 520, 80, 20}},
    {IDC_LOWER_LIMIT, T::Edit, {}, {}, -1, false, {93, 550, 80, 22}},
    {IDC_LOWER_UNIT, T::DropList, {}, kInitialLimitUnits, 2, false, {193, 550, 60, 20}},
    {IDC_OUTPUT, T::CheckBox, {608, "*OUT"}, {}, -1, false, {355, 450, 80, 20}},
    {IDC_OUTPUT_PORT, T::DropList, {}, kOutputPort, 0, false, {382, 480, 80, 20}},
    {IDC_ON_FAIL_CAPTION, T::Label, {628, "OnFail"}, {}, -1, false, {355, 450, 80, 20}},
    {IDC_ON_FAIL, T::DropList, {}, kOnFail, 0, false, {352, 480, 80, 20}},
    {IDC_SCALE, T::CheckBox, {609, "Scale"}, {}, -1, false, {70, 450, 80, 20}},
    {IDC_SCALE_FACTOR, T::Edit, {0, "1"}, {}, -1, false, {93, 480, 80, 22}},
    {IDC_SCALE_UNIT, T::DropList, {}, kScaleUnits, 2, false, {193, 480, 60, 20}},
    {IDC_OFFSET_CAPTION, T::Label, {610, "Offs"}, {}, -1, false, {95, 520, 80, 20}},
    {IDC_OFFSET, T::Edit, {}, {}, -1, false, {93, 550, 80, 22}},
    {IDC_OFFSET_UNIT, T::DropList, {}, kOffsetUnitItems, 2, false, {193, 550, 60, 20}},
    {IDC_STATS, T::CheckBox, {591, "Show"}, {}, -1, false, {70, 450, 80, 20}},
    {IDC_STATS_SHOW, T::DropList, {}, kStatsShow, 0, false, {93, 480, 80, 20}},
    {IDC_STATS_COUNT_CAPTION, T::Label, {616, "N CNT"}, {}, -1, false, {227, 450, 80, 20}},
    {IDC_STATS_COUNT, T::Edit, {0, "100"}, {}, -1, false, {223, 480, 80, 22}},
    {IDC_STATS_USE_CAPTION, T::Label, {617, "Use"}, {}, -1, false, {357, 450, 80, 20}},
    {IDC_STATS_USE, T::DropList, {}, kStatsUse, 0, false, {353, 480, 80, 20}},
    {IDC_STATS_SINGLE_CAPTION, T::Label, {620, "Single"}, {}, -1, false, {487, 450, 80, 20}},
    {IDC_STATS_SINGLE, T::DropList, {}, kStatsSingle, 0, false, {483, 480, 80, 20}},
}};

// Auto is item 0, the index FunctionControls compares as kAutoLevel to choose between the percent
// list and the level edit.
constexpr std::array<UiString, 2> kLevelMode{{{531, "Auto"}, {532, "Absolute"}}};
// Item n reads (n + 1) * 10, so the starting item 4 is 50. SetPercents selects by index, not by
// percentage.
constexpr std::array<UiString, 9> kPercent{
    {{0, "10"}, {0, "20"}, {0, "30"}, {0, "40"}, {0, "50"}, {0, "60"}, {0, "70"}, {0, "80"}, {0, "90"}}};
constexpr std::array<UiString, 3> kSensitivity{{{535, "High"}, {536, "Middle"}, {537, "Low"}}};
constexpr std::array<UiString, 2> kCoupling{{{538, "AC"}, {539, "DC"}}};
constexpr std::array<UiString, 2> kImpedance{{{540, "1M ohm"}, {541, "50 ohms"}}};
constexpr UiString kAtten{518, "  x10 Atten"};
constexpr UiString kFilter{519, "  100k Filter"};

// Dialog units inside the channel frame (349, 211, 154, 110): a caption column at the
// left, the settings beside it, the two check boxes side by side at the bottom.
constexpr int kCaptionX = 354;
// Settings begin 30 units right of the captions. On the top row the mode list ends at 434, the
// percent list or level edit covers 438 to 474 and the unit label 478 to 498, inside the frame's
// right edge at 503.
constexpr int kValueX = 384;
// Tops of the six rows. Labels add 2, so the slope list is at 236 and its caption at 238. Both
// check boxes use the last row: the attenuator ends at 420 and the filter starts at 424.
constexpr int kRow[] = {219, 236, 252, 268, 284, 302};

// Seven shared labels come first, then nine controls for channel 1 and the same nine for channel 2
// at equal positions. A channel's percent list and level edit coincide too, as do the two unit
// labels, and OnSelchangeLevelMode shows one of each pair. A position changed for one channel has
// to be changed for the other, or the settings jump when the tab changes.
constexpr std::array<CatalogueControl, 25> kChannelArea{{
    {IDC_LEVEL_CAPTION, T::Label, {513, "Level"}, {}, -1, false, {kCaptionX, kRow[0] + 2, 28, 9}},
    {IDC_SLOPE_CAPTION, T::Label, {514, "Slope"}, {}, -1, false, {kCaptionX, kRow[1] + 2, 28, 9}},
    {IDC_SENS_CAPTION, T::Label, {515, "Sens"}, {}, -1, false, {kCaptionX, kRow[2] + 2, 28, 9}},
    {IDC_COUPLING_CAPTION, T::Label, {516, "Coupl"}, {}, -1, false, {kCaptionX, kRow[3] + 2, 28, 9}},
    {IDC_IMPEDANCE_CAPTION, T::Label, {517, "Imped"}, {}, -1, false, {kCaptionX, kRow[4] + 2, 28, 9}},
    {IDC_PERCENT_UNIT, T::Label, {0, "(%)"}, {}, -1, false, {478, kRow[0] + 2, 20, 9}},
    {IDC_VOLT_UNIT, T::Label, {0, "(V)"}, {}, -1, false, {478, kRow[0] + 2, 20, 9}},
    {IDC_CH1_LEVEL_MODE, T::DropList, {}, kLevelMode, 0, false, {kValueX, kRow[0], 50, 60}},
    {IDC_CH1_PERCENT, T::DropList, {}, kPercent, 4, false, {438, kRow[0], 36, 100}},
    {IDC_CH1_LEVEL, T::Edit, {}, {}, -1, false, {438, kRow[0], 36, 12}},
    {IDC_CH1_SLOPE, T::DropList, {}, kPosNeg, 0, false, {kValueX, kRow[1], 60, 60}},
    {IDC_CH1_SENS, T::DropList, {}, kSensitivity, 0, false, {kValueX, kRow[2], 60, 60}},
    {IDC_CH1_COUPLING, T::DropList, {}, kCoupling, 0, false, {kValueX, kRow[3], 60, 60}},
    {IDC_CH1_IMPEDANCE, T::DropList, {}, kImpedance, 0, false, {kValueX, kRow[4], 60, 60}},
    {IDC_CH1_ATTEN, T::CheckBox, kAtten, {}, -1, false, {kCaptionX, kRow[5], 66, 10}},
    {IDC_CH1_FILTER, T::CheckBox, kFilter, {}, -1, false, {424, kRow[5], 72, 10}},
    {IDC_CH2_LEVEL_MODE, T::DropList, {}, kLevelMode, 0, false, {kValueX, kRow[0], 50, 60}},
    {IDC_CH2_PERCENT, T::DropList, {}, kPercent, 4, false, {438, kRow[0], 36, 100}},
    {IDC_CH2_LEVEL, T::Edit, {}, {}, -1, false, {438, kRow[0], 36, 12}},
    {IDC_CH2_SLOPE, T::DropList, {}, kPosNeg, 0, false, {kValueX, kRow[1], 60, 60}},
    {IDC_CH2_SENS, T::DropList, {}, kSensitivity, 0, false, {kValueX, kRow[2], 60, 60}},
    {IDC_CH2_COUPLING, T::DropList, {}, kCoupling, 0, false, {kValueX, kRow[3], 60, 60}},
    {IDC_CH2_IMPEDANCE, T::DropList, {}, kImpedance, 0, false, {kValueX, kRow[4], 60, 60}},
    {IDC_CH2_ATTEN, T::CheckBox, kAtten, {}, -1, false, {kCaptionX, kRow[5], 66, 10}},
    {IDC_CH2_FILTER, T::CheckBox, kFilter, {}, -1, false, {424, kRow[5], 72, 10}},
}};

// The statistics page's label takes the key after the other pages' labels.
constexpr std::array<UiString, kPageCount> kTabLabels{{{561, "Freq && Ratio"},
                                                       {562, "Time && Period"},
                                                       {563, "Volt Peak"},
                                                       {564, "Other Meas"},
                                                       {565, "Utility"},
                                                       {566, "Gate && Ext"},
                                                       {567, "Limit Modes"},
                                                       {568, "Scale && Offset"},
                                                       {569, "Statistics"}}};

// The index is the page number. Page 5 reads differently here than in kTabLabels, so the two lists
// are not interchangeable. In Qt tab text a doubled ampersand shows as a single one.
constexpr std::array<std::string_view, kPageCount> kInitialTabLabels{
    "Freq && Ratio", "Time && Period",  "Volt Peak", "Other Meas", "Utility",
    "Gate && ExtArm", "Limit Modes", "Scale && Offset", "Statistics"};

// The padding spaces are part of the text; the labels from ChannelTabTexts have none.
constexpr std::array<std::string_view, 2> kInitialChannelTabs{"   CH1   ", "   CH2   "};

}  // namespace

std::span<const CatalogueControl> FunctionPageControls() { return kFunctionPages; }

std::span<const CatalogueControl> ChannelControls() { return kChannelArea; }

// Searches the function pages and then the channel area, row by row, and returns the first match,
// so an id has to be unique across both tables. The pointer refers to the table row itself, not to
// the loop's temporary spans, and so outlives the call. An id in neither table gives nullptr.
const CatalogueControl* FindControl(int id) {
  for (auto table : {FunctionPageControls(), ChannelControls()}) {
    const auto found = std::ranges::find(table, id, &CatalogueControl::id);
    if (found != table.end()) return &*found;
  }
  return nullptr;
}

std::span<const std::string_view> InitialFunctionTabLabels() { return kInitialTabLabels; }

std::span<const UiString> FunctionTabLabels() { return kTabLabels; }

std::span<const std::string_view> InitialChannelTabLabels() { return kInitialChannelTabs; }

std::span<const UiString> ChannelTabTexts() { return kChannels2; }

// Chooses by the kind of quantity: Ratio and Duty are pure numbers and get bare prefixes, while
// the four time functions share one list. Volt and Total leave the switch and get an empty span,
// as does a value outside the enum. Without a default case, a compiler can warn about a function
// that is not handled.
std::span<const std::string_view> LimitUnits(MeasureFunction function) {
  switch (function) {
    case MeasureFunction::Freq: return kFreqUnits;
    case MeasureFunction::Ratio:
    case MeasureFunction::Duty: return kPlainUnits;
    case MeasureFunction::Period:
    case MeasureFunction::Edge:
    case MeasureFunction::Width:
    case MeasureFunction::Interval: return kTimeUnits;
    case MeasureFunction::Phase: return kPhaseUnits;
    case MeasureFunction::Volt:
    case MeasureFunction::Total: break;
  }
  return {};
}

// Independent of the function: leaving the offset list empty for Volt and Total is decided by
// RebuildOffsetUnits, not here.
std::span<const std::string_view> OffsetUnits() { return kOffsetUnits; }

// Repeats the keys of the function buttons, so a key changed in the table has to be changed here
// as well. Volt has no button and takes the key of its page label, 589. The texts are not all the
// same: the Freq and Ratio buttons carry a leading space that is left out here.
UiString FunctionName(MeasureFunction function) {
  switch (function) {
    case MeasureFunction::Freq: return {581, "Freq"};
    case MeasureFunction::Volt: return {589, "Volt"};
    case MeasureFunction::Ratio: return {582, "Ratio"};
    case MeasureFunction::Period: return {583, "Period"};
    case MeasureFunction::Edge: return {584, "Edge"};
    case MeasureFunction::Width: return {585, "Width"};
    case MeasureFunction::Interval: return {586, "Intval"};
    case MeasureFunction::Phase: return {594, "Phase 1to2"};
    case MeasureFunction::Duty: return {595, "Duty Cycl"};
    case MeasureFunction::Total: return {596, "Total CH1"};
  }
  return {};
}

}  // namespace frontpanel::controls
