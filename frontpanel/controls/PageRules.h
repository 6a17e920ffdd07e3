#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontpanel/controls/MeasureFunction.h"

namespace frontpanel::controls {

// Which channel tab items a function button leaves enabled.
enum class ChannelItems {
  ByChannelCombo,  // the page's channel combo decides, as when it changes
  Both,
  FirstOnly,
};

struct FunctionButton {
  int id = 0;
  MeasureFunction function = MeasureFunction::Freq;
  int page = 0;
  ChannelItems channels = ChannelItems::Both;
  int channelCombo = 0;                // for ByChannelCombo
  std::span<const int> disabled = {};  // channel controls the function cannot use
};

std::span<const FunctionButton> FunctionButtons();
const FunctionButton* FindFunctionButton(int id);
// The buttons of a page, in their order of precedence; empty for pages without buttons.
std::vector<int> ButtonGroup(int page);

// The function a page stands for, from its checked button: the first checked button of
// the group wins and the last one stands when none is checked. Only pages 0 to 3 choose
// a function.
std::optional<MeasureFunction> PageFunction(int page, const std::function<bool(int id)>& isChecked);

// The controls a page shows whatever the function; empty for the gate page, whose
// content depends on the function.
std::span<const int> PageControls(int page);
// Every control of the function pages; all of them are hidden before a page is shown.
std::vector<int> AllPageControls();
// The channel controls that EnableChannelControls enables (levels are not among them).
std::span<const int> ConditioningControls();

// Channel tab items from a single-channel combo (1011, 1015, 1023): {CH1, CH2} enabled,
// or nothing to change (CH3 and beyond).
std::optional<std::pair<bool, bool>> ChannelsOfCombo(int item);

// Level percent items {CH1, CH2} a function starts with; Edge follows its slope combo
// (item 0 "Rise", item 1 "Fall").
std::pair<int, int> PercentPreset(MeasureFunction function, int edgeSlopeItem);

// The gate controls shown for a gate combo item and the stop source items.
std::span<const int> GateControls();
std::vector<int> GateControlsShown(int gateItem, int stopSourceItem);
std::span<const int> TotalGateControls();
std::vector<int> TotalGateControlsShown(int totalGateItem, int totalStopItem);
// The gate page's first controls for a function; empty when it has none.
std::vector<int> GatePageHead(MeasureFunction function);

// A page that cannot serve the function answers with a message and the function's own
// page instead: the message, or nullopt when the page serves it.
std::optional<std::string_view> UnsupportedMessage(int page, MeasureFunction function);
int OwnPage(MeasureFunction function);  // 2 for Volt, 3 for Total, else 0

// "( Freq )": the caption above the graph.
std::string CaptionText(MeasureFunction function);

}  // namespace frontpanel::controls
