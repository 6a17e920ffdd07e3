#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ui {

// The kinds of dialog items a layout table describes.
enum class ControlKind {
  Static,         // text label
  Button,         // push button
  CheckBox,       // auto check box
  Radio,          // auto radio button
  GroupBox,       // frame with a caption, drawn behind the items inside it
  ComboDropList,  // drop-down list without an edit field
  ListBox,
  Edit,
  Tab,            // tab strip (ui::TabControl); its pages are the items placed over it
  Picture,        // shows a bitmap and takes the bitmap's size
  Custom,         // made by the dialog's own factory (owner-drawn classes)
  ComboBox,       // drop-down list with an edit field the user can type in
  Slider,         // horizontal track bar without tick marks
};

// Item flags. An item is visible and enabled unless it says otherwise.
inline constexpr std::uint32_t kHidden = 0x0001;       // created without the visible style
inline constexpr std::uint32_t kDisabled = 0x0002;
inline constexpr std::uint32_t kAlignCenter = 0x0004;  // text alignment of statics and edits
inline constexpr std::uint32_t kAlignRight = 0x0008;
// Tab strip styles of the template. Both together make a ui::ButtonTabStrip, whose buttons
// wrap onto rows; a strip with tab-shaped items has one row and scrolls when they do not fit.
inline constexpr std::uint32_t kMultiLine = 0x0010;
inline constexpr std::uint32_t kTabButtons = 0x0020;
inline constexpr std::uint32_t kDefaultButton = 0x0040;
inline constexpr std::uint32_t kHorizontalScroll = 0x0080;  // list box: horizontal scroll bar

// Resource number of items nobody addresses (IDC_STATIC).
inline constexpr int kNoId = -1;

// One dialog item. Positions are dialog units; for a drop list the height is that of the
// list when it is dropped down, as in a dialog template.
struct ControlSpec {
  ControlKind kind = ControlKind::Static;
  int id = kNoId;
  std::string_view caption;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::uint32_t flags = 0;
  std::span<const std::string_view> items = {};  // drop lists, list boxes, tab strips
  int resource = 0;                               // bitmap of a picture, class of a custom item
};

}  // namespace ui
