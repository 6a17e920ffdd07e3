#pragma once

#include <span>
#include <string_view>

#include "frontpanel/controls/MeasureFunction.h"
#include "frontpanel/controls/UiText.h"

namespace frontpanel::controls {

enum class ControlType {
  FunctionButton,  // check box that selects a function; one of its page's group stays checked
  CheckBox,
  DropList,
  Edit,
  Label,
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// One control of the function pages or the channel area: its caption (the initial text of
// an edit), its list items, what it starts with and where it sits.
struct CatalogueControl {
  int id = 0;
  ControlType type = ControlType::Label;
  UiString caption;
  std::span<const UiString> items = {};
  int initialItem = -1;  // drop lists; -1 for none
  bool initiallyChecked = false;
  Rect position;  // function pages: client pixels; channel area: dialog units
};

// Every function-page control, in the order they are created.
std::span<const CatalogueControl> FunctionPageControls();
// The channel controls of both channels and their shared labels; both channels' sets lie
// on the same place of the channel frame, only the selected channel's set is shown.
std::span<const CatalogueControl> ChannelControls();
const CatalogueControl* FindControl(int id);

// The labels of the function tab strip, one per page: the texts it is created with and
// the keyed texts the language work relabels it with.
std::span<const std::string_view> InitialFunctionTabLabels();
std::span<const UiString> FunctionTabLabels();
// The labels of the channel tab at initialisation; the language work relabels them with
// ChannelTabTexts().
std::span<const std::string_view> InitialChannelTabLabels();
std::span<const UiString> ChannelTabTexts();

// The unit items of the two limit combos for a function (none for Volt and Total).
std::span<const std::string_view> LimitUnits(MeasureFunction function);
// The unit items of the offset combo.
std::span<const std::string_view> OffsetUnits();

// The name of a function in the caption above the graph; an empty text for a value that
// names no function.
UiString FunctionName(MeasureFunction function);

// The frame around the function pages, client pixels.
inline constexpr Rect kFunctionFramePosition{47, 421, 532, 180};

}  // namespace frontpanel::controls
