#include "frontpanel/controls/PageRules.h"

#include <algorithm>
#include <array>

#include "frontpanel/controls/ControlCatalogue.h"
#include "frontpanel/controls/ControlIds.h"
#include "frontpanel/controls/UiText.h"

namespace frontpanel::controls {

namespace {

using F = MeasureFunction;

// Edge measures from CH1's rising or falling edge to CH2's level only: CH1's slope is
// fixed by the edge, and CH2 takes none of its own conditioning.
constexpr std::array kEdgeDisabled{IDC_CH1_SLOPE,    IDC_CH2_SLOPE, IDC_CH2_SENS, IDC_CH2_COUPLING,
                                   IDC_CH2_IMPEDANCE, IDC_CH2_ATTEN, IDC_CH2_FILTER};
constexpr std::array kWidthDisabled{IDC_CH1_SLOPE, IDC_CH2_SLOPE};
constexpr std::array kDutyDisabled{IDC_CH1_SLOPE};

constexpr std::array<FunctionButton, 9> kButtons{{
    {IDC_FREQ, F::Freq, kFreqPage, ChannelItems::ByChannelCombo, IDC_FREQ_CHANNEL},
    {IDC_RATIO, F::Ratio, kFreqPage, ChannelItems::Both},
    {IDC_PERIOD, F::Period, kTimePage, ChannelItems::ByChannelCombo, IDC_PERIOD_CHANNEL},
    {IDC_EDGE, F::Edge, kTimePage, ChannelItems::Both, 0, kEdgeDisabled},
    {IDC_WIDTH, F::Width, kTimePage, ChannelItems::FirstOnly, 0, kWidthDisabled},
    {IDC_INTERVAL, F::Interval, kTimePage, ChannelItems::Both},
    {IDC_PHASE, F::Phase, kOtherPage, ChannelItems::Both},
    {IDC_DUTY, F::Duty, kOtherPage, ChannelItems::FirstOnly, 0, kDutyDisabled},
    {IDC_TOTAL, F::Total, kOtherPage, ChannelItems::FirstOnly},
}};

constexpr std::array kPage0{IDC_FREQ, IDC_FREQ_CHANNEL, IDC_RATIO, IDC_RATIO_CHANNELS};
constexpr std::array kPage1{IDC_PERIOD, IDC_PERIOD_CHANNEL, IDC_EDGE,     IDC_EDGE_SLOPE,
                            IDC_WIDTH,  IDC_WIDTH_POLARITY, IDC_INTERVAL, IDC_INTERVAL_CHANNELS};
constexpr std::array kPage2{IDC_VOLT_CAPTION,      IDC_VOLT_CHANNEL,      IDC_VOLT_MODE_CAPTION,
                            IDC_VOLT_MODE,         IDC_VOLT_SHOW_CAPTION, IDC_VOLT_SHOW};
constexpr std::array kPage3{IDC_PHASE, IDC_DUTY, IDC_TOTAL};
constexpr std::array kPage4{IDC_TIMEBASE, IDC_TIMEBASE_SOURCE};
constexpr std::array kPage6{IDC_UPPER,       IDC_UPPER_LIMIT, IDC_UPPER_UNIT,      IDC_LOWER_CAPTION,
                            IDC_LOWER_LIMIT, IDC_LOWER_UNIT,  IDC_ON_FAIL_CAPTION, IDC_ON_FAIL};
constexpr std::array kPage7{IDC_SCALE,          IDC_SCALE_FACTOR, IDC_SCALE_UNIT,
                            IDC_OFFSET_CAPTION, IDC_OFFSET,       IDC_OFFSET_UNIT};
constexpr std::array kPage8{IDC_STATS,           IDC_STATS_SHOW,  IDC_STATS_COUNT_CAPTION,  IDC_STATS_COUNT,
                            IDC_STATS_USE_CAPTION, IDC_STATS_USE, IDC_STATS_SINGLE_CAPTION, IDC_STATS_SINGLE};

constexpr std::array kConditioning{IDC_CH1_SLOPE,    IDC_CH1_SENS,  IDC_CH1_COUPLING, IDC_CH1_IMPEDANCE,
                                   IDC_CH1_ATTEN,    IDC_CH1_FILTER, IDC_CH2_SLOPE,   IDC_CH2_SENS,
                                   IDC_CH2_COUPLING, IDC_CH2_IMPEDANCE, IDC_CH2_ATTEN, IDC_CH2_FILTER};

constexpr std::array kGateControls{IDC_GATE_TIME,   IDC_GATE_TIME_UNIT, IDC_START_SLOPE,
                                   IDC_START_CAPTION, IDC_STOP_SOURCE,  IDC_STOP_CAPTION,
                                   IDC_STOP_TIME_UNIT, IDC_STOP_TIME,   IDC_GATE_DIGITS};
constexpr std::array kTotalGateControls{IDC_GATE_TIME,    IDC_GATE_TIME_UNIT,    IDC_START_CAPTION,
                                        IDC_START_SLOPE,  IDC_STOP_CAPTION,      IDC_TOTAL_STOP_SOURCE,
                                        IDC_STOP_TIME,    IDC_STOP_TIME_UNIT};

// Gate combo items.
constexpr int kGateTime = 0;
constexpr int kGateExt = 1;
constexpr int kGateDigits = 3;
// Stop source items that take a stop time.
constexpr int kStopSourceTime = 3;
constexpr int kTotalStopSourceTime = 2;
// Total gate items.
constexpr int kTotalGateTime = 0;
constexpr int kTotalGateExt = 2;

}  // namespace

std::span<const FunctionButton> FunctionButtons() { return kButtons; }

const FunctionButton* FindFunctionButton(int id) {
  const auto found = std::ranges::find(kButtons, id, &FunctionButton::id);
  return found == kButtons.end() ? nullptr : &*found;
}

std::vector<int> ButtonGroup(int page) {
  std::vector<int> group;
  for (const FunctionButton& button : kButtons) {
    if (button.page == page) group.push_back(button.id);
  }
  return group;
}

std::optional<MeasureFunction> PageFunction(int page, const std::function<bool(int id)>& isChecked) {
  if (page == kVoltPage) return F::Volt;
  const std::vector<int> group = ButtonGroup(page);
  if (group.empty()) return std::nullopt;
  const auto checked = std::ranges::find_if(group, isChecked);
  return FindFunctionButton(checked == group.end() ? group.back() : *checked)->function;
}

std::span<const int> PageControls(int page) {
  switch (page) {
    case kFreqPage: return kPage0;
    case kTimePage: return kPage1;
    case kVoltPage: return kPage2;
    case kOtherPage: return kPage3;
    case kUtilityPage: return kPage4;
    case kLimitPage: return kPage6;
    case kMathPage: return kPage7;
    case kStatsPage: return kPage8;
    default: return {};
  }
}

std::vector<int> AllPageControls() {
  std::vector<int> ids;
  for (const CatalogueControl& control : FunctionPageControls()) ids.push_back(control.id);
  return ids;
}

std::span<const int> ConditioningControls() { return kConditioning; }

std::optional<std::pair<bool, bool>> ChannelsOfCombo(int item) {
  if (item == 0) return std::pair{true, false};
  if (item == 1) return std::pair{false, true};
  return std::nullopt;
}

std::pair<int, int> PercentPreset(MeasureFunction function, int edgeSlopeItem) {
  constexpr int k10 = 0;
  constexpr int k50 = 4;
  constexpr int k90 = 8;
  if (function != F::Edge) return {k50, k50};
  return edgeSlopeItem == 1 ? std::pair{k90, k10} : std::pair{k10, k90};
}

std::span<const int> GateControls() { return kGateControls; }

std::vector<int> GateControlsShown(int gateItem, int stopSourceItem) {
  switch (gateItem) {
    case kGateTime: return {IDC_GATE_TIME, IDC_GATE_TIME_UNIT};
    case kGateExt: {
      std::vector<int> shown{IDC_START_CAPTION, IDC_START_SLOPE, IDC_STOP_CAPTION, IDC_STOP_SOURCE};
      if (stopSourceItem == kStopSourceTime) shown.insert(shown.end(), {IDC_STOP_TIME, IDC_STOP_TIME_UNIT});
      return shown;
    }
    case kGateDigits: return {IDC_GATE_DIGITS};
    default: return {};
  }
}

std::span<const int> TotalGateControls() { return kTotalGateControls; }

std::vector<int> TotalGateControlsShown(int totalGateItem, int totalStopItem) {
  switch (totalGateItem) {
    case kTotalGateTime: return {IDC_GATE_TIME, IDC_GATE_TIME_UNIT};
    case kTotalGateExt: {
      std::vector<int> shown{IDC_START_CAPTION, IDC_START_SLOPE, IDC_STOP_CAPTION, IDC_TOTAL_STOP_SOURCE};
      if (totalStopItem == kTotalStopSourceTime) shown.insert(shown.end(), {IDC_STOP_TIME, IDC_STOP_TIME_UNIT});
      return shown;
    }
    default: return {};
  }
}

std::vector<int> GatePageHead(MeasureFunction function) {
  switch (function) {
    case F::Freq:
    case F::Ratio:
    case F::Period: return {IDC_GATE_CAPTION, IDC_GATE};
    case F::Edge:
    case F::Width:
    case F::Phase:
    case F::Duty: return {IDC_GATE_CAPTION, IDC_ARM};
    case F::Total: return {IDC_GATE_CAPTION, IDC_TOTAL_GATE};
    case F::Interval:
    case F::Volt: break;
  }
  return {};
}

std::optional<std::string_view> UnsupportedMessage(int page, MeasureFunction function) {
  const bool volt = function == F::Volt;
  const bool total = function == F::Total;
  switch (page) {
    case kGatePage:
      if (volt) return "Volt No Support !";
      break;
    case kLimitPage:
      if (volt || total) return "Limit No Support !";
      break;
    case kMathPage:
      if (volt || total) return "Math No Support !";
      break;
    case kStatsPage:
      if (volt || total) return "Stats No Support !";
      break;
    default: break;
  }
  return std::nullopt;
}

int OwnPage(MeasureFunction function) {
  if (function == F::Volt) return kVoltPage;
  if (function == F::Total) return kOtherPage;
  return kFreqPage;
}

std::string CaptionText(MeasureFunction function) { return "( " + LoadUiText(FunctionName(function)) + " )"; }

}  // namespace frontpanel::controls
